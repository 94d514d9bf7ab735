// face_draw_path: a path flattened to edges, filled into a coverage mask
// (non-zero rule), then blended or run through the shape renderer for its
// texture.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "render/face/face_draw.h"
#include "render/pixel_blend.h"
#include "render/raster/edge_list.h"
#include "render/raster/polygon_fill.h"

namespace {

// Flattens a path into straight edges, fills them into an 8-bit coverage mask and paints through
// that mask. The flattener holds the current point and the subpath's start while face_path_mask
// walks the commands, so these must be handled in order. Plain fills are blended here pixel by
// pixel, and textured ones go to face_draw_shape as a rectangle whose coverage is the mask. A path
// that covers nothing succeeds with an empty mask.
struct flattener_t {
  edge_list_t* edges;
  double sx, sy, dx, dy;  // design point to target pixel
  double start_x = 0, start_y = 0, last_x = 0, last_y = 0;
  bool open = false;
  bool ok = true;

  void to(double x, double y) {
    if (open) ok = ok && edge_list_push(edges, last_x, last_y, x, y);
    last_x = x, last_y = y;
  }
  void close() {
    if (open) to(start_x, start_y);
    open = false;
  }
  double px(double x) const { return x * sx + dx; }
  double py(double y) const { return y * sy + dy; }
};

// One step per two pixels of length, within 2 to 64: 15 pixels give 8 steps, 300 give 64.
int curve_steps(double length) { return std::clamp(int(std::ceil(length / 2)), 2, 64); }

}  // namespace

bool face_path_mask(const face_paint_t* paint, const face_layout_item_t* it, face_path_mask_t* out) {
  const face_target_t* t = paint->target;
  // Set first, so that each early return reports an empty mask.
  out->w = out->h = 0;
  if (it->cmd_count <= 0 || it->cmds == nullptr) return true;
  edge_list_t edges;
  flattener_t f{&edges, it->path_sx, it->path_sy, it->path_dx - paint->origin_x, it->path_dy - paint->origin_y};
  // Inverted bounds, so the first point replaces all four.
  double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
  auto grow = [&](double x, double y) {
    bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x), by1 = std::max(by1, y);
  };
  for (int i = 0; i < it->cmd_count && f.ok; i++) {
    const face_path_cmd_t& c = it->cmds[i];
    double ex = f.px(c.x), ey = f.py(c.y);
    grow(ex, ey);
    if (c.kind == FACE_PATH_MOVE) {
      f.close();
      f.start_x = f.last_x = ex, f.start_y = f.last_y = ey;
      f.open = true;
    } else if (c.kind == FACE_PATH_LINE) {
      f.to(ex, ey);
    } else {
      bool cubic = c.kind != FACE_PATH_QUAD;
      // The start point is copied because each call of f.to below moves last_x and last_y.
      double ax = f.last_x, ay = f.last_y;
      double c1x = f.px(c.c1x), c1y = f.py(c.c1y);
      double c2x = cubic ? f.px(c.c2x) : c1x, c2y = cubic ? f.py(c.c2y) : c1y;
      // A curve stays within the hull of its control points, so including them bounds it without
      // finding its extremes, though the box may be larger than the curve.
      grow(c1x, c1y);
      grow(c2x, c2y);
      double length =
          std::hypot(c1x - ax, c1y - ay) + std::hypot(c2x - c1x, c2y - c1y) + std::hypot(ex - c2x, ey - c2y);
      int n = curve_steps(length);
      // Step 0 is the current point already; at k = n, u is 1 and the curve ends exactly on its
      // end point.
      for (int k = 1; k <= n; k++) {
        double u = double(k) / n, a = 1 - u;
        double x = 0, y = 0;
        if (cubic) {
          x = a * a * a * ax + 3 * a * a * u * c1x + 3 * a * u * u * c2x + u * u * u * ex;
          y = a * a * a * ay + 3 * a * a * u * c1y + 3 * a * u * u * c2y + u * u * u * ey;
        } else {
          x = a * a * ax + 2 * a * u * c1x + u * u * ex;
          y = a * a * ay + 2 * a * u * c1y + u * u * ey;
        }
        f.to(x, y);
      }
    }
  }
  // The last subpath has no following move to close it, and the fill needs closed outlines.
  f.close();
  if (!f.ok) return false;
  out->bx0 = bx0, out->by0 = by0, out->bx1 = bx1, out->by1 = by1;
  // Bounds of 10.2 to 20.5 become columns 9 to 22 before clipping, which leaves room for partly
  // covered edge pixels.
  int32_t x0 = std::max(int32_t(std::floor(bx0 - 1)), 0), y0 = std::max(int32_t(std::floor(by0 - 1)), 0);
  int32_t x1 = std::min(int32_t(std::ceil(bx1 + 1)), t->width), y1 = std::min(int32_t(std::ceil(by1 + 1)), t->height);
  if (x0 >= x1 || y0 >= y1 || edges.count == 0) return true;
  int32_t w = x1 - x0, h = y1 - y0;
  for (size_t i = 0; i < edges.count; i++) {
    // The fill works in mask coordinates, so the edges are moved to the mask's top-left corner.
    edges.items[i].x0 -= x0, edges.items[i].x1 -= x0;
    edges.items[i].y0 -= y0, edges.items[i].y1 -= y0;
  }
  try {
    std::vector<uint32_t> mask(size_t(w) * size_t(h), 0);
    // Filling with opaque black leaves the coverage in the top byte, which the shift by 24 picks
    // out.
    if (!polygon_fill(edges.items, edges.count, mask.data(), w, h, 0xFF000000u, false, polygon_mask)) return false;
    out->coverage.resize(mask.size());
    for (size_t i = 0; i < mask.size(); i++) out->coverage[i] = uint8_t(mask[i] >> 24);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The size is stored only once the coverage is complete, so a failed fill leaves w and h at 0.
  out->x = x0, out->y = y0, out->w = w, out->h = h;
  return true;
}

