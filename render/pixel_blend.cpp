/*
 * Mixes one colour into one pixel in place, by coverage alone, by coverage times alpha, or as a
 * premultiplied colour.
 */
#include "render/pixel_blend.h"

void blend_coverage_pixel(uint32_t* pixel, uint32_t color, uint32_t coverage) {
  if (coverage == 0) return;
  if (coverage >= 255) {
    *pixel = color;
    return;
  }
  *pixel = blend_colors(*pixel, color, coverage);
}

uint32_t blend_color_pixel(uint32_t* pixel, uint32_t color, uint32_t coverage) {
  uint32_t e = coverage * argb_alpha(color);
  // Products below 128 round to an effective coverage of 0, so the pixel isn't touched: alpha 1 at
  // coverage 127 is skipped, at 128 it gives 1.
  if (e + 127 < 255) return 0;
  e = (e + 127) / 255;
  if (e >= 255) {
    *pixel = color | 0xFF000000u;
    return 255;
  }
  const uint32_t p = *pixel;
  const uint32_t alpha = e + (argb_alpha(p) * (255 - e) + 127) / 255;
  *pixel = alpha << 24 | blend_channel((p >> 16) & 0xFF, (color >> 16) & 0xFF, e) << 16 |
           blend_channel((p >> 8) & 0xFF, (color >> 8) & 0xFF, e) << 8 | blend_channel(p & 0xFF, color & 0xFF, e);
  return e;
}

void blend_premultiplied(uint32_t* pixel, uint32_t color) {
  const uint32_t a = argb_alpha(color);
  if (a == 0) return;
  if (a == 255) {
    *pixel = color;
    return;
  }
  const uint32_t p = *pixel;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    // The cap matters when a channel exceeds its own alpha; without it the sum would spill into
    // the next channel.
    uint32_t c = ((p >> shift & 0xFF) * (255 - a) + 127) / 255 + (color >> shift & 0xFF);
    out |= (c > 255 ? 255 : c) << shift;
  }
  *pixel = out;
}
