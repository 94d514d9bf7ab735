// face_render_paper_area: the pictures the printer paper is animated with
// inside a face: the face under the paper, the print head and what lies
// over the paper.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/face/face_raster.h"
#include "render/render_alloc.h"

namespace {

// Renders the area of the printer paper as separate pictures: the items before the print head, the
// head alone, and the items after it. The layout's item order makes the split, at head_first and
// head_end. The first picture goes through the region renderer, while the other two are drawn into
// cleared pixels so that the paper can show between them. On success the caller owns the three
// buffers and releases them with face_paper_layers_free.
bool overlaps(const face_px_rect_t& a, const face_px_rect_t& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
         b.y < a.y + a.h;
}

// The paper must lie wholly inside the picture and share no pixel with the display, the paper
// button, a key or a switch area; rectangles that merely touch are accepted. The head cover must
// not start above the paper.
bool paper_fits(const face_layout_t* L) {
  const face_px_rect_t& p = L->paper;
  if (p.w <= 0 || p.h <= 0 || p.x < 0 || p.y < 0 || p.x + p.w > L->width || p.y + p.h > L->height) return false;
  if (L->head_cover.w <= 0 || L->head_cover.h <= 0 || L->head_cover.y < p.y) return false;
  if (overlaps(p, L->display) || (L->paperbutton_present && overlaps(p, L->paperbutton))) return false;
  for (int32_t k = 0; k < L->key_count; k++)
    if (overlaps(p, L->keys[k])) return false;
  for (int32_t s = 0; s < L->switch_count; s++)
    if (overlaps(p, L->switch_area[s])) return false;
  return true;
}

// The layout with only items [first, end).
face_layout_t items_between(const face_layout_t* L, uint64_t first, uint64_t end) {
  face_layout_t part = *L;
  // Clamping in this order keeps first <= end <= item_count, so the unsigned difference cannot
  // wrap: with 10 items, the range 12 to 15 becomes 10 to 10, an empty part.
  first = std::min(first, L->item_count);
  end = std::clamp(end, first, L->item_count);
  // The part borrows the item array of L and must not outlive it.
  part.items = L->items + first;
  part.item_count = end - first;
  return part;
}

// Items of `part` drawn without background into a transparent picture.
bool draw_over_nothing(const face_fonts_t* fonts, const face_t* face, const face_layout_t* part,
                       const face_state_t* state, const face_px_rect_t& r, uint32_t* pixels) {
  // Pixels that no item touches must stay fully transparent, whatever the buffer held before.
  memset(pixels, 0, size_t(r.w) * size_t(r.h) * sizeof *pixels);
  face_target_t target{pixels, r.x, r.y, r.w, r.w, r.h, nullptr};
  return face_render_items(fonts, face, part, state, &target, 0, 0);
}

}  // namespace

void face_paper_layers_free(face_paper_layers_t* layers) {
  if (layers == nullptr) return;
  free(layers->under);
  free(layers->head_layer);
  free(layers->over);
  // Resets the pointers, so freeing the same layers twice does no harm.
  memset(layers, 0, sizeof *layers);
}

bool face_render_paper_area(const face_t* face, const face_layout_t* L, face_paper_layers_t* out) {
  if (out == nullptr) return false;
  // Cleared before the other checks, so each later failure leaves the caller with null pointers.
  memset(out, 0, sizeof *out);
  if (face == nullptr || L == nullptr) return false;
  // No paper or an empty head range is a success with all-zero layers, so true alone does not mean
  // there are pictures.
  if (!L->paper_present || L->head_end <= L->head_first) return true;
  if (!paper_fits(L)) return false;
  face_px_rect_t strip = L->print_area;
  const int32_t x0 = std::max(strip.x, 0), y0 = std::max(strip.y, 0);
  const int32_t x1 = std::min(strip.x + strip.w, L->width), y1 = std::min(strip.y + strip.h, L->height);
  strip = {x0, y0, x1 - x0, y1 - y0};
  const face_px_rect_t head = L->head_cover;
  face_paper_layers_t layers{true,    strip,   head,   L->head_anchor_x, L->head_travel, L->ink_y, L->travel_per_dot,
                             nullptr, nullptr, nullptr};
  const size_t strip_pixels = size_t(strip.w) * size_t(strip.h), head_pixels = size_t(head.w) * size_t(head.h);
  layers.under = static_cast<uint32_t*>(render_alloc(strip_pixels, 4));
  layers.over = static_cast<uint32_t*>(render_alloc(strip_pixels, 4));
  layers.head_layer = static_cast<uint32_t*>(render_alloc(head_pixels, 4));
  std::vector<face_fonts_t> fonts(1);
  const face_state_t state = face_default_state(L);
  const face_layout_t before = items_between(L, 0, L->head_first);
  const face_layout_t printhead = items_between(L, L->head_first, L->head_end);
  const face_layout_t after = items_between(L, L->head_end, L->item_count);
  face_target_t under{layers.under, strip.x, strip.y, strip.w, strip.w, strip.h, nullptr};
  // The chain stops at the first failure, so nothing is drawn into a buffer that was not obtained
  // or with fonts that did not open. A single cleanup below then frees whatever was allocated.
  bool ok = layers.under != nullptr && layers.over != nullptr && layers.head_layer != nullptr && strip.w > 0 &&
            strip.h > 0 && face_fonts_open(face, fonts.data()) &&
            face_render_region(fonts.data(), face, &before, &state, &under) &&
            draw_over_nothing(fonts.data(), face, &printhead, &state, head, layers.head_layer) &&
            draw_over_nothing(fonts.data(), face, &after, &state, strip, layers.over);
  if (!ok) {
    face_paper_layers_free(&layers);
    return false;
  }
  *out = layers;
  return true;
}
