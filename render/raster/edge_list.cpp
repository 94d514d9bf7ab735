/*
 * Collects polygon edges in a growing array, turning each to run downwards while dir remembers the
 * way it was given.
 */
#include "render/raster/edge_list.h"

#include <cstdlib>

edge_list_t::~edge_list_t() { std::free(items); }

bool edge_list_push(edge_list_t* list, double x0, double y0, double x1, double y1) {
  if (y0 == y1) return true;
  if (list->count == list->capacity) {
    const size_t grown = list->capacity == 0 ? 256 : list->capacity * 2;
    // Growth stops at 2^28 edges. If realloc fails, the old block stays in the list and is freed
    // by the destructor.
    if (grown > (size_t(1) << 28)) return false;
    void* bigger = std::realloc(list->items, grown * sizeof(edge_t));
    if (bigger == nullptr) return false;
    list->items = static_cast<edge_t*>(bigger);
    list->capacity = grown;
  }
  list->items[list->count++] = y0 < y1 ? edge_t{x0, y0, x1, y1, 1} : edge_t{x1, y1, x0, y0, -1};
  return true;
}

bool polygon_edges(edge_list_t* list, const double* xs, const double* ys, int32_t n, double ox, double oy, double sx,
                   double sy) {
  for (int32_t i = 0; i < n; ++i) {
    // Point 0 is joined to the last point, which closes the polygon without repeating a point.
    const int32_t from = i == 0 ? n - 1 : i - 1;
    if (!edge_list_push(list, (xs[from] - ox) * sx, (ys[from] - oy) * sy, (xs[i] - ox) * sx, (ys[i] - oy) * sy)) {
      return false;
    }
  }
  return true;
}
