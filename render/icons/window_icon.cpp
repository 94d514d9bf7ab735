/*
 * Scales a picture into square canvases and encodes such squares as 32-bit icon images with a
 * one-bit mask, singly or gathered in an .ico file. For each requested side, icon_file_build has
 * icon_fit_image fill a shared scratch square, which icon_write_dib then encodes directly into the
 * file buffer at a running offset. Allocation and writing both rely on icon_dib_size, so a change
 * to the image layout has to be made in both places. icon_adaptive_square shares only the argument
 * check and the scaling step, and passes the source alpha on unchanged.
 */
#include "render/icons/window_icon.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/scale/scaled_image.h"

static void put_u16(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
static void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

// The 16384 limit keeps width * height within 2^28 pixels, and every entry point that takes a
// free-sized picture checks it before allocating or scaling.
static bool picture_ok(const uint32_t* pixels, int32_t width, int32_t height) {
  return pixels && width >= 1 && height >= 1 && width <= 16384 && height <= 16384;
}

// Scales the picture to w x h and copies it into the canvas at (x, y).
static bool scale_into(const uint32_t* source, int32_t width, int32_t height, int32_t w, int32_t h, uint32_t* canvas,
                       int32_t side, int32_t x, int32_t y) {
  scaled_image_t cache = {};
  scaled_image_options_t options = {};
  const uint32_t* scaled = scaled_image_get(&cache, source, width, height, 1, w, h, &options);
  if (!scaled) {
    scaled_image_free(&cache);
    return false;
  }
  // Nothing is clipped here: callers pass a w x h rectangle that lies wholly inside the canvas.
  // The rows are copied before the cache that produced them is freed.
  for (int32_t row = 0; row < h; row++)
    memcpy(canvas + (size_t)(y + row) * side + x, scaled + (size_t)row * w, (size_t)w * 4);
  scaled_image_free(&cache);
  return true;
}

bool icon_fit_image(const uint32_t* pixels, int32_t width, int32_t height, int32_t a, uint32_t* canvas) {
  if (!picture_ok(pixels, width, height) || !canvas || a < 1 || a > ICON_SIDE_MAX) return false;
  int32_t w = a, h = a;
  // The longer side fills the square and the other follows the aspect: 300 x 200 into a = 48 gives
  // h = 32, placed at y = (48 - 32) / 2 = 8.
  if (width > height) h = (int32_t)lround((double)a * height / width);
  if (height > width) w = (int32_t)lround((double)a * width / height);
  // A very thin picture can round to nothing (1000 x 1 at a = 16 gives 0.016), so each side is at
  // least one pixel.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  // The source is const, so alpha is forced to 255 in a copy; transparent source pixels then show
  // their stored colour.
  std::vector<uint32_t> opaque((size_t)width * height);
  for (size_t i = 0; i < opaque.size(); i++) opaque[i] = pixels[i] | 0xFF000000u;
  memset(canvas, 0, (size_t)a * a * 4);
  return scale_into(opaque.data(), width, height, w, h, canvas, a, (a - w) / 2, (a - h) / 2);
}

size_t icon_dib_size(int32_t a) {
  if (a < 1 || a > ICON_SIDE_MAX) return 0;
  // One mask bit per pixel, rounded up to whole 4-byte groups. For a = 48 a row takes 8 bytes, and
  // the image 40 + 9216 + 384 = 9640.
  size_t mask_row = (size_t)((a + 31) / 32) * 4;
  return 40 + (size_t)a * a * 4 + mask_row * a;
}

size_t icon_write_dib(const uint32_t* pixels, int32_t a, uint8_t* buffer, size_t capacity) {
  size_t size = icon_dib_size(a);
  if (!size || !pixels) return 0;
  if (!buffer) return size;
  if (capacity < size) return 0;
  size_t mask_row = (size_t)((a + 31) / 32) * 4;
  // The mask loop only sets bits, and several header fields are never written, so both depend on
  // this clearing.
  memset(buffer, 0, size);
  put_u32(buffer + 0, 40);
  put_u32(buffer + 4, (uint32_t)a);
  // The icon format counts the colour rows and the mask rows together, hence twice the side.
  put_u32(buffer + 8, (uint32_t)(2 * a));
  put_u16(buffer + 12, 1);
  put_u16(buffer + 14, 32);
  put_u32(buffer + 20, (uint32_t)(size - 40));
  uint8_t* colour = buffer + 40;
  uint8_t* mask = colour + (size_t)a * a * 4;
  for (int32_t row = 0; row < a; row++) {
    const uint32_t* src = pixels + (size_t)(a - 1 - row) * a;  // bottom-up
    uint8_t* out = colour + (size_t)row * a * 4;
    uint8_t* bits = mask + (size_t)row * mask_row;
    for (int32_t x = 0; x < a; x++) {
      uint32_t p = src[x];
      out[4 * x + 0] = (uint8_t)p;
      out[4 * x + 1] = (uint8_t)(p >> 8);
      out[4 * x + 2] = (uint8_t)(p >> 16);
      out[4 * x + 3] = (uint8_t)(p >> 24);
      // Only alpha 0 marks a pixel as masked out, leftmost pixel in the highest bit: x = 10 sets
      // 0x20 in byte 1.
      if ((p >> 24) == 0) bits[x / 8] |= (uint8_t)(0x80 >> (x % 8));
    }
  }
  return size;
}

uint8_t* icon_file_build(const uint32_t* pixels, int32_t width, int32_t height, const int32_t* sizes, int32_t n,
                         size_t* file_size) {
  if (!picture_ok(pixels, width, height) || !sizes || !file_size || n < 1 || n > ICON_FILE_IMAGES_MAX) return nullptr;
  size_t total = 6 + 16 * (size_t)n;
  for (int32_t i = 0; i < n; i++) {
    // Each size is checked before it is added, because icon_dib_size returns 0 for a bad side and
    // would leave the total short.
    if (sizes[i] < 1 || sizes[i] > ICON_SIDE_MAX) return nullptr;
    total += icon_dib_size(sizes[i]);
  }
  uint8_t* file = (uint8_t*)calloc(1, total);
  std::vector<uint32_t> scratch((size_t)ICON_SIDE_MAX * ICON_SIDE_MAX);
  if (!file) return nullptr;
  put_u16(file + 2, 1);
  put_u16(file + 4, (uint32_t)n);
  size_t offset = 6 + 16 * (size_t)n;
  for (int32_t i = 0; i < n; i++) {
    int32_t a = sizes[i];
    size_t size = icon_dib_size(a);
    // One failed size discards the whole file, and *file_size stays untouched.
    if (!icon_fit_image(pixels, width, height, a, scratch.data()) ||
        icon_write_dib(scratch.data(), a, file + offset, total - offset) != size) {
      free(file);
      return nullptr;
    }
    uint8_t* entry = file + 6 + 16 * (size_t)i;
    // A side of 256 wraps to 0 in this byte, which is how the .ico format stores 256.
    entry[0] = (uint8_t)a;
    entry[1] = (uint8_t)a;
    put_u16(entry + 4, 1);
    put_u16(entry + 6, 32);
    put_u32(entry + 8, (uint32_t)size);
    put_u32(entry + 12, (uint32_t)offset);
    offset += size;
  }
  *file_size = total;
  return file;
}

bool icon_adaptive_square(const uint32_t* pixels, int32_t width, int32_t height, int32_t canvas_size,
                          uint32_t* canvas) {
  if (!picture_ok(pixels, width, height) || !canvas || canvas_size < ICON_ADAPTIVE_MIN ||
      canvas_size > ICON_ADAPTIVE_MAX)
    return false;
  // The circle's radius is 33/108 of the canvas, less one pixel of margin. A canvas of 108 gives a
  // diagonal of 2 * (33 - 1) = 64.
  double diagonal = 2.0 * (33.0 * canvas_size / 108.0 - 1.0);
  double k = diagonal / std::sqrt((double)width * width + (double)height * height);
  int32_t w = (int32_t)lround(width * k), h = (int32_t)lround(height * k);
  // Unlike icon_fit_image, a side that rounds to 0 is refused here. 300 x 400 on a canvas of 108
  // has k = 64 / 500 and becomes 38 x 51.
  if (w < 1 || h < 1 || w > ICON_SIDE_MAX || h > ICON_SIDE_MAX) return false;
  memset(canvas, 0, (size_t)canvas_size * canvas_size * 4);
  return scale_into(pixels, width, height, w, h, canvas, canvas_size, (canvas_size - w) / 2, (canvas_size - h) / 2);
}
