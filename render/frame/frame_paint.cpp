/*
 * Paints into a frame held as one row-major array of 32-bit pixels with the alpha in the top byte,
 * keeping no state between calls. The rectangle painters clip once through clip_rect and then loop
 * without tests, while the annunciator and switch painters test each row and column. A null frame
 * or picture makes a call do nothing. Some painters overwrite, others blend or write only chosen
 * pixels, so the order of calls decides what is seen.
 */
#include "render/frame/frame_paint.h"

#include "render/pixel_blend.h"

namespace {

// The part of a w x h rectangle at (x, y) that lies inside the frame.
struct clip_t {
  int32_t x0, y0, x1, y1;  // frame columns x0..x1-1, rows y0..y1-1
};

bool clip_rect(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h, clip_t* c) {
  if (w < 1 || h < 1) return false;
  // The edges are computed in 64 bits because x + w can exceed the 32-bit range.
  int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int64_t x1 = int64_t(x) + w, y1 = int64_t(y) + h;
  if (x1 > width) x1 = width;
  if (y1 > height) y1 = height;
  if (x0 >= x1 || y0 >= y1) return false;
  *c = {int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
  return true;
}

}  // namespace

void frame_store_pixel(uint32_t* frame, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t color) {
  if (!frame || x < 0 || y < 0 || x >= width || y >= height) return;
  frame[int64_t(y) * width + x] = color;
}

void frame_fill_rect(uint32_t* frame, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h,
                     uint32_t color) {
  clip_t c;
  if (!frame || !clip_rect(width, height, x, y, w, h, &c)) return;
  for (int32_t j = c.y0; j < c.y1; j++) {
    uint32_t* row = frame + int64_t(j) * width;
    for (int32_t i = c.x0; i < c.x1; i++) row[i] = color;
  }
}

int32_t frame_digit_offset(int32_t i, int32_t count, int32_t span, int32_t pitch, int32_t cell_width) {
  // The cells are spread so that the last one lands exactly on span, with rounding in between: 4
  // cells over 100 start at 0, 33, 67 and 100.
  if (span != 0 && count >= 2) return int32_t((int64_t(i) * span + (count - 1) / 2) / (count - 1));
  return i * (pitch < 1 ? cell_width : pitch);
}

void frame_draw_annunciator(uint32_t* frame, int32_t width, int32_t height, const uint32_t* image,
                            int32_t image_width, int32_t image_height, int32_t ax, int32_t ay, int32_t aw,
                            int32_t ah, int32_t dx, int32_t dy, uint32_t foreground, bool bitmap_skin) {
  if (!frame || !image) return;
  for (int32_t j = 0; j < ah; j++) {
    // (dx, dy) is where the image's origin falls in the frame, not the annunciator's corner: with
    // ax = 30 and dx = 5 the first column lands at 35.
    const int64_t iy = int64_t(ay) + j, fy = int64_t(dy) + iy;
    if (iy < 0 || iy >= image_height || fy < 0 || fy >= height) continue;
    for (int32_t i = 0; i < aw; i++) {
      const int64_t ix = int64_t(ax) + i, fx = int64_t(dx) + ix;
      if (ix < 0 || ix >= image_width || fx < 0 || fx >= width) continue;
      const uint32_t px = image[iy * image_width + ix];
      const uint32_t a = px >> 24;
      // On bitmap skins light pixels count as background. The three channels are compared as one
      // number, so the red byte weighs most: 0x800000 is skipped and 0x7F0000 is drawn.
      if (a == 0 || (bitmap_skin && (px & 0xFFFFFF) > 0x7F7F7F)) continue;
      uint32_t* dst = frame + fy * width + fx;
      *dst = blend_colors(*dst, foreground, a);
    }
  }
}

void frame_draw_switch(uint32_t* frame, int32_t width, int32_t height, const uint32_t* image, int32_t image_width,
                       int32_t image_height, int32_t x, int32_t y) {
  if (!frame || !image) return;
  for (int32_t j = 0; j < image_height; j++) {
    const int64_t fy = int64_t(y) + j;
    if (fy < 0 || fy >= height) continue;
    for (int32_t i = 0; i < image_width; i++) {
      const int64_t fx = int64_t(x) + i;
      const uint32_t px = image[int64_t(j) * image_width + i];
      // Pixels with an alpha of 0x81 or more are stored unblended; the rest leave the frame as it
      // is.
      if (fx >= 0 && fx < width && px > 0x80FFFFFFu) frame[fy * width + fx] = px;
    }
  }
}

void frame_darken_rect(uint32_t* frame, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h) {
  clip_t c;
  if (!frame || !clip_rect(width, height, x, y, w, h, &c)) return;
  for (int32_t j = c.y0; j < c.y1; j++) {
    uint32_t* row = frame + int64_t(j) * width;
    // The mask removes the bit that the shift carries into the next channel: 0xFF804021 becomes
    // 0xFF402010.
    for (int32_t i = c.x0; i < c.x1; i++) row[i] = ((row[i] >> 1) & 0x7F7F7F) | 0xFF000000u;
  }
}

void frame_draw_pressed_picture(uint32_t* frame, const uint32_t* base, int32_t width, int32_t height,
                                const uint32_t* picture, int32_t x, int32_t y, int32_t w, int32_t h) {
  clip_t c;
  if (!frame || !base || !picture || !clip_rect(width, height, x, y, w, h, &c)) return;
  for (int32_t j = c.y0; j < c.y1; j++) {
    // The source is indexed from the unclipped corner, so at x = -3 the first visible column reads
    // picture column 3.
    const uint32_t* src = picture + int64_t(j - y) * w;
    const int64_t row = int64_t(j) * width;
    for (int32_t i = c.x0; i < c.x1; i++) {
      const uint32_t px = src[i - x];
      // Only pixels that differ from the base picture are written, so whatever was drawn over the
      // unchanged parts stays.
      if (px != base[row + i]) frame[row + i] = px;
    }
  }
}

void frame_apply_theme(uint32_t* frame, int64_t pixels, uint32_t theme) {
  if (!frame || theme == 0) return;
  for (int64_t i = 0; i < pixels; i++) {
    const uint32_t a = frame[i] >> 24;
    if (a == 255) continue;
    // Opaque pixels were skipped above, clear ones take the theme colour whole, and those in
    // between are blended over it by their own alpha.
    frame[i] = a == 0 ? theme : blend_colors(theme, frame[i], a);
  }
}
