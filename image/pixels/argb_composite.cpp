/*
 * Clips the source to the destination row by row and blends each remaining pixel in integers, with
 * positions held in 64 bits so that extreme offsets do not overflow.
 */
#include "image/pixels/argb_composite.h"

uint32_t argb_over(uint32_t dst, uint32_t src) {
  uint32_t sa = src >> 24, da = dst >> 24;
  uint32_t e = (255 - sa) * da;
  // f is the result's alpha times 255: sa 128 over da 255 gives 32640 + 127 * 255 = 65025, hence
  // alpha 255.
  uint32_t f = 255 * sa + e;
  if (f == 0) return 0;
  uint32_t out = ((f + 127) / 255) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    // The weights e and 255 * sa sum to f, so c stays within 255; f / 2 rounds to nearest.
    uint32_t c = (f / 2 + e * d + 255 * sa * s) / f;
    out |= c << shift;
  }
  return out;
}

int composite_argb_over(uint32_t* dst, int32_t dst_width, int32_t dst_height, const uint32_t* src, int32_t src_width,
                        int32_t src_height, int32_t x, int32_t y) {
  int rows = 0;
  for (int32_t j = 0; j < src_height; j++) {
    int64_t dy = int64_t(y) + j;
    if (dy < 0 || dy >= dst_height) continue;
    int64_t first = x < 0 ? -int64_t(x) : 0;
    int64_t last = int64_t(dst_width) - x;  // exclusive
    if (last > src_width) last = src_width;
    if (first >= last) continue;
    uint32_t* row = dst + dy * dst_width;
    const uint32_t* s = src + int64_t(j) * src_width;
    for (int64_t i = first; i < last; i++) row[x + i] = argb_over(row[x + i], s[i]);
    rows++;
  }
  return rows;
}
