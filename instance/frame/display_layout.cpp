/*
 * Places the digit cells of a bitmap skin's display and builds the segment atlas the digits are
 * drawn from. The skin's own digit geometry is kept once in render.saved_digits, and each layout
 * starts from that copy because the skin's digit fields are overwritten with the result. The atlas
 * is made for the current digit size, so a layout has to be stored before the atlas is built. The
 * magnified layout is tried on top of the plain one, and a failure on the way leads back to the
 * plain one.
 */
#include "instance/frame/display_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "instance/calc.h"
#include "instance/hit_test.h"
#include "render/frame/render_state.h"
#include "render/render_alloc.h"
#include "render/segments/segment_atlas.h"
#include "skins/face_services.h"
#include "skins/kml_skin.h"

namespace {

bool model_is_10(const kml_skin_t* skin) { return skin->model && strcmp(skin->model, "10") == 0; }

// A span of 0 means plain spacing, one cell width per digit. Otherwise the pitch is the whole part
// of the span over the gaps: a span of 205 with 11 digits gives pitch 20, and the 5 pixels left
// over survive only in digit_span.
void store_layout(kml_skin_t* skin, const render_rect_t& cell, int32_t span) {
  skin->digit_offset = {cell.x, cell.y};
  skin->digit_size = {cell.w, cell.h};
  skin->digit_span = span;
  skin->digit_pitch = span != 0 && skin->digit_count >= 2 ? span / (skin->digit_count - 1) : cell.w;
}

bool has_own_rect(const kml_segment_t* s) { return s->kind == KML_SEGMENT_LINE || s->kind == KML_SEGMENT_RECT; }

// Scaled segments or a segment picture take precedence over rectangles; without them, one line or
// rectangle segment is enough.
bool uses_rectangles(const kml_skin_t* skin) {
  if (skin->scaled_segments || skin->segments_image) return false;
  for (const kml_segment_t* s : skin->segments)
    if (s && has_own_rect(s)) return true;
  return false;
}

// The box of the cell that any plane lights: for picture atlases the
// non-zero pixels of the whole mask, for rectangle segments the union of
// their rectangles; the whole cell when nothing is lit or memory is short.
render_rect_t lit_box(const kml_skin_t* skin, const segment_atlas_t* atlas) {
  const render_rect_t whole = {0, 0, skin->digit_size.w, skin->digit_size.h};
  if (!atlas) return whole;
  // The box starts inside out, so that the first lit pixel sets all four edges and an untouched
  // box is recognised at the end by x1 <= x0.
  int64_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  if (uses_rectangles(skin)) {
    for (const kml_segment_t* s : skin->segments) {
      if (!s || s->w <= 0 || s->h <= 0) continue;
      if (s->x < x0) x0 = s->x;
      if (s->y < y0) y0 = s->y;
      // The sum is made in 64 bits, because x + w of two large skin values can overflow 32.
      if (int64_t(s->x) + s->w > x1) x1 = int64_t(s->x) + s->w;
      if (int64_t(s->y) + s->h > y1) y1 = int64_t(s->y) + s->h;
    }
  } else {
    const int32_t w = atlas->cell_width, h = atlas->cell_height;
    uint8_t* mask = static_cast<uint8_t*>(render_alloc(size_t(w) * size_t(h), 1));
    if (!mask) return whole;
    segment_atlas_mask(atlas, ~0u, mask);
    for (int32_t j = 0; j < h; j++)
      for (int32_t i = 0; i < w; i++)
        if (mask[size_t(j) * size_t(w) + size_t(i)]) {
          if (i < x0) x0 = i;
          if (j < y0) y0 = j;
          // The right and lower edges are exclusive: a single lit pixel at column 4 gives x0 = 4,
          // x1 = 5 and width 1.
          if (i + 1 > x1) x1 = i + 1;
          if (j + 1 > y1) y1 = j + 1;
        }
    free(mask);
  }
  if (x1 <= x0 || y1 <= y0) return whole;
  return {int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
}

// How many columns of the cell any plane lights (first to last lit column).
int32_t lit_columns(const segment_atlas_t* atlas) {
  // Gaps count too: lit columns 2 and 7 alone give 6. The atlas must exist. A mask that cannot be
  // allocated gives 0, which display_fit_segments takes as digits narrower than a positive pitch.
  const int32_t w = atlas->cell_width, h = atlas->cell_height;
  uint8_t* mask = static_cast<uint8_t*>(render_alloc(size_t(w) * size_t(h), 1));
  if (!mask) return 0;
  segment_atlas_mask(atlas, ~0u, mask);
  int32_t first = w, last = -1;
  for (int32_t j = 0; j < h; j++)
    for (int32_t i = 0; i < w; i++)
      if (mask[size_t(j) * size_t(w) + size_t(i)]) {
        if (i < first) first = i;
        if (i > last) last = i;
      }
  free(mask);
  return last < first ? 0 : last - first + 1;
}

// The plain layout again, and its atlas.
void reset_and_build(calc_t* calc, bool halve) {
  display_reset_layout(calc, halve);
  display_build_atlas(calc);
}

}  // namespace

void display_reset_layout(calc_t* calc, bool halve) {
  if (!calc || !calc->skin) return;
  // Halving works on a copy, so saved_digits stays whole for the next layout.
  render_rect_t cell = calc->render.saved_digits;
  const int32_t span = halve ? rect_halve(&cell, calc->skin->digit_count) : 0;
  store_layout(calc->skin, cell, span);
}

bool display_build_atlas(calc_t* calc) {
  if (!calc || !calc->skin) return false;
  const kml_skin_t* skin = calc->skin;
  render_state_t* r = &calc->render;
  uint32_t colors[SEGMENT_COUNT], masks[SEGMENT_COUNT];
  segment_rect_t rects[SEGMENT_COUNT];
  size_t n = 0;
  int32_t space_w = 1, space_h = 1;
  bool negative = false;
  for (int s = 0; s < KML_SEGMENTS; s++) {
    const kml_segment_t* seg = skin->segments[s];
    if (!seg) continue;
    colors[n] = uint32_t(seg->red & 0xFF) << 16 | uint32_t(seg->green & 0xFF) << 8 | uint32_t(seg->blue & 0xFF);
    // The arrays are packed but the mask keeps the segment's own bit: with only segments 0 and 3
    // present, n is 2 and the masks are 1 and 8.
    masks[n] = 1u << s;
    rects[n] = {seg->x, seg->y, seg->w, seg->h};
    if (seg->x < 0 || seg->y < 0 || seg->w < 0 || seg->h < 0) negative = true;
    // The space grows to the furthest right edge, so x 10 and w 5 make it at least 15. It starts
    // at 1 and is capped at INT32_MAX, so it is never empty and never wraps.
    if (int64_t(seg->x) + seg->w > space_w) space_w = int32_t(std::min<int64_t>(int64_t(seg->x) + seg->w, INT32_MAX));
    if (int64_t(seg->y) + seg->h > space_h) space_h = int32_t(std::min<int64_t>(int64_t(seg->y) + seg->h, INT32_MAX));
    n++;
  }
  // The old atlas goes first and the pointer is cleared, so a failed build leaves none rather than
  // one for another cell size.
  segment_atlas_free(r->atlas);
  r->atlas = nullptr;
  const kml_picture_t& picture = r->images.segments;
  const int32_t cw = skin->digit_size.w, ch = skin->digit_size.h;
  if (skin->scaled_segments) {
    r->atlas = segment_atlas_create(picture.pixels, picture.width, picture.height, skin->segments_size.w,
                                    skin->segments_size.h, cw, ch, masks, n);
  } else if (!uses_rectangles(skin)) {
    // Without a region the whole segment picture is the region.
    const int32_t rx = skin->segments_offset.given ? skin->segments_offset.x : 0;
    const int32_t ry = skin->segments_offset.given ? skin->segments_offset.y : 0;
    const int32_t rw = skin->segments_size.given ? skin->segments_size.w : picture.width;
    const int32_t rh = skin->segments_size.given ? skin->segments_size.h : picture.height;
    r->atlas = segment_atlas_build(picture.pixels, picture.width, picture.height, rx, ry, rw, rh, cw, ch, colors,
                                   masks, n);
  } else if (!negative) {
    r->atlas = segment_atlas_from_rects(rects, masks, n, space_w, space_h, cw, ch);
  }
  return r->atlas != nullptr;
}

void display_fit_segments(calc_t* calc) {
  if (!calc || !calc->skin || calc->render.face) return;
  render_state_t* r = &calc->render;
  const render_rect_t saved = r->saved_digits;
  // No saved cell means there is nothing to lay out from, so the skin's fields stay as they are.
  if (saved.w == 0 || saved.h == 0) return;
  kml_skin_t* skin = calc->skin;
  const bool is10 = model_is_10(skin);
  const bool magnify = r->magnify != 0;
  const bool halve = is10 && !magnify;
  // Starting from the saved geometry keeps repeated switching of the magnified display from
  // scaling an already scaled cell.
  display_reset_layout(calc, halve);
  if (magnify && !is10) {
    render_rect_t annunciators[KML_ANNUNCIATORS];
    int32_t count = 0;
    for (const kml_annunciator_t* a : skin->annunciators)
      if (a) annunciators[count++] = {a->offset.x, a->offset.y, a->size.w, a->size.h};
    // lit_box measures the atlas, so one for the plain cell is built before the fit is computed.
    display_build_atlas(calc);
    const render_rect_t box = lit_box(skin, r->atlas);
    const render_rect_t display = {0, 0, skin->display_size.w, skin->display_size.h};
    // The lit box is relative to its cell; adding the digit offset puts it in display coordinates,
    // like the annunciators.
    const render_rect_t digits = {box.x + skin->digit_offset.x, box.y + skin->digit_offset.y, box.w, box.h};
    const double pitch = skin->digit_pitch > 0 ? skin->digit_pitch : skin->digit_size.w;
    face_fit_t fit;
    if (face_fit_display(&display, &digits, pitch, skin->digit_count, annunciators, count, &fit)) {
      // The fit places the lit box, not the cell, so the scaled margin is taken off: fit.x 12 with
      // box.x 3 and scale 2 puts the cell at 6.
      const render_rect_t cell = {int32_t(std::lround(fit.x - box.x * fit.scale_x)),
                                  int32_t(std::lround(fit.y - box.y * fit.scale_y)),
                                  int32_t(std::lround(skin->digit_size.w * fit.scale_x)),
                                  int32_t(std::lround(skin->digit_size.h * fit.scale_y))};
      skin->digit_offset = {cell.x, cell.y};
      skin->digit_size = {cell.w, cell.h};
      // The pitch is rounded down but the span comes from the exact pitch: 20.6 with 11 digits
      // stores pitch 20 and span 206, so the lost fractions do not add up over the row.
      skin->digit_pitch = int32_t(std::floor(fit.pitch));
      skin->digit_span = skin->digit_count >= 2 ? int32_t(std::lround((skin->digit_count - 1) * fit.pitch)) : 0;
    }
  }
  if (!display_build_atlas(calc)) {
    reset_and_build(calc, halve);
  } else if (magnify) {
    const int32_t w0 = saved.w;
    // While both the cell and its lit columns reach the pitch, neighbouring digits would touch, so
    // the cell loses one column per round. The pitch stays fixed: a cell of 30 at pitch 30 is done
    // at 29.
    while (skin->digit_size.w >= skin->digit_pitch && lit_columns(r->atlas) >= skin->digit_pitch) {
      // Narrowing is limited to about a sixth of the saved width. With 30 saved, digits that still
      // touch at 25 or less give up the fit for the plain layout.
      if (skin->digit_size.w <= w0 - w0 / 6) {
        reset_and_build(calc, halve);
        break;
      }
      skin->digit_size.w--;
      // One step to the right for every two columns removed keeps the digit centred: going from 30
      // to 28 moves it once, at 29.
      if (skin->digit_size.w % 2) skin->digit_offset.x++;
      if (!display_build_atlas(calc)) {
        reset_and_build(calc, halve);
        break;
      }
    }
  }
  calc->repaint = 1;
}

bool display_prepare(calc_t* calc) {
  if (!calc || !calc->skin) return false;
  kml_skin_t* skin = calc->skin;
  // Saving must come before the reset, which reads saved_digits and overwrites these same fields.
  // Called again on a halved layout, this would save the halved cell as the original.
  calc->render.saved_digits = {skin->digit_offset.x, skin->digit_offset.y, skin->digit_size.w, skin->digit_size.h};
  display_reset_layout(calc, model_is_10(skin));
  return display_build_atlas(calc);
}
