// The pixel rules every painter follows: 0xAARRGGBB words, straight colours
// unless said otherwise, and every blend rounds by adding 127 (half the
// divisor) before dividing by 255.
#pragma once
#include <cstdint>

inline uint32_t argb_alpha(uint32_t pixel) { return pixel >> 24; }

// The opaque pixel of a red, green, blue triple.
inline uint32_t argb_from_rgb(int32_t r, int32_t g, int32_t b) {
  return 0xFF000000u | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
}

// (a x (255 - c) + b x c + 127) / 255 for one channel.
inline uint32_t blend_channel(uint32_t a, uint32_t b, uint32_t c) { return (a * (255 - c) + b * c + 127) / 255; }

// dst and src mixed by coverage (its low byte); the result is opaque.
inline uint32_t blend_colors(uint32_t dst, uint32_t src, uint32_t coverage) {
  const uint32_t c = coverage & 0xFF;
  return 0xFF000000u | blend_channel((dst >> 16) & 0xFF, (src >> 16) & 0xFF, c) << 16 |
         blend_channel((dst >> 8) & 0xFF, (src >> 8) & 0xFF, c) << 8 | blend_channel(dst & 0xFF, src & 0xFF, c);
}

// Coverage 0 leaves the pixel, 255 stores the colour word as it is, anything
// between mixes the colour in and makes the pixel opaque.
void blend_coverage_pixel(uint32_t* pixel, uint32_t color, uint32_t coverage);

// Paints the colour (with its own alpha) at a coverage of 0..255 over the
// pixel, keeping the pixel's alpha in the sum; returns the effective coverage
// used, 0 when the pixel was left alone.
uint32_t blend_color_pixel(uint32_t* pixel, uint32_t color, uint32_t coverage);

// A premultiplied colour over the pixel: alpha 0 leaves it, 255 stores it,
// else each channel is min(255, pixel x (255 - a) / 255 + colour channel).
void blend_premultiplied(uint32_t* pixel, uint32_t color);
