/*
 * Scales the dot picture into the frame in integer arithmetic: for a pixel it sums the area that
 * lit dots cover and mixes the two colours in that proportion. Pixels that no lit dot touches keep
 * what the frame held; the background colour serves the mixing alone.
 */
#include "render/dm/dm_display.h"
#include "render/dm/dm_picture.h"

namespace {

const int64_t PIXEL_AREA = 84 * 16;  // a pixel is 84 units wide and 16 high

// v runs from 0 to 1344, and adding half the area rounds to nearest: 255 over 0 at v = 672 gives
// (171360 + 672) / 1344 = 128. The result is opaque.
uint32_t blend(uint32_t bg, uint32_t fg, int64_t v) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    int64_t b = (bg >> shift) & 0xFF, f = (fg >> shift) & 0xFF;
    out |= (uint32_t)((b * (PIXEL_AREA - v) + f * v + PIXEL_AREA / 2) / PIXEL_AREA) << shift;
  }
  return out;
}

int64_t overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  int64_t lo = a0 > b0 ? a0 : b0, hi = a1 < b1 ? a1 : b1;
  return hi > lo ? hi - lo : 0;
}

}  // namespace

bool dm_paint(const dm_cache_t* dm, uint32_t* frame, int32_t frame_width, int32_t frame_height, int32_t x,
              int32_t y, int32_t w, int32_t h, uint32_t background, uint32_t foreground) {
  if (!dm || !frame || w < 1 || h < 1 || frame_width < 1 || frame_height < 1) return false;
  const dm_picture_t* p = &dm->picture;
  // One dot more than the rectangle, rounded up to whole pixels: w = 84 gives 85 columns, w = 42
  // gives 43.
  int64_t cols = (int64_t)w + (w + 83) / 84, rows = (int64_t)h + (h + 15) / 16;
  for (int64_t r = 0; r < rows; r++) {
    int64_t py = y + r;
    if (py < 0 || py >= frame_height) continue;
    // The dot rows that this pixel row touches.
    int64_t r0 = r * 16, r1 = r0 + 16;
    // In these units a dot is w wide and h high, so its edges are whole numbers. The - 1 leaves
    // out a dot that begins just where the pixel ends.
    int64_t d_first = r0 / h, d_last = (r1 - 1) / h;
    for (int64_t c = 0; c < cols; c++) {
      int64_t px = x + c;
      if (px < 0 || px >= frame_width) continue;
      int64_t c0 = c * 84, c1 = c0 + 84;
      int64_t e_first = c0 / w, e_last = (c1 - 1) / w;
      int64_t v = 0;
      for (int64_t dr = d_first; dr <= d_last && dr < DM_ROWS; dr++) {
        int64_t oh = overlap(r0, r1, dr * h, (dr + 1) * h);
        if (!oh) continue;
        for (int64_t dc = e_first; dc <= e_last && dc < DM_COLUMNS; dc++)
          if (dm_dot(p, (int32_t)dc, (int32_t)dr)) v += overlap(c0, c1, dc * w, (dc + 1) * w) * oh;
      }
      if (v >= PIXEL_AREA)
        frame[py * frame_width + px] = foreground;
      else if (v > 0)
        frame[py * frame_width + px] = blend(background, foreground, v);
    }
  }
  return true;
}
