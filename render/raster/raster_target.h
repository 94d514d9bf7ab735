// Where the line, glyph and text painters draw: an ARGB picture with an
// origin (the item coordinates of its top-left pixel) and a clip rectangle
// in pixels, plus the coverage buffer the glyph painters reuse, and an
// optional covered span per row that the painters leave alone (pixels that a
// later opaque paint replaces anyway).
#pragma once
#include <cstdint>
#include <vector>

// Columns [x0, x1) of one row; empty when x0 >= x1.
struct raster_span_t {
  int32_t x0, x1;
};

struct raster_target_t {
  uint32_t* pixels = nullptr;
  int32_t stride = 0;  // pixels per row
  double origin_x = 0, origin_y = 0;
  int32_t clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;
  std::vector<uint8_t> coverage;           // grown on demand, kept across glyphs
  const raster_span_t* covered = nullptr;  // indexed by pixel row, none: nothing skipped

  bool inside(int32_t x, int32_t y) const {
    return x >= clip_x && y >= clip_y && x - clip_x < clip_w && y - clip_y < clip_h;
  }
  // Inside the clip rectangle and not covered.
  bool visible(int32_t x, int32_t y) const {
    return inside(x, y) && (covered == nullptr || x < covered[y].x0 || x >= covered[y].x1);
  }
  uint32_t* at(int32_t x, int32_t y) { return pixels + int64_t(y) * stride + x; }
};

// A target covering a whole width x height picture at origin 0, 0.
raster_target_t raster_target_whole(uint32_t* pixels, int32_t width, int32_t height);
