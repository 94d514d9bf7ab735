/*
 * Tests the paper rectangle in stages: its own size and position, its fit in the picture, then on
 * request its overlap with display, buttons and switches through rect_intersects. Edge sums are
 * made in 64 bits, so large coordinates cannot overflow.
 */
#include "skins/paper_rect.h"

#include "skins/kml_skin.h"

bool rect_intersects(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2, int32_t h2) {
  // Only the second rectangle is tested for emptiness; paper_rect_valid has already ensured that
  // the first is at least 1 x 1.
  if (w2 <= 0 || h2 <= 0) return false;
  int64_t r1 = int64_t(x1) + w1, b1 = int64_t(y1) + h1, r2 = int64_t(x2) + w2, b2 = int64_t(y2) + h2;
  // Strict comparisons let rectangles share an edge: x 0 with width 10 does not overlap one
  // starting at x 10.
  return x1 < r2 && x2 < r1 && y1 < b2 && y2 < b1;
}

bool paper_rect_valid(const kml_skin_t* skin, int32_t width, int32_t height, bool check_overlaps) {
  if (skin == nullptr) return false;
  const kml_rect_t& p = skin->paper;
  if (!p.given) return true;
  if (p.w < 1 || p.h < 1 || p.x < 0 || p.y < 0) return false;
  if (int64_t(p.x) + p.w > width || int64_t(p.y) + p.h > height) return false;
  if (!check_overlaps) return true;
  if (rect_intersects(p.x, p.y, p.w, p.h, skin->display_offset.x, skin->display_offset.y, skin->display_size.w,
                      skin->display_size.h))
    return false;
  for (int i = 0; i < skin->button_count; i++) {
    const kml_button_t* b = skin->buttons[i];
    if (rect_intersects(p.x, p.y, p.w, p.h, b->offset.x, b->offset.y, b->size.w, b->size.h)) return false;
  }
  for (const kml_switch_t* sw : skin->switches)
    if (sw != nullptr && rect_intersects(p.x, p.y, p.w, p.h, sw->offset.x, sw->offset.y, sw->size.w, sw->size.h))
      return false;
  return true;
}
