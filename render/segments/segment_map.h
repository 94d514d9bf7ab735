// The colour-coded picture of one digit cell drawn from segment outlines:
// each pixel takes the key colour of the first segment (a..q) whose outline
// holds its centre, white where none does.
#pragma once
#include <cstdint>

#include "render/segments/segment_atlas.h"

struct segment_polygon_t {
  const double* xs;
  const double* ys;
  int32_t n;
};

// One segment's outline with its holes, in the units of the cell area.
struct segment_shape_t {
  segment_polygon_t outline;  // n = 0: the segment is not defined
  const segment_polygon_t* holes;
  int32_t hole_count;
};

// Even-odd crossing rule; false for n <= 0.
bool point_in_polygon(const double* xs, const double* ys, int32_t n, double x, double y);

// Whether the point lies on the segment: inside its outline's bounding box
// (edges included) and inside the outline XOR-ed with each hole.
bool segment_shape_contains(const segment_shape_t* shape, double x, double y);

// Paints width x height pixels sampling the area (x, y, w, h) at pixel centres;
// colours[segment] | 0xFF000000 for the first matching segment, 0xFFFFFFFF
// for none. Returns the number of pixels written (0 for bad arguments).
int64_t segment_map_paint(const segment_shape_t shapes[SEGMENT_COUNT], double area_x, double area_y,
                          double area_width, double area_height, uint32_t* out, int32_t width, int32_t height,
                          const uint32_t colors[SEGMENT_COUNT]);
