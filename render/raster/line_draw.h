// The anti-aliased thick line with round ends, circular-arc points and the
// rectangle sanity check.
#pragma once
#include <cstdint>

#include "render/raster/raster_target.h"

// A line item: start (x, y), extent (dx, dy), width and colour.
struct raster_line_t {
  double x = 0, y = 0, dx = 0, dy = 0;
  double width = 1;
  uint32_t color = 0;
};

void line_draw(raster_target_t* target, const raster_line_t* line);

struct raster_point_t {
  double x, y;
};

// n + 2 points from angle a to b in degrees, n = (b - a) / 10, so steps are
// at most 10 degrees; out needs room for (b - a) / 10 + 2 points. Angles turn
// clockwise on screen (y grows downwards). Returns the count.
int32_t arc_points(raster_point_t* out, double cx, double cy, double r, int32_t a, int32_t b);

struct raster_box_t {
  double x = 0, y = 0, w = 0, h = 0;
};

// All finite, w and h positive, |x| and |y| below 10,000,000, w and h below
// 1,000,000.
bool rect_valid(const raster_box_t* rect);
