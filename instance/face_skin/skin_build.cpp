// Building a window skin from a face: layout, display variants, the
// rendered pictures and the display's segments.
#include "instance/face_skin/skin_build.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "instance/face_skin/skin_build_steps.h"
#include "instance/hit_test.h"
#include "render/face/face_raster.h"
#include "render/face_keys/face_keys.h"
#include "render/overlay/overlay_layout.h"
#include "render/render_alloc.h"
#include "render/render_rect.h"
#include "render/segments/segment_atlas.h"
#include "skins/face_services.h"

namespace {

// An empty rectangle gives null just as a failed allocation does, and render_pictures takes both
// as failure. Zeroed pixels start out fully transparent.
uint32_t* pixels_of(const face_px_rect_t& r) {
  if (r.w <= 0 || r.h <= 0) return nullptr;
  return static_cast<uint32_t*>(render_alloc_zeroed(size_t(r.w) * size_t(r.h), 4));
}

// The HP-10's digits: halved cells spread over the row.
void halve_digits(face_layout_t* L) {
  render_rect_t cell{L->digit_cell.x, L->digit_cell.y, L->digit_cell.w, L->digit_cell.h};
  int32_t span = rect_halve(&cell, L->digit_count);
  L->digit_cell = {cell.x, cell.y, cell.w, cell.h};
  L->digit_span = span;
  // n digits have n - 1 steps between them: a span of 180 over 10 digits gives a pitch of 20. With
  // a span of 0 or a single digit the laid-out pitch stays.
  if (span != 0 && L->digit_count > 1) L->digit_pitch = span / (L->digit_count - 1);
}

// The magnified display: the lit part of the digits fitted into the
// magnification window (or the display). The layout stays when the fit fails.
void magnify_digits(const face_t* face, face_layout_t* L) {
  const face_px_rect_t display = L->display;
  face_rect_t lit;
  // All tests that can give up come before the first write to the layout, as does the fit itself
  // further down.
  if (L->digit_count <= 0 || display.w < 4 || display.h < 4 || !face_segment_bounds(face, &lit)) return;
  if (L->cell_window_w <= 0 || L->cell_window_h <= 0) return;
  const face_px_rect_t target = L->mag_window.w > 0 ? L->mag_window : display;
  const face_px_rect_t cell = L->digit_cell;
  // Pixels per face unit: a cell window 50 units wide shown in a 20 pixel cell gives 0.4. With
  // these factors the lit bounds, which are in face units, become a pixel rectangle inside the
  // first cell.
  const double kx = cell.w / L->cell_window_w, ky = cell.h / L->cell_window_h;
  render_rect_t digits{face_nearest((lit.x - L->cell_window_x0) * kx + cell.x),
                       face_nearest((lit.y - L->cell_window_y0) * ky + cell.y),
                       face_nearest(std::max(kx * lit.w, 1.0)), face_nearest(std::max(ky * lit.h, 1.0))};
  // The pitch handed to the fit is the present one: with a sign segment the span shared among the
  // n - 1 steps, otherwise the laid-out pitch, and the cell width when neither is set.
  const int32_t n = L->digit_count;
  double pitch = cell.w;
  if (L->sign_segment != 0 && n > 1 && L->digit_span > 0)
    pitch = double(L->digit_span) / (n - 1);
  else if (L->digit_pitch > 0)
    pitch = L->digit_pitch;
  render_rect_t area{target.x, target.y, target.w, target.h};
  render_rect_t obstacles[FACE_MAX_ANNUNCIATORS];
  int32_t obstacle_count = 0;
  for (int32_t i = 0; i < L->ann_count; i++) {
    const face_px_rect_t& a = L->ann_rect[i];
    if (L->sign_segment != 0) {
      // The digits end above the annunciators.
      const int32_t top = display.y + a.y;
      // Each label whose top falls inside the area cuts it, so the highest one decides: an area
      // from y 10 with height 50 and tops at 40 and 30 shrinks to 30 and then to 20.
      if (top > area.y && top < area.y + area.h) area.h = top - area.y;
    } else {
      // Relative to the rectangle the digits are fitted into.
      obstacles[obstacle_count++] = {a.x + display.x - target.x, a.y + display.y - target.y, a.w, a.h};
    }
  }
  face_fit_t fit;
  if (!face_fit_display(&area, &digits, pitch, n, obstacles, obstacle_count, &fit)) return;
  // The digits move to another rectangle, so the frame drawn around the display has to move with
  // them, and the display itself follows.
  if (target.x != display.x || target.y != display.y || target.w != display.w || target.h != display.h) {
    for (uint64_t i = 0; i < L->item_count; i++) {
      face_layout_item_t* item = &L->items[i];
      if (item->kind == FACE_ITEM_RECT && item->tag == FACE_TAG_DISPLAY_FRAME)
        face_layout_item_remap(item, display, target);
    }
    L->display = target;
  }
  // The cell window shrinks to the lit part plus a margin of 2% of the cell height, clamped to the
  // face's cell. With a height of 100 the margin is 2: lit.x 10 starts the window at 8, lit.x 1
  // starts it at 0.
  const double m = 0.02 * face->cell_h;
  const double x0 = std::max(lit.x - m, 0.0), y0 = std::max(lit.y - m, 0.0);
  const double x1 = std::min(lit.x + lit.w + m, face->cell_w), y1 = std::min(lit.y + lit.h + m, face->cell_h);
  L->cell_window_x0 = x0;
  L->cell_window_y0 = y0;
  L->cell_window_w = x1 - x0;
  L->cell_window_h = y1 - y0;
  const double sx = kx * fit.scale_x, sy = ky * fit.scale_y;
  // The fit places the lit part, but the cell starts earlier by the margin. With fit.x 30, a
  // margin of 2 units and 0.5 pixels per unit the cell begins at 29.
  L->digit_cell = {face_nearest(fit.x - (lit.x - x0) * sx), face_nearest(fit.y - (lit.y - y0) * sy),
                   face_nearest((x1 - x0) * sx), face_nearest((y1 - y0) * sy)};
  // The pitch is rounded down while the span is taken from the exact pitch, so rounding does not
  // add up over the row: 20.6 with 10 digits gives pitch 20 and span 185, not 180.
  L->digit_pitch = int32_t(std::floor(fit.pitch));
  if (n >= 2) L->digit_span = face_nearest((n - 1) * fit.pitch);
}

// Every buffer is stored in the build as soon as it is allocated, so on false the caller can
// release all of them with skin_build_free.
bool render_pictures(const face_t* face, skin_build_t* b, uint32_t** reusable) {
  face_layout_t* L = &b->layout;
  const bool reused = reusable && *reusable;
  if (reused) {
    // Ownership moves to the build, and the caller's pointer is cleared so that the picture is not
    // freed twice. Its pixels are taken as they are, so it must have been rendered for this very
    // layout size.
    b->base = *reusable;
    *reusable = nullptr;
  } else {
    b->base = static_cast<uint32_t*>(render_alloc(size_t(L->width) * size_t(L->height), 4));
  }
  b->frame = static_cast<uint32_t*>(render_alloc(size_t(L->width) * size_t(L->height), 4));
  if (!b->base || !b->frame) return false;
  if (!reused && !face_render_image(face, L, b->base)) return false;
  if (!face_render_paper_area(face, L, &b->paper)) return false;
  if (L->display.w > 0 && L->display.h > 0) {
    b->annunciators = pixels_of(L->display);
    if (!b->annunciators || !face_render_text_alpha(face, L, b->annunciators)) return false;
  }
  for (int32_t s = 0; s < L->switch_count; s++) {
    const int32_t slot = L->switch_number[s];
    // The slot forms the index into the picture arrays below, so it is tested before use.
    if (slot < 0 || slot >= FACE_MAX_SWITCHES) return false;
    for (int32_t p = 0; p < L->switch_positions[s] && p < FACE_SWITCH_POSITIONS; p++) {
      // Slot 2, position 1 is picture 9 with four positions to a slot.
      const int32_t k = slot * FACE_SWITCH_POSITIONS + p;
      uint32_t* pixels = pixels_of(L->switch_area[s]);
      // Should two switches of the layout share a slot, the earlier picture is released here
      // rather than lost.
      free(b->switch_pictures[k]);
      b->switch_pictures[k] = pixels;
      b->switch_width[k] = L->switch_area[s].w;
      b->switch_height[k] = L->switch_area[s].h;
      if (!pixels || !face_render_switch(face, L, s, p, pixels)) return false;
    }
  }
  return true;
}

}  // namespace

