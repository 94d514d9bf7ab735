/*
 * Paints a cell by testing pixel centres against segment shapes. The painter converts a centre to
 * area units and asks the shape test about the segments in index order, which in turn combines
 * polygon tests of the outline and its holes. Where shapes overlap, the lower index wins.
 */
#include "render/segments/segment_map.h"

bool point_in_polygon(const double* xs, const double* ys, int32_t n, double x, double y) {
  if (n <= 0 || !xs || !ys) return false;
  bool inside = false;
  // j trails i and starts at the last vertex, so the closing edge is included. The half-open
  // comparison on y counts a vertex shared by two edges once and rejects horizontal edges, which
  // keeps the divisor below from being zero.
  for (int32_t i = 0, j = n - 1; i < n; j = i++) {
    // The edge from vertex j to vertex i.
    if ((y < ys[j]) != (y < ys[i]) && x < (y - ys[j]) * (xs[i] - xs[j]) / (ys[i] - ys[j]) + xs[j]) inside = !inside;
  }
  return inside;
}

bool segment_shape_contains(const segment_shape_t* shape, double x, double y) {
  const segment_polygon_t& o = shape->outline;
  if (o.n <= 0) return false;
  double x0 = o.xs[0], x1 = o.xs[0], y0 = o.ys[0], y1 = o.ys[0];
  for (int32_t i = 1; i < o.n; i++) {
    if (o.xs[i] < x0) x0 = o.xs[i];
    if (o.xs[i] > x1) x1 = o.xs[i];
    if (o.ys[i] < y0) y0 = o.ys[i];
    if (o.ys[i] > y1) y1 = o.ys[i];
  }
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  bool in = point_in_polygon(o.xs, o.ys, o.n, x, y);
  // Each hole toggles the result, so a point inside two overlapping holes counts as on the segment
  // again.
  for (int32_t h = 0; h < shape->hole_count; h++)
    in ^= point_in_polygon(shape->holes[h].xs, shape->holes[h].ys, shape->holes[h].n, x, y);
  return in;
}

int64_t segment_map_paint(const segment_shape_t shapes[SEGMENT_COUNT], double area_x, double area_y,
                          double area_width, double area_height, uint32_t* out, int32_t width, int32_t height,
                          const uint32_t colors[SEGMENT_COUNT]) {
  if (!shapes || !out || !colors || width < 1 || height < 1) return 0;
  int64_t written = 0;
  for (int32_t j = 0; j < height; j++) {
    // The half step hits the pixel centre: height 4 over an area 8 high samples at 1, 3, 5 and 7.
    const double y = area_y + (j + 0.5) * area_height / height;
    for (int32_t i = 0; i < width; i++) {
      const double x = area_x + (i + 0.5) * area_width / width;
      uint32_t pixel = 0xFFFFFFFFu;
      for (int s = 0; s < SEGMENT_COUNT; s++)
        if (segment_shape_contains(&shapes[s], x, y)) {
          pixel = colors[s] | 0xFF000000u;
          break;
        }
      out[int64_t(j) * width + i] = pixel;
      written++;
    }
  }
  return written;
}