bool face_draw_path(const face_paint_t* paint, const face_layout_item_t* it) {
  const face_target_t* t = paint->target;
  face_path_mask_t m;
  if (!face_path_mask(paint, it, &m)) return false;
  if (m.w == 0 || m.h == 0) return true;
  if (it->texture.kind == FACE_TEXTURE_NONE) {
    for (int32_t row = 0; row < m.h; row++) {
      uint32_t* line = t->pixels + int64_t(row + m.y) * t->stride;
      // Columns in this span are painted over by later items. The default {0, 0} skips nothing, as
      // target columns start at 0.
      const raster_span_t skip = paint->covered != nullptr ? paint->covered[row + m.y] : raster_span_t{0, 0};
      for (int32_t col = 0; col < m.w; col++) {
        uint32_t c = m.coverage[size_t(row) * m.w + col];
        if (c > 0 && (col + m.x < skip.x0 || col + m.x >= skip.x1)) blend_color_pixel(line + col + m.x, it->fill, c);
      }
    }
    return true;
  }
  face_layout_item_t box = *it;
  box.kind = FACE_ITEM_RECT;
  box.stroke = 0;
  // The mask is in target pixels and items are in item coordinates, so the origin subtracted while
  // flattening is added back.
  box.x = m.x + paint->origin_x, box.y = m.y + paint->origin_y, box.w = m.w, box.h = m.h;
  if (it->texture.grid != nullptr) {
    // With a grid, the box is the path's own control-point bounds, which do not change with the
    // target's clipping as the mask's box does.
    box.x = m.bx0 + paint->origin_x, box.y = m.by0 + paint->origin_y, box.w = m.bx1 - m.bx0, box.h = m.by1 - m.by0;
  }
  // The mask only points into m.coverage, so m has to live until the shape is drawn.
  face_mask_t mask{m.coverage.data(), m.x, m.y, m.w, m.h};
  return face_draw_shape(paint, &box, &mask);
}
