// face_draw_shape: rectangles (with corner radius) and ellipses with
// gradients, strokes and textures, anti-aliased by signed distance.
#include <algorithm>
#include <cmath>

#include "render/face/face_draw.h"
#include "render/pixel_blend.h"

double ellipse_distance(double x, double y, double cx, double cy, double rx, double ry) {
  double u = (x - cx) / rx, v = (y - cy) / ry;
  double g = std::sqrt(u * u + v * v);
  if (g == 0) return -std::min(rx, ry);
  double den = g * std::sqrt((u / rx) * (u / rx) + (v / ry) * (v / ry));
  return den > 0 ? (g * g - g) / den : g * g - g;
}

namespace {

uint32_t gradient_mix(uint32_t a, uint32_t b, double t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  uint32_t k = uint32_t(std::lround(256 * t));
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= (((ca * (256 - k) + cb * k + 128) >> 8) & 0xFF) << shift;
  }
  return out;
}

uint32_t coverage_byte(double c) {
  if (c >= 1) return 255;
  if (c <= 0) return 0;
  return uint32_t(std::lround(255 * c));
}

}  // namespace

void face_draw_shape(const face_paint_t* paint, const face_layout_item_t* it, const face_mask_t* mask) {
  const face_target_t* t = paint->target;
  // The item's box in target pixels.
  double x = it->x - paint->origin_x, y = it->y - paint->origin_y, w = it->w, h = it->h;
  int32_t x0 = int32_t(std::floor(x - 1)), y0 = int32_t(std::floor(y - 1));
  int32_t x1 = int32_t(std::ceil(x + w + 1)), y1 = int32_t(std::ceil(y + h + 1));
  if (mask != nullptr) x0 = mask->x, y0 = mask->y, x1 = mask->x + mask->w, y1 = mask->y + mask->h;
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, t->width), y1 = std::min(y1, t->height);
  if (x0 >= x1 || y0 >= y1) return;
  bool ellipse = it->kind == FACE_ITEM_ELLIPSE;
  double r = ellipse ? 0 : std::min({it->radius, w / 2, h / 2});
  r = std::max(r, 0.0);
  double cx = x + w / 2, cy = y + h / 2;
  double s = it->stroke != 0 ? it->width : 0;
  double m = 1.5 + std::max(r, s);
  bool texture = it->texture.kind != FACE_TEXTURE_NONE;
  int32_t ox = int32_t(std::lround(paint->origin_x)), oy = int32_t(std::lround(paint->origin_y));
  for (int32_t row = y0; row < y1; row++) {
    double v = row + 0.5;
    uint32_t base = it->fill;
    if (it->gradient && !it->horizontal) base = gradient_mix(it->fill, it->fill2, (v - y) / h);
    uint32_t* line = t->pixels + int64_t(row) * t->stride;
    bool inner_row = !ellipse && v >= y + m && v <= y + h - m;
    int32_t inner_a = int32_t(std::ceil(x + m)), inner_b = int32_t(std::floor(x + w - m));
    for (int32_t col = x0; col < x1; col++) {
      double px = col + 0.5;
      uint32_t cf = 0, ci = 0;
      if (mask != nullptr) {
        cf = mask->coverage[int64_t(row - mask->y) * mask->w + (col - mask->x)];
        ci = cf;
      } else if (inner_row && col >= inner_a && col <= inner_b) {
        cf = ci = 255;
      } else {
        double d = 0;
        if (ellipse) {
          d = ellipse_distance(px, v, cx, cy, w / 2, h / 2);
        } else {
          double ax = std::fabs(px - cx) - (w / 2 - r), ay = std::fabs(v - cy) - (h / 2 - r);
          if (ax > 0 || ay > 0)
            d = std::sqrt(std::max(ax, 0.0) * std::max(ax, 0.0) + std::max(ay, 0.0) * std::max(ay, 0.0)) - r;
          else
            d = std::max(ax, ay) - r;
        }
        cf = coverage_byte(0.5 - d);
        ci = s > 0 ? coverage_byte(0.5 - (d + s)) : cf;
      }
      if (cf == 0) continue;
      uint32_t color = base;
      if (it->gradient && it->horizontal) color = gradient_mix(it->fill, it->fill2, (px - x) / w);
      if (texture) color = face_texture_apply(color, face_texture_offset(it, col + ox, row + oy, v + oy));
      uint32_t* pixel = line + col;
      if (s <= 0) {
        blend_color_pixel(pixel, color, cf);
        continue;
      }
      if (ci > 0) blend_color_pixel(pixel, color, ci);
      if (cf > ci) blend_color_pixel(pixel, it->stroke, cf - ci);
    }
  }
}
