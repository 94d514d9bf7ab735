// The anti-aliased polygon scan converter: 16 sub-scanlines per row with
// exact horizontal coverage, the even-odd or the non-zero rule, and the
// painters built on it.
#pragma once
#include <cstdint>

#include "render/raster/edge_list.h"

enum polygon_output_t : int32_t {
  polygon_blend = 0,  // the colour mixed into the pixels by coverage
  polygon_mask = 1,   // coverage stored as alpha, colour 0, over the row's range
};

// False only when memory runs out.
bool polygon_fill(const edge_t* edges, size_t count, uint32_t* pixels, int32_t width, int32_t height, uint32_t color,
                  bool even_odd, polygon_output_t output);

// Ascending order of two doubles: -1, 0 or 1.
int compare_doubles(double a, double b);

// A closed outline of points.
struct raster_contour_t {
  const double* xs = nullptr;
  const double* ys = nullptr;
  int32_t count = 0;
};

// A segment shape: its outline (up to 60 points) and its holes.
struct raster_shape_t {
  raster_contour_t outline;
  const raster_contour_t* holes = nullptr;
  int32_t hole_count = 0;
};

// The shape as an alpha mask (even-odd rule), points mapped to
// ((x - ox) sx, (y - oy) sy).
bool shape_fill(uint32_t* pixels, int32_t width, int32_t height, const raster_shape_t* shape, double ox, double oy,
                double sx, double sy);
