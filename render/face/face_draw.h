// The rasteriser's painters, shared by its entry points.
#pragma once
#include <cstdint>
#include <vector>

#include "render/face/face_raster.h"
#include "render/raster/raster_target.h"

// Pixel writing context of one item: the target, the item coordinates of its
// top-left pixel, and per target row the span that later items paint fully
// opaque (none: nothing is skipped).
struct face_paint_t {
  const face_target_t* target;
  double origin_x, origin_y;  // item coordinates of pixel (0, 0)
  const raster_span_t* covered;
};

// An optional coverage mask that replaces the shape's own coverage.
struct face_mask_t {
  const uint8_t* coverage;
  int32_t x, y, w, h;  // target pixels
};

// The line, glyph and text painters' view of the paint context.
raster_target_t face_raster_target(const face_paint_t* paint);

// An item's own font, opened once while the following items bring the same.
struct face_own_font_t {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  bool ok = false;
  font_info_t info;
};
// The font a text item is drawn in: its own, else its weight slot's; none
// when its own font cannot be used.
const font_info_t* face_item_font(const face_fonts_t* fonts, const face_layout_item_t* item, face_own_font_t* own);
// One text item in a font and colour; false when a glyph cannot be drawn.
bool face_draw_text(const font_info_t* font, const face_paint_t* paint, const face_layout_item_t* item, uint32_t color);
// The text item of annunciator `index`'s label: centred on its rectangle
// (display coordinates), white, in its weight's font slot.
face_layout_item_t face_annunciator_item(const face_layout_t* layout, int32_t index);
// The ink boxes of every annunciator label (picture coordinates, all zero
// without ink), drawn over the display or, with overhang, over three times
// each label's rectangle about its centre.
bool face_annunciator_ink(const face_t* face, const face_layout_t* layout, bool overhang, face_px_rect_t* boxes);

// Rectangles and ellipses; with a mask, a textured path over the mask.
// False when memory runs out.
bool face_draw_shape(const face_paint_t* paint, const face_layout_item_t* item, const face_mask_t* mask);

// A path's coverage mask over its pixel bounds (grown by 1, clipped to the
// target); an empty mask (w or h 0) when it covers nothing. False when
// memory runs out.
struct face_path_mask_t {
  std::vector<uint8_t> coverage;
  int32_t x = 0, y = 0, w = 0, h = 0;         // target pixels
  double bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;  // control-point bounds, target pixels
};
bool face_path_mask(const face_paint_t* paint, const face_layout_item_t* item, face_path_mask_t* mask);
// Paths: false when memory runs out.
bool face_draw_path(const face_paint_t* paint, const face_layout_item_t* item);

// The pixels of a shape that it paints with full coverage, per target row
// (empty when x0 >= x1); fills rows y0..y1-1 of spans. Rectangles use the
// inner box, ellipses their inner run (only when the smaller semi-axis
// exceeds the stroke width + 2.5).
void face_shape_inner_spans(const face_paint_t* paint, const face_layout_item_t* item, int32_t y0, int32_t y1,
                            raster_span_t* spans);
// A row's covered span with another merged in: the union when they overlap
// or touch, else the longer of the two (the row's on a tie).
raster_span_t span_merge(raster_span_t row, raster_span_t add);
// The item's pixel bounds: the box grown by 1, floored and ceiled, clipped
// to the target; false when empty.
bool target_clip_box(const face_paint_t* paint, const face_layout_item_t* item, int32_t* x0, int32_t* y0, int32_t* x1,
                     int32_t* y1);

// The brushed noise last computed: its row, stripe, position and the end of
// its segment.
struct face_brush_cache_t {
  bool valid;
  int32_t row;
  int64_t k, p, end;
  int32_t offset;
};
// Texture offset for picture pixel (column, row) of a shape with box x, y,
// w, h (pixels), row centre v; 0 leaves the colour. Sheen and brushed only;
// the cache (optional) spares the brushed noise along a row.
int32_t face_texture_offset(const face_layout_item_t* item, int32_t column, int32_t row, double v,
                            face_brush_cache_t* cache);
uint32_t face_texture_apply(uint32_t color, int32_t offset);
// The brushed texture at angle 0 (dx 0, dy > 0), whose noise holds along
// each segment of a row: the offset at picture pixel (column, row), and
// through run_end the first column past it that may differ.
int32_t face_brushed_run(const face_layout_item_t* item, int32_t column, int32_t row, int32_t* run_end);

double ellipse_distance(double x, double y, double cx, double cy, double rx, double ry);
// The columns of [lo, hi) on the row with centre y whose centres lie at
// ellipse distance at most threshold, as [*first, *end); both left as the
// caller preset them when there are none.
void ellipse_span(double cx, double cy, double rx, double ry, double y, double threshold, int32_t lo, int32_t hi,
                  int32_t* first, int32_t* end);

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