// The steps build on each other: the layout first, then the display's digits, the additions to the
// keys, the pictures and last the segments. The reusable base is taken only by render_pictures, so
// after an earlier failure it still belongs to the caller; after a later one it goes with the
// build.
bool face_build_skin(const face_t* face, int32_t width, int32_t height, const skin_build_options_t* options,
                     const kml_skin_t* skin, uint32_t** reusable_base, skin_build_t* build) {
  if (!build) return false;
  memset(build, 0, sizeof *build);
  if (!face || !skin) return false;
  build->face = face;
  const skin_build_options_t none{};
  const skin_build_options_t* o = options ? options : &none;
  const bool is10 = skin->model && strcmp(skin->model, "10") == 0;
  face_layout_t* L = &build->layout;
  if (!face_layout(face, width, height, L)) return false;
  // Noted before the magnified display changes the cell, because skin_build_segments may have to
  // return to this place and width.
  const int32_t laid_x = L->digit_cell.x, laid_w = L->digit_cell.w;

  if (skin->dm_style)
    face_layout_dm_display(face, build, o->magnify);
  else if (is10) {
    // The HP-10's magnified display keeps the laid-out cells.
    if (!o->magnify) halve_digits(L);
  } else if (o->magnify)
    magnify_digits(face, L);

  bool ok = true;
  // Each addition works on the layout the one before has left: overlay, then the other model's
  // keys, then the hints. The first failure skips all that follow.
  if (o->overlay) ok = overlay_layout(o->overlay, face, L);
  if (ok && o->model_keys) ok = face_show_model_keys(o->model_keys, L);
  if (ok && o->hints) ok = face_layout_key_hints(o->hints, L);
  // A matrix display or one without digits may have no cell, yet skin_build_segments refuses a
  // width below 1. A single pixel stands in, with a digit count of 0.
  if (ok && (face->matrix_cols > 0 || L->digit_count == 0) && L->digit_cell.w < 1) {
    L->digit_cell = {L->display.x, L->display.y, 1, 1};
    L->digit_count = 0;
  }
  ok = ok && render_pictures(face, build, reusable_base) && skin_build_segments(face, build, laid_x, laid_w);
  if (!ok) skin_build_free(build);
  return ok;
}

// Also used after the window has taken its buffers, to release the rest. The zeroing at the end
// makes a second call harmless.
void skin_build_free(skin_build_t* build) {
  if (!build) return;
  face_drop_layout_data(&build->layout);
  for (uint32_t* p : build->switch_pictures) free(p);
  free(build->base);
  free(build->frame);
  free(build->annunciators);
  free(build->segment_map);
  free(build->cell_mask);
  segment_atlas_free(build->atlas);
  face_paper_layers_free(&build->paper);
  memset(build, 0, sizeof *build);
}
