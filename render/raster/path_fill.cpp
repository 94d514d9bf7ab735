/*
 * Turns a stream of path commands into one list of polygon edges and fills that list with a single
 * call at the end. A walker carries the pen, the subpath's start and whether a subpath is open;
 * curves are cut into chords on the way. Since pixels are touched after the last command has been
 * read, a failure part way leaves the picture unchanged.
 */
#include "render/raster/path_fill.h"

#include <algorithm>
#include <cmath>

#include "render/raster/polygon_fill.h"

namespace {

struct path_point_t {
  double x, y;
};

// Edges of all subpaths gather in one list, so the fill rule sees them together and an inner
// subpath can cut a hole.
struct path_walk_t {
  edge_list_t edges;
  path_point_t pen{0, 0};
  path_point_t start{0, 0};
  bool open = false;

  bool edge_to(path_point_t p) {
    const bool ok = edge_list_push(&edges, pen.x, pen.y, p.x, p.y);
    pen = p;
    return ok;
  }
  // Adds an edge only when the pen is away from the start. The pen returns there, so a line that
  // follows without a move begins at the same point.
  bool close() {
    bool ok = true;
    if (pen.x != start.x || pen.y != start.y) ok = edge_list_push(&edges, pen.x, pen.y, start.x, start.y);
    pen = start;
    open = false;
    return ok;
  }
};

double path_distance(path_point_t a, path_point_t b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool path_cubic_edges(path_walk_t* w, path_point_t p1, path_point_t p2, path_point_t p3) {
  const path_point_t p0 = w->pen;
  const double length = path_distance(p0, p1) + path_distance(p1, p2) + path_distance(p2, p3);
  // The chord count grows with the square root of the control polygon's length: 100 pixels give
  // sqrt(400) + 1 = 21 chords. Zero length still gives one, and 256 is the most.
  const int n = int(std::min(256.0, std::ceil(std::sqrt(4 * length)) + 1));
  for (int k = 1; k <= n; ++k) {
    const double t = double(k) / n, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    if (!w->edge_to({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y})) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool path_fill(uint32_t* pixels, int32_t width, int32_t height, const uint8_t* commands, size_t count,
               const int16_t* coordinates, size_t coordinate_count, double scale, double ox, double oy, uint32_t color,
               bool even_odd) {
  path_walk_t w;
  size_t next = 0;
  auto point = [&](path_point_t* p) {
    // next never passes coordinate_count, so the unsigned subtraction cannot wrap.
    if (coordinate_count - next < 2) return false;
    p->x = coordinates[next] * scale / 64 + ox;
    p->y = coordinates[next + 1] * scale / 64 + oy;
    next += 2;
    return true;
  };
  for (size_t i = 0; i < count; ++i) {
    path_point_t p[3];
    switch (commands[i]) {
      case path_move:
        if (!point(&p[0])) return false;
        // The scan converter needs closed outlines, so a move closes an open subpath first; the
        // end of the stream does the same.
        if (w.open && !w.close()) return false;
        w.start = w.pen = p[0];
        w.open = true;
        break;
      case path_line:
        if (!point(&p[0]) || !w.edge_to(p[0])) return false;
        w.open = true;
        break;
      case path_cubic:
        if (!point(&p[0]) || !point(&p[1]) || !point(&p[2]) || !path_cubic_edges(&w, p[0], p[1], p[2])) return false;
        w.open = true;
        break;
      case path_close:
        if (!w.close()) return false;
        break;
      default: return false;
    }
  }
  if (w.open && !w.close()) return false;
  return polygon_fill(w.edges.items, w.edges.count, pixels, width, height, color, even_odd, polygon_blend);
}
