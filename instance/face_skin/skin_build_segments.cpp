// The display segments of a skin built from a face: the colour-coded map of
// one digit cell at four times its size, the atlas that the composition
// draws digits from and the per-pixel segment bits.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "instance/face_skin/skin_build_steps.h"
#include "render/raster/polygon_fill.h"
#include "render/render_alloc.h"
#include "render/segments/segment_atlas.h"
#include "render/segments/segment_map.h"

namespace {

// The arrays run in parallel and only the first count entries are filled. Absent segments leave no
// gap, so a plane number is not a segment number; index leads back to the face.
struct planes_t {
  uint32_t colors[SEGMENT_COUNT];
  uint32_t segments[SEGMENT_COUNT];
  int32_t index[SEGMENT_COUNT];  // face segment of each plane
  size_t count;
};

planes_t defined_planes(const face_t* face) {
  planes_t p{};
  for (int32_t j = 0; j < FACE_SEGMENTS && j < SEGMENT_COUNT; j++) {
    if (!face->segment_present[j]) continue;
    // The map's pixels are compared as whole 32-bit values, so the plane's colour carries full
    // alpha too.
    p.colors[p.count] = 0xFF000000u | segment_key_colors[j];
    // The bit follows the segment, not the plane: with segments 0 and 2 present the bits are 1 and
    // 4 and the count is 2.
    p.segments[p.count] = 1u << j;
    p.index[p.count] = j;
    p.count++;
  }
  return p;
}

// Outlines and holes of one face segment in the shapes of the map painter
// and of the polygon filler.
struct segment_outline_t {
  // Shape and raster point into these hole arrays, so a filled outline must not be copied or
  // moved. The coordinates themselves stay in the face, which has to outlive it.
  segment_polygon_t holes[FACE_MAX_HOLES];
  raster_contour_t raster_holes[FACE_MAX_HOLES];
  segment_shape_t shape{};
  raster_shape_t raster{};
};

void outline_of(const face_segment_t& s, segment_outline_t* out) {
  // More holes than the arrays can take are left out.
  const int32_t holes = s.hole_count < FACE_MAX_HOLES ? s.hole_count : FACE_MAX_HOLES;
  for (int32_t h = 0; h < holes; h++) {
    out->holes[h] = {s.hole_x[h], s.hole_y[h], s.hole_points[h]};
    out->raster_holes[h].xs = s.hole_x[h];
    out->raster_holes[h].ys = s.hole_y[h];
    out->raster_holes[h].count = s.hole_points[h];
  }
  out->shape = {{s.x, s.y, s.count}, out->holes, holes};
  out->raster.outline.xs = s.x;
  out->raster.outline.ys = s.y;
  out->raster.outline.count = s.count;
  out->raster.holes = out->raster_holes;
  out->raster.hole_count = holes;
}

bool paint_map(const face_t* face, skin_build_t* b, const segment_outline_t* outlines) {
  const face_layout_t& L = b->layout;
  segment_shape_t shapes[SEGMENT_COUNT] = {};
  for (int32_t j = 0; j < FACE_SEGMENTS && j < SEGMENT_COUNT; j++) {
    // sign_segment counts from 1, with 0 for none: a value of 8 keeps segment 7 out of the map.
    // Its shape stays empty, and the sign reaches the atlas through atlas_from_polygons.
    const bool sign = L.sign_segment == j + 1;
    if (face->segment_present[j] && !sign) shapes[j] = outlines[j].shape;
  }
  // skin_build_segments paints again for each cell width it tries, so the map of the previous
  // width is released first.
  free(b->segment_map);
  b->map_width = 4 * L.digit_cell.w;
  b->map_height = 4 * L.digit_cell.h;
  b->segment_map = static_cast<uint32_t*>(render_alloc(size_t(b->map_width) * size_t(b->map_height), 4));
  if (!b->segment_map) return false;
  segment_map_paint(shapes, L.cell_window_x0, L.cell_window_y0, L.cell_window_w, L.cell_window_h, b->segment_map,
                    b->map_width, b->map_height, segment_key_colors);
  return true;
}

// With a sign segment each segment gets an alpha frame of its own in a
// strip of cells, so that the sign overlaps the others where it must.
segment_atlas_t* atlas_from_polygons(const skin_build_t* b, const planes_t& planes,
                                     const segment_outline_t* outlines) {
  const face_layout_t& L = b->layout;
  const int32_t w = L.digit_cell.w, h = L.digit_cell.h;
  std::vector<uint32_t> strip(size_t(w) * size_t(h) * planes.count, 0);
  // Pixels per face unit, so that the cell window exactly fills one frame.
  const double sx = w / L.cell_window_w, sy = h / L.cell_window_h;
  for (size_t p = 0; p < planes.count; p++) {
    // Frames lie one below the other, each w x h: in a 20 x 30 cell plane 2 starts at pixel 1200.
    // The atlas is then given one cell per plane, in the same order as planes.segments.
    uint32_t* frame = strip.data() + p * size_t(w) * size_t(h);
    if (!shape_fill(frame, w, h, &outlines[planes.index[p]].raster, L.cell_window_x0, L.cell_window_y0, sx, sy))
      return nullptr;
  }
  return segment_atlas_create(strip.data(), w, h * int32_t(planes.count), w, h, w, h, planes.segments,
                              planes.count);
}

void fill_cell_mask(skin_build_t* b, const planes_t& planes) {
  const int32_t w = b->layout.digit_cell.w, h = b->layout.digit_cell.h;
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) {
      // Samples near the middle of the 4 x 4 map block that belongs to the cell's pixel: x 3
      // covers columns 12 to 15 and reads column 14.
      const int64_t mx = 4 * x + 2, my = 4 * y + 2;
      const uint32_t color = b->segment_map[my * b->map_width + mx];
      uint32_t bits = 0;
      // A colour that belongs to no plane, such as the space between segments, leaves the bits at
      // 0.
      for (size_t p = 0; p < planes.count; p++)
        if (planes.colors[p] == color) bits |= planes.segments[p];
      b->cell_mask[int64_t(y) * w + x] = bits;
    }
}

