// Where laid-out face items lie: their boxes, the key they belong to and
// the box of the whole keyboard.
#include <algorithm>
#include <cmath>

#include "render/face_keys/face_item_geometry.h"

namespace {

face_box_t grown(const face_px_rect_t& r, double margin) {
  return {r.x - margin, r.y - margin, r.x + r.w + margin, r.y + r.h + margin};
}

// Touching edges count as inside, and a box with no width or height can still pass.
bool inside(const face_box_t& box, const face_box_t& area) {
  return box.x0 >= area.x0 && box.y0 >= area.y0 && box.x1 <= area.x1 && box.y1 <= area.y1;
}

}  // namespace

// Text gives only its anchor point, since this box carries no measured width; use
// face_layout_item_text_box when the height matters.
face_box_t face_layout_item_box(const face_layout_item_t* item) {
  switch (item->kind) {
    case FACE_ITEM_TEXT: return {item->x, item->y, item->x, item->y};
    case FACE_ITEM_PATH: {
      // Starts inverted so the first point added sets all four sides.
      face_box_t b{INFINITY, INFINITY, -INFINITY, -INFINITY};
      auto add = [&](double x, double y) {
        const double px = x * item->path_sx + item->path_dx, py = y * item->path_sy + item->path_dy;
        b = {std::min(b.x0, px), std::min(b.y0, py), std::max(b.x1, px), std::max(b.y1, py)};
      };
      for (int32_t i = 0; i < item->cmd_count; i++) {
        const face_path_cmd_t& c = item->cmds[i];
        add(c.x, c.y);
        // A curve stays within the hull of its end and control points, so adding the control
        // points can make the box too large but never too small.
        if (c.kind == FACE_PATH_QUAD || c.kind == FACE_PATH_CUBIC) add(c.c1x, c.c1y);
        if (c.kind == FACE_PATH_CUBIC) add(c.c2x, c.c2y);
      }
      // Without this, an empty path would keep the inverted infinite box, which passes the inside
      // test for any area.
      if (item->cmd_count == 0) b = {item->path_dx, item->path_dy, item->path_dx, item->path_dy};
      return b;
    }
    default:
      // Width or height may be negative: x = 10 with w = -4 gives 6 to 10.
      return {std::min(item->x, item->x + item->w), std::min(item->y, item->y + item->h),
              std::max(item->x, item->x + item->w), std::max(item->y, item->y + item->h)};
  }
}

// Text is centred on its y: size 10 at y = 50 spans 45 to 55. The width stays zero, so only the
// anchor's x is tested against a key.
face_box_t face_layout_item_text_box(const face_layout_item_t* item) {
  face_box_t b = face_layout_item_box(item);
  if (item->kind == FACE_ITEM_TEXT) {
    b.y0 -= item->text_size / 2;
    b.y1 += item->text_size / 2;
  }
  return b;
}

// The cover stands in for the key only when both its sides are positive. The key index is not
// checked here.
face_px_rect_t face_layout_key_target(const face_layout_t* layout, int32_t key) {
  const face_px_rect_t& cover = layout->key_covers[key];
  return cover.w > 0 && cover.h > 0 ? cover : layout->keys[key];
}

face_px_rect_t face_layout_keyboard_box(const face_layout_t* layout) {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int32_t k = 0; k < layout->key_count; k++) {
    const face_px_rect_t t = face_layout_key_target(layout, k);
    // The first key seeds the bounds; otherwise the origin would always be part of the box.
    if (k == 0) {
      x0 = t.x, y0 = t.y, x1 = t.x + t.w, y1 = t.y + t.h;
      continue;
    }
    x0 = std::min(x0, t.x), y0 = std::min(y0, t.y);
    x1 = std::max(x1, t.x + t.w), y1 = std::max(y1, t.y + t.h);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool box_within(const face_box_t& box, const face_px_rect_t& rect, double margin) {
  return inside(box, grown(rect, margin));
}

// Tests run from most to least specific: keys, then switches, then the keyboard as a whole. The
// result is a key index, FACE_KEYBOARD_LABEL or -1 for neither.
int32_t face_layout_item_key(const face_layout_t* layout, const face_px_rect_t& keyboard,
                             const face_layout_item_t* item) {
  const face_box_t text_box = face_layout_item_text_box(item);
  const double margin = item->kind == FACE_ITEM_TEXT ? 0.5 : 1.5;
  // Where the widened targets of two keys both hold the item, the lower index wins.
  for (int32_t k = 0; k < layout->key_count; k++)
    if (box_within(text_box, face_layout_key_target(layout, k), margin)) return k;
  const face_box_t box = face_layout_item_box(item);
  for (int32_t s = 0; s < layout->switch_count; s++) {
    if (box_within(box, layout->switch_box[s], 2) || box_within(box, layout->switch_area[s], 2)) return -1;
    for (int p = 0; p < FACE_SWITCH_POSITIONS; p++)
      if (layout->label_present[s][p] && box_within(box, layout->labels[s][p], 2)) return -1;
  }
  if (item->tag != FACE_TAG_NONE && item->tag != FACE_TAG_LEGEND) return -1;
  if (!box_within(box, keyboard, 1)) return -1;
  if (layout->key_count == 0) return -1;
  const double height = text_box.y1 - text_box.y0;
  // Only low items count as keyboard labels, measured against the first key: with a height of 100,
  // an item must be under 35 high.
  return height < 0.35 * face_layout_key_target(layout, 0).h ? FACE_KEYBOARD_LABEL : -1;
}

// A uniform text that has no key of its own takes the key of another item with the same anchor and
// the same conditions.
int32_t face_layout_item_key_grouped(const face_layout_t* layout, const face_px_rect_t& keyboard, uint64_t index) {
  const face_layout_item_t* item = &layout->items[index];
  const int32_t own = face_layout_item_key(layout, keyboard, item);
  if (own != -1 || item->kind != FACE_ITEM_TEXT || !item->text_uniform) return own;
  int32_t found = -1;
  for (uint64_t i = 0; i < layout->item_count; i++) {
    const face_layout_item_t* o = &layout->items[i];
    if (i == index || !o->text_uniform || o->uniform_ax != item->uniform_ax || o->uniform_ay != item->uniform_ay ||
        o->switch_cond != item->switch_cond || o->switch_pos != item->switch_pos || o->when_key != item->when_key ||
        (item->when_key && o->key_code != item->key_code))
      continue;
    const int32_t key = face_layout_item_key(layout, keyboard, o);
    // A real key ends the search at once, while a keyboard label is only kept as a fallback in
    // case a later item names a key.
    if (key >= 0 && key < FACE_KEYBOARD_LABEL) return key;
    if (key == FACE_KEYBOARD_LABEL) found = key;
  }
  return found;
}
