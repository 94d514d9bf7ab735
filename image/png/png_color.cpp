/*
 * Manages the description of how raw pixels are laid out and answers questions about its size and
 * alpha. A mode owns its palette, one heap block of 1024 bytes however many entries are in use, so
 * plain assignment would share that block and png_color_mode_copy is needed for a second owner. A
 * mode has to be initialised before the other calls, because clearing it frees the palette
 * pointer.
 */
#include "image/png/png_color.h"

#include <cstdlib>
#include <cstring>

void png_color_mode_init(png_color_mode_t* m) {
  m->color_type = PNG_COLOR_RGBA;
  m->bit_depth = 8;
  m->palette = nullptr;
  m->palette_count = 0;
  m->has_key = 0;
  m->key_red = m->key_green = m->key_blue = 0;
}

void png_color_mode_cleanup(png_color_mode_t* m) { png_palette_clear(m); }

png_color_mode_t png_color_mode_make(uint32_t color_type, uint32_t bit_depth) {
  png_color_mode_t m;
  png_color_mode_init(&m);
  m.color_type = color_type;
  m.bit_depth = bit_depth;
  return m;
}

unsigned png_color_mode_copy(png_color_mode_t* dst, const png_color_mode_t* src) {
  // Frees the old palette of dst, so src has to be a different mode: its palette is read further
  // down.
  png_color_mode_cleanup(dst);
  *dst = *src;
  dst->palette = nullptr;
  if (src->palette) {
    dst->palette = static_cast<uint8_t*>(std::malloc(1024));
    if (!dst->palette) {
      // Keeps the count in step with the missing palette; the other fields have already been
      // copied.
      dst->palette_count = 0;
      return 83;
    }
    std::memcpy(dst->palette, src->palette, 1024);
  }
  return 0;
}

bool png_color_mode_equal(const png_color_mode_t* a, const png_color_mode_t* b) {
  if (a->color_type != b->color_type || a->bit_depth != b->bit_depth) return false;
  if (a->has_key != b->has_key) return false;
  // Key values count only while has_key is set; leftovers in an unkeyed mode make no difference.
  if (a->has_key && (a->key_red != b->key_red || a->key_green != b->key_green || a->key_blue != b->key_blue))
    return false;
  if (a->palette_count != b->palette_count) return false;
  if (a->palette_count && std::memcmp(a->palette, b->palette, a->palette_count * 4) != 0) return false;
  return true;
}

unsigned png_check_color(uint32_t color_type, uint32_t bit_depth) {
  switch (color_type) {
    case PNG_COLOR_GREY:
      if (bit_depth == 1 || bit_depth == 2 || bit_depth == 4 || bit_depth == 8 || bit_depth == 16) return 0;
      return 37;
    case PNG_COLOR_PALETTE:
      if (bit_depth == 1 || bit_depth == 2 || bit_depth == 4 || bit_depth == 8) return 0;
      return 37;
    case PNG_COLOR_RGB:
    case PNG_COLOR_GREY_ALPHA:
    case PNG_COLOR_RGBA:
      return (bit_depth == 8 || bit_depth == 16) ? 0 : 37;
    default:
      return 31;
  }
}

unsigned png_channels(uint32_t color_type) {
  // Indexed by colour type; 0 marks the numbers 1 and 5, which PNG does not define.
  static const unsigned channels[7] = {1, 0, 3, 1, 2, 0, 4};
  return color_type < 7 ? channels[color_type] : 0;
}

unsigned png_bits_per_pixel(const png_color_mode_t* m) { return png_channels(m->color_type) * m->bit_depth; }

size_t png_raw_size(uint32_t width, uint32_t height, const png_color_mode_t* m) {
  uint64_t pixels = (uint64_t)width * height;
  uint64_t bpp = png_bits_per_pixel(m);
  // Leaves room for the 7 added below, so neither the product nor the rounding can overflow.
  if (bpp && pixels > (UINT64_MAX - 7) / bpp) return 0;
  // Rounds up once for the whole picture: 10 x 3 pixels of 1 bit are 30 bits, hence 4 bytes.
  uint64_t bytes = (pixels * bpp + 7) / 8;
  if (bytes > SIZE_MAX) return 0;
  return (size_t)bytes;
}

bool png_is_grey(const png_color_mode_t* m) {
  return m->color_type == PNG_COLOR_GREY || m->color_type == PNG_COLOR_GREY_ALPHA;
}

bool png_has_alpha_channel(const png_color_mode_t* m) {
  return m->color_type == PNG_COLOR_GREY_ALPHA || m->color_type == PNG_COLOR_RGBA;
}

bool png_can_have_alpha(const png_color_mode_t* m) {
  if (m->has_key || png_has_alpha_channel(m)) return true;
  // Only entries in use are examined, so the opaque filler behind them plays no part.
  for (uint64_t i = 0; i < m->palette_count; i++) {
    if (m->palette[i * 4 + 3] < 255) return true;
  }
  return false;
}

unsigned png_palette_storage(png_color_mode_t* m) {
  if (m->palette) return 0;
  m->palette = static_cast<uint8_t*>(std::malloc(1024));
  if (!m->palette) return 83;
  for (unsigned i = 0; i < 256; i++) {
    m->palette[i * 4 + 0] = 0;
    m->palette[i * 4 + 1] = 0;
    m->palette[i * 4 + 2] = 0;
    m->palette[i * 4 + 3] = 255;
  }
  return 0;
}

unsigned png_palette_add(png_color_mode_t* m, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  if (png_palette_storage(m)) return 83;
  // Storage for 256 entries exists from the first call on, so the count is the only limit and the
  // block never moves.
  if (m->palette_count >= 256) return 108;
  uint8_t* e = m->palette + m->palette_count * 4;
  e[0] = red;
  e[1] = green;
  e[2] = blue;
  e[3] = alpha;
  m->palette_count++;
  return 0;
}

void png_palette_clear(png_color_mode_t* m) {
  std::free(m->palette);
  m->palette = nullptr;
  m->palette_count = 0;
}