// The lit columns of all planes span fewer columns than the pitch.
bool lit_span_below_pitch(const skin_build_t* b) {
  const int32_t w = b->layout.digit_cell.w, h = b->layout.digit_cell.h;
  std::vector<uint8_t> mask(size_t(w) * size_t(h));
  // Asks for all segments at once, so the span is that of a digit with everything lit.
  segment_atlas_mask(b->atlas, (1u << SEGMENT_COUNT) - 1, mask.data());
  int32_t left = w, right = -1;
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++)
      if (mask[size_t(y) * w + x]) {
        if (x < left) left = x;
        if (x > right) right = x;
      }
  // With nothing lit, right stays below left and the cell passes. Otherwise columns 2 to 15 are 14
  // wide, which passes at pitch 15 but not at 14: one free column must remain between digits.
  return right < left || right - left + 1 < b->layout.digit_pitch;
}

}  // namespace

bool skin_build_segments(const face_t* face, skin_build_t* b, int32_t laid_x, int32_t laid_w) {
  face_layout_t* L = &b->layout;
  const planes_t planes = defined_planes(face);
  segment_outline_t outlines[FACE_SEGMENTS];
  // Outlines are in face units and do not depend on the cell's size, so one set serves every pass
  // of the loop.
  for (int32_t j = 0; j < FACE_SEGMENTS; j++) outline_of(face->segments[j], &outlines[j]);
  const bool sign = L->sign_segment != 0;
  // Each pass makes map, atlas and mask anew for the present cell. The loop ends because a
  // rejected pass either takes one pixel off the width or sets the pitch to 0, which the next pass
  // accepts. With cell 22, laid-out width 20 and pitch 18 that fails throughout, it tries 22, 21
  // and 20, then 20 again with pitch 0.
  for (;;) {
    if (L->digit_cell.w < 1 || L->digit_cell.h < 1 || !paint_map(face, b, outlines)) return false;
    segment_atlas_free(b->atlas);
    b->atlas = sign ? atlas_from_polygons(b, planes, outlines)
                    : segment_atlas_build(b->segment_map, b->map_width, b->map_height, 0, 0, b->map_width,
                                          b->map_height, L->digit_cell.w, L->digit_cell.h, planes.colors,
                                          planes.segments, planes.count);
    if (!b->atlas) return false;
    free(b->cell_mask);
    b->cell_mask =
        static_cast<uint32_t*>(render_alloc_zeroed(size_t(L->digit_cell.w) * size_t(L->digit_cell.h), 4));
    if (!b->cell_mask) return false;
    fill_cell_mask(b, planes);
    // Without a pitch, or with one at least as wide as the cell, neighbouring digits cannot
    // overlap and the lit columns need no test.
    if (L->digit_pitch < 1 || L->digit_pitch >= L->digit_cell.w || lit_span_below_pitch(b)) return true;
    if (L->digit_cell.w > laid_w) {
      L->digit_cell.w--;
    } else {
      // Magnifying may have moved the cell as well, so its place is restored along with its width.
      // Pitch 0 makes kml_apply_build use the cell width as the step.
      L->digit_cell.x = laid_x;
      L->digit_cell.w = laid_w;
      L->digit_pitch = 0;
    }
  }
}
