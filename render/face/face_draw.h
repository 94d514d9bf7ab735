// The rasteriser's painters, shared by its entry points.
#pragma once
#include <cstdint>

#include "render/face/face_raster.h"

// Pixel writing context of one item: the target, and the item coordinates
// of its top-left pixel.
struct face_paint_t {
  const face_target_t* target;
  double origin_x, origin_y;  // item coordinates of pixel (0, 0)
};

// An optional coverage mask that replaces the shape's own coverage.
struct face_mask_t {
  const uint8_t* coverage;
  int32_t x, y, w, h;  // target pixels
};

// Rectangles and ellipses; with a mask, a textured path over the mask.
void face_draw_shape(const face_paint_t* paint, const face_layout_item_t* item, const face_mask_t* mask);
// Paths: false when memory runs out.
bool face_draw_path(const face_paint_t* paint, const face_layout_item_t* item);

// Texture offset for picture pixel (column, row) of a shape with box x, y,
// w, h (pixels), row centre v; 0 leaves the colour.
int32_t face_texture_offset(const face_layout_item_t* item, int32_t column, int32_t row, double v);
uint32_t face_texture_apply(uint32_t color, int32_t offset);

double ellipse_distance(double x, double y, double cx, double cy, double rx, double ry);

// Hash mixers of the textures.
inline uint32_t face_mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  return x;
}
inline uint32_t face_lowbias32(uint32_t x) {
  uint32_t m = face_mix(x);
  return m ^ (m >> 16);
}
// brush_noise: the offset in -S..S at position p (1/8192 pixel) of stripe k.
int32_t brush_noise(int32_t strength, uint32_t seed, int64_t k, int64_t p, int64_t* segment_end);
