/*
 * Fills polygons by adding up, for each pixel of a row, how much of 16 thin sub-scanlines lies
 * inside. The filler bounds the edges, clips that box to the picture, clears the row's cells,
 * collects the crossings of each sub-scanline and then writes the sums as blended colour or as an
 * alpha mask. The cell and crossing buffers are allocated once per fill and reused by its rows.
 * Shapes put their outline and holes into one edge list, so that the even-odd rule leaves the
 * holes empty.
 */
#include "render/raster/polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

// Where an edge meets a sub-scanline, measured from the first column drawn, and what it adds to
// the winding number.
struct crossing_t {
  double x;
  int32_t dir;
};

// Mixes the three colour channels by c and makes the result opaque whatever alpha the inputs had;
// 0 and 255 at c = 0.25 give 64.
uint32_t polygon_mix(uint32_t pixel, uint32_t color, float c) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double p = (pixel >> shift) & 0xFF, q = (color >> shift) & 0xFF;
    out |= uint32_t(std::lround(p * (1.0 - c) + q * c)) << shift;
  }
  return out;
}

// Adds the inside intervals of one sub-scanline at y to the row's cells;
// true when any interval was inside.
bool polygon_subscanline(const edge_t* edges, size_t count, double y, double col0, int32_t cols, bool even_odd,
                         crossing_t* crossings, float* cells) {
  size_t n = 0;
  for (size_t e = 0; e < count; ++e) {
    const edge_t& g = edges[e];
    // The range is half open, so a vertex shared by two stacked edges counts once. A horizontal
    // edge can never match, which keeps the division below away from zero.
    if (g.y0 <= y && y < g.y1) {
      crossings[n++] = {g.x0 + (y - g.y0) * (g.x1 - g.x0) / (g.y1 - g.y0) - col0, g.dir};
    }
  }
  if (n < 2) return false;
  std::sort(crossings, crossings + n,
            [](const crossing_t& a, const crossing_t& b) { return compare_doubles(a.x, b.x) < 0; });
  bool any = false;
  int32_t winding = 0;
  for (size_t k = 0; k + 1 < n; ++k) {
    winding += crossings[k].dir;
    const bool inside = even_odd ? (winding & 1) != 0 : winding != 0;
    if (!inside) continue;
    // Set before clipping, so a row counts as touched even if its inside part lies beyond the
    // columns.
    any = true;
    const double a = std::max(crossings[k].x, 0.0), b = std::min(crossings[k + 1].x, double(cols));
    if (!(b > a)) continue;
    // An interval from 2.25 to 5.5 adds 0.75/16 to cell 2, 1/16 to cells 3 and 4, and 0.5/16 to
    // cell 5.
    const int32_t ia = int32_t(std::floor(a)), ib = int32_t(std::floor(b));
    if (ia == ib) {
      cells[ia] += float((b - a) / 16);
      continue;
    }
    cells[ia] += float((ia + 1 - a) / 16);
    for (int32_t c = ia + 1; c < ib; ++c) cells[c] += 1.0f / 16;
    cells[ib] += float((b - ib) / 16);
  }
  return any;
}

}  // namespace

int compare_doubles(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

bool polygon_fill(const edge_t* edges, size_t count, uint32_t* pixels, int32_t width, int32_t height, uint32_t color,
                  bool even_odd, polygon_output_t output) {
  if (count == 0) return true;
  double min_y = edges[0].y0, max_y = edges[0].y1, min_x = edges[0].x0, max_x = edges[0].x0;
  for (size_t e = 0; e < count; ++e) {
    min_y = std::min(min_y, edges[e].y0);
    max_y = std::max(max_y, edges[e].y1);
    min_x = std::min({min_x, edges[e].x0, edges[e].x1});
    max_x = std::max({max_x, edges[e].x0, edges[e].x1});
  }
  // Unbounded or NaN extents draw nothing yet return true, because false is kept for short memory.
  if (!std::isfinite(min_x) || !std::isfinite(max_x) || !std::isfinite(min_y) || !std::isfinite(max_y)) return true;
  const double row_lo = std::floor(std::max(min_y, 0.0)), row_hi = std::ceil(std::min(max_y, double(height)));
  const double col_lo = std::floor(std::max(min_x, 0.0)), col_hi = std::ceil(std::min(max_x, double(width)));
  if (!(row_hi > row_lo) || !(col_hi > col_lo)) return true;
  const int32_t row0 = int32_t(row_lo), row1 = int32_t(row_hi), col0 = int32_t(col_lo);
  const int32_t cols = int32_t(col_hi) - col0;

  // One spare cell: an interval that ends exactly at the right edge has ib equal to cols and adds
  // zero there.
  std::unique_ptr<float[]> cells(new (std::nothrow) float[size_t(cols) + 1]);
  std::unique_ptr<crossing_t[]> crossings(new (std::nothrow) crossing_t[count]);
  if (!cells || !crossings) return false;
  for (int32_t row = row0; row < row1; ++row) {
    std::fill(cells.get(), cells.get() + cols + 1, 0.0f);
    bool any = false;
    for (int i = 0; i < 16; ++i) {
      // Sampled at the middle of each sixteenth. The |= has no short cut, so all 16 calls run and
      // add their share.
      any |= polygon_subscanline(edges, count, row + (i + 0.5) / 16, col0, cols, even_odd, crossings.get(),
                                 cells.get());
    }
    if (!any) continue;
    uint32_t* line = pixels + size_t(row) * size_t(width) + col0;
    for (int32_t c = 0; c < cols; ++c) {
      const float cover = cells[c];
      // The mask overwrites the whole column range of a touched row, zero coverage included; rows
      // with no inside interval keep their old pixels.
      if (output == polygon_mask) {
        line[c] = uint32_t(std::lround(std::min(cover, 1.0f) * 255)) << 24;
      } else if (cover >= 1) {
        line[c] = color;
      } else if (cover > 0) {
        line[c] = polygon_mix(line[c], color, cover);
      }
    }
  }
  return true;
}

bool shape_fill(uint32_t* pixels, int32_t width, int32_t height, const raster_shape_t* shape, double ox, double oy,
                double sx, double sy) {
  edge_list_t list;
  if (!polygon_edges(&list, shape->outline.xs, shape->outline.ys, shape->outline.count, ox, oy, sx, sy)) return false;
  for (int32_t h = 0; h < shape->hole_count; ++h) {
    const raster_contour_t& hole = shape->holes[h];
    if (!polygon_edges(&list, hole.xs, hole.ys, hole.count, ox, oy, sx, sy)) return false;
  }
  return polygon_fill(list.items, list.count, pixels, width, height, 0, true, polygon_mask);
}
