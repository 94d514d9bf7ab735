/*
 * Moves a laid-out item between pixel rectangles with a scale and offset for each axis, while
 * width, radius and text size take the smaller scale.
 */
#include <cmath>

#include "skins/face/face_layout.h"

bool face_layout_item_remap(face_layout_item_t* item, const face_px_rect_t& from, const face_px_rect_t& to) {
  if (item == nullptr || from.w <= 0 || from.h <= 0) return false;
  double a = double(to.w) / from.w, b = double(to.h) / from.h, c = std::fmin(a, b);
  // With from.x 10, from.w 20, to.x 100 and to.w 40, a is 2 and ex 80, so x 10 lands on 100.
  double ex = to.x - from.x * a, ey = to.y - from.y * b;
  if (item->kind == FACE_ITEM_PATH) {
    item->path_dx = item->path_dx * a + ex;
    item->path_sx *= a;
    item->path_dy = item->path_dy * b + ey;
    item->path_sy *= b;
  } else {
    item->x = item->x * a + ex;
    item->y = item->y * b + ey;
    if (item->kind == FACE_ITEM_TEXT) {
      item->text_size *= c;
    } else {
      item->w *= a;
      item->h *= b;
      item->radius *= c;
    }
  }
  item->width *= c;
  return true;
}
