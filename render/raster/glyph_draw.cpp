/*
 * Paints one font glyph in a colour onto a raster target. stb_truetype fills the target's coverage
 * buffer, which both drawing functions then blend into the visible pixels. The position is split
 * into a whole part, which places the bitmap, and a fraction, which goes to the rasteriser. Small
 * glyphs are rasterised four times larger and averaged down.
 */
#include "render/raster/glyph_draw.h"

#include <algorithm>
#include <cmath>

#include "render/pixel_blend.h"

namespace {

// The glyph's coverage at the scales and shift into the target's buffer;
// false when it is empty, too large or the buffer cannot be had.
bool glyph_coverage(raster_target_t* target, const font_info_t* font, int glyph, double sx, double sy, double fx,
                    double fy, int* x0, int* y0, int* w, int* h) {
  int x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(&font->tt, glyph, float(sx), float(sy), float(fx), float(fy), x0, y0, &x1, &y1);
  *w = x1 - *x0;
  *h = y1 - *y0;
  if (*w <= 0 || *h <= 0 || *w > glyph_max_side || *h > glyph_max_side) return false;
  const size_t need = size_t(*w) * size_t(*h);
  // The buffer only grows and may hold older bytes past w * h, so readers must use w as the row
  // length.
  if (target->coverage.size() < need) {
    try {
      target->coverage.resize(need);
    } catch (...) {
      return false;
    }
  }
  stbtt_MakeGlyphBitmapSubpixel(&font->tt, target->coverage.data(), *w, *h, *w, float(sx), float(sy), float(fx),
                                float(fy), glyph);
  return true;
}

// Division in C++ rounds towards zero; this rounds down, so -1 gives -1 instead of 0 and pixels
// left of the origin stay in the right cell.
int32_t floor_div4(int32_t v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }

}  // namespace

void glyph_draw(raster_target_t* target, const font_info_t* font, int glyph, double scale_x, double scale_y, double x,
                double y, uint32_t color) {
  const double bx = std::floor(x), by = std::floor(y);
  int x0 = 0, y0 = 0, w = 0, h = 0;
  if (!glyph_coverage(target, font, glyph, scale_x, scale_y, x - bx, y - by, &x0, &y0, &w, &h)) return;
  const int32_t left = int32_t(bx) + x0, top = int32_t(by) + y0;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const uint8_t c = target->coverage[size_t(j) * w + i];
      if (c > 0 && target->visible(left + i, top + j)) blend_color_pixel(target->at(left + i, top + j), color, c);
    }
  }
}

void glyph_draw_small(raster_target_t* target, const font_info_t* font, int glyph, double scale_x, double scale_y,
                      double x, double y, uint32_t color) {
  const double bx = std::floor(4 * x), by = std::floor(4 * y);
  int x0 = 0, y0 = 0, w = 0, h = 0;
  if (!glyph_coverage(target, font, glyph, 4 * scale_x, 4 * scale_y, 4 * x - bx, 4 * y - by, &x0, &y0, &w, &h)) {
    return;
  }
  // enlarged pixels (ax + i, ay + j) fall into target pixel (floor((ax + i) / 4), ...)
  const int32_t ax = int32_t(bx) + x0, ay = int32_t(by) + y0;
  const int32_t px0 = floor_div4(ax), px1 = floor_div4(ax + w - 1);
  const int32_t py0 = floor_div4(ay), py1 = floor_div4(ay + h - 1);
  for (int32_t py = py0; py <= py1; ++py) {
    for (int32_t px = px0; px <= px1; ++px) {
      if (!target->visible(px, py)) continue;
      uint32_t sum = 0;
      // The 4 by 4 block is clipped to the bitmap; the parts outside count as zero coverage.
      for (int32_t j = std::max(4 * py - ay, 0); j < std::min(4 * py + 4 - ay, h); ++j) {
        for (int32_t i = std::max(4 * px - ax, 0); i < std::min(4 * px + 4 - ax, w); ++i) {
          sum += target->coverage[size_t(j) * w + i];
        }
      }
      // Rounds the sum of 16 samples to their mean: full coverage gives (4080 + 8) >> 4 = 255, and
      // sums up to 7 would round to 0.
      if (sum > 7) blend_color_pixel(target->at(px, py), color, (sum + 8) >> 4);
    }
  }
}
