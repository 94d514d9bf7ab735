/*
 * Paints thick round-ended lines by distance, lays points along circular arcs and checks
 * rectangles for usable numbers. The line painter shifts the item into pixel coordinates with the
 * target's origin, limits its loops to the line's box within the clip rectangle, and asks the
 * target about each pixel before blending.
 */
#include "render/raster/line_draw.h"

#include <algorithm>
#include <cmath>

#include "render/pixel_blend.h"

raster_target_t raster_target_whole(uint32_t* pixels, int32_t width, int32_t height) {
  raster_target_t t;
  t.pixels = pixels;
  t.stride = width;
  t.clip_w = width;
  t.clip_h = height;
  return t;
}

void line_draw(raster_target_t* target, const raster_line_t* line) {
  const double ax = line->x - target->origin_x, ay = line->y - target->origin_y;
  const double dx = line->dx, dy = line->dy, half = line->width / 2;
  const double grow = half + 1;
  const double lo_x = std::max(std::floor(std::min(ax, ax + dx) - grow), double(target->clip_x));
  const double hi_x = std::min(std::ceil(std::max(ax, ax + dx) + grow), double(target->clip_x) + target->clip_w);
  const double lo_y = std::max(std::floor(std::min(ay, ay + dy) - grow), double(target->clip_y));
  const double hi_y = std::min(std::ceil(std::max(ay, ay + dy) + grow), double(target->clip_y) + target->clip_h);
  // Written as negations so that a NaN bound also returns here, before the casts to int32_t.
  if (!(hi_x > lo_x) || !(hi_y > lo_y)) return;
  const double dd = dx * dx + dy * dy;
  for (int32_t py = int32_t(lo_y); py < int32_t(hi_y); ++py) {
    for (int32_t px = int32_t(lo_x); px < int32_t(hi_x); ++px) {
      const double cx = px + 0.5 - ax, cy = py + 0.5 - ay;
      // Position along the segment nearest to the pixel centre. The clamp makes the ends round; a
      // zero-length line keeps t = 0 and becomes a dot.
      const double t = dd > 0 ? std::clamp((cx * dx + cy * dy) / dd, 0.0, 1.0) : 0.0;
      // Coverage falls from 1 to 0 across one pixel around the edge: with width 3, a centre 1 away
      // gives e = 1, 1.5 away gives 0.5 (coverage 128), and 2 away is skipped.
      const double e = 0.5 - (std::hypot(cx - t * dx, cy - t * dy) - half);
      if (e <= 0 || !target->visible(px, py)) continue;
      const uint32_t coverage = e >= 1 ? 255u : uint32_t(std::lround(255 * e));
      blend_color_pixel(target->at(px, py), line->color, coverage);
    }
  }
}

int32_t arc_points(raster_point_t* out, double cx, double cy, double r, int32_t a, int32_t b) {
  // From 0 to 90 degrees n is 9: ten steps of 9 degrees, eleven points, both ends included.
  const int32_t n = (b - a) / 10;
  if (n + 1 <= 0) return 0;  // an arc that runs backwards has no points
  const double pi = 3.14159265358979323846;
  for (int32_t i = 0; i <= n + 1; ++i) {
    const double angle = (a + double(b - a) * i / (n + 1)) * pi / 180;
    out[i] = {cx + r * std::cos(angle), cy + r * std::sin(angle)};
  }
  return n + 2;
}

bool rect_valid(const raster_box_t* r) {
  return std::isfinite(r->x) && std::isfinite(r->y) && std::isfinite(r->w) && std::isfinite(r->h) && r->w > 0 &&
         r->h > 0 && std::fabs(r->x) < 10000000 && std::fabs(r->y) < 10000000 && r->w < 1000000 && r->h < 1000000;
}
