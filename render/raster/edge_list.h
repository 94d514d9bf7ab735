// The edge list that feeds the polygon scan converter.
#pragma once
#include <cstddef>
#include <cstdint>

// One polygon edge, always stored top to bottom (y0 < y1); dir is +1 when it
// was given downwards, -1 otherwise.
struct edge_t {
  double x0, y0, x1, y1;
  int32_t dir;
};

// Owns its items: first capacity 256, then doubling.
struct edge_list_t {
  edge_t* items = nullptr;
  size_t count = 0;
  size_t capacity = 0;

  edge_list_t() = default;
  edge_list_t(const edge_list_t&) = delete;
  edge_list_t& operator=(const edge_list_t&) = delete;
  ~edge_list_t();
};

// Appends the edge oriented downwards; a horizontal edge is skipped and
// counts as success. False when the list cannot grow.
bool edge_list_push(edge_list_t* list, double x0, double y0, double x1, double y1);

// The n edges of a closed polygon, each point mapped to ((x - ox) sx, (y - oy) sy).
bool polygon_edges(edge_list_t* list, const double* xs, const double* ys, int32_t n, double ox, double oy, double sx,
                   double sy);
