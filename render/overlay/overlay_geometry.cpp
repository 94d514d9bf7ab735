// What the overlay layout asks of laid-out items: their boxes and path
// spans, the key a legend labels, which face items and overlay items stay
// hidden, and the fonts that draw overlay texts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/fonts/builtin_fonts.h"
#include "render/face/face_raster.h"
#include "render/overlay/overlay_layout.h"
#include "render/text/text_measure.h"

namespace {

// Gives the position in key_codes and keys, or -1 for a code the layout lacks. The first match
// wins.
int32_t key_index(const face_layout_t* L, int32_t code) {
  for (int32_t k = 0; k < L->key_count; k++)
    if (L->key_codes[k] == code) return k;
  return -1;
}

}  // namespace

face_box_t face_item_bounds(const face_layout_item_t* item) {
  face_box_t b = face_layout_item_box(item);
  if (item->kind == FACE_ITEM_LINE) {
    // A line's stroke reaches half its width to each side, so a level line of width 4 gets a box 4
    // high instead of an empty one.
    const double h = item->width / 2;
    b = {b.x0 - h, b.y0 - h, b.x1 + h, b.y1 + h};
  }
  return b;
}

// Scales first and then offsets, so path_dx and path_dy are in pixels. It reads the command's end
// point, not its control points, and n must be below cmd_count.
void face_path_point(const face_layout_item_t* item, int32_t n, double* x, double* y) {
  const face_path_cmd_t& c = item->cmds[n];
  *x = c.x * item->path_sx + item->path_dx;
  *y = c.y * item->path_sy + item->path_dy;
}

// Treats the end points as a closed polygon, with curves replaced by their chords, and gives the
// outermost crossings at height y. Fewer than three commands enclose nothing. On false, x0 and x1
// are left unwritten.
bool face_path_span_at(const face_layout_item_t* item, double y, double* x0, double* x1) {
  if (item->kind != FACE_ITEM_PATH || item->cmd_count <= 2) return false;
  bool found = false;
  double lo = INFINITY, hi = -INFINITY;
  for (int32_t i = 0; i < item->cmd_count; i++) {
    double ax, ay, bx, by;
    face_path_point(item, i, &ax, &ay);
    // The remainder joins the last point to the first.
    face_path_point(item, (i + 1) % item->cmd_count, &bx, &by);
    if ((ay <= y && by >= y) || (by <= y && ay >= y)) {
      // The edge from (0, 0) to (10, 20) crosses y = 5 at x = 2.5. A level edge would divide by
      // zero, so both of its ends count instead.
      const double x = ay == by ? std::min(ax, bx) : ax + (y - ay) * (bx - ax) / (by - ay);
      const double xr = ay == by ? std::max(ax, bx) : x;
      lo = std::min(lo, x);
      hi = std::max(hi, xr);
      found = true;
    }
  }
  if (!found) return false;
  *x0 = lo;
  *x1 = hi;
  return true;
}

// A face legend stores no key, so it is matched by position: of the keys whose width holds its x
// and whose top is below its y, the one with the highest top wins. For y = 90 and tops at 100 and
// 150, that is the key at 100. The result 0 means no key.
int32_t face_legend_key(const face_layout_t* L, const face_layout_item_t* item) {
  if (item->tag != FACE_TAG_LEGEND || item->kind != FACE_ITEM_TEXT) return 0;
  int32_t best = -1;
  for (int32_t k = 0; k < L->key_count; k++) {
    const face_px_rect_t& r = L->keys[k];
    if (item->x < r.x || item->x > r.x + r.w || r.y <= item->y) continue;
    if (best < 0 || r.y < L->keys[best].y) best = k;
  }
  return best < 0 ? 0 : L->key_codes[best];
}

bool face_has_key_legend(const face_layout_t* L, int32_t key) {
  for (uint64_t i = 0; i < L->item_count; i++)
    if (L->items[i].tag == FACE_TAG_KEY_LEGEND && L->items[i].key_code == key) return true;
  return false;
}

bool overlay_key_relabelled(const overlay_t* o, uint32_t key) { return overlay_key_listed(o->relabel, key); }

bool overlay_hides_face_item(const overlay_t* o, const face_layout_t* L, const face_layout_item_t* item) {
  switch (item->tag) {
    case FACE_TAG_LEGEND:
      // With keep_legends off all face legends go; with it on, those whose key the unlabel list
      // names.
      return !o->keep_legends || overlay_key_listed(o->unlabel, uint32_t(face_legend_key(L, item)));
    case FACE_TAG_KEY_LEGEND: return overlay_key_listed(o->relabel, uint32_t(item->key_code));
    // A ring name also hides the wordmark. The items stay in the layout until the new list is
    // installed, so their box can still place the ring and other overlay points.
    case FACE_TAG_WORDMARK: return !o->keep_legends || o->unlabel_wordmark || o->has_ring;
    case FACE_TAG_KEY_FRONT: return overlay_key_listed(o->relabel_front, uint32_t(item->key_code));
    // Frames and panels land here and are kept. legend_mode depends on that, as it inserts the
    // overlay's items when it passes the last of them.
    default: return false;
  }
}

bool overlay_item_hidden(const overlay_t* o, const face_layout_t* L, const overlay_item_t& item) {
  // r means the overlay relabels the key; l means that, in addition, the face has a legend on that
  // key. A fallback item shows when r holds without l, a replaced item when both hold, and a
  // key-layer item away from the front hides when r holds without l.
  const bool r = overlay_key_relabelled(o, item.a.key);
  const bool l = r && face_has_key_legend(L, int32_t(item.a.key));
  if (item.layer_fallback) return !(r && !l);
  if (item.layer_replaced) return !(r && l);
  if (item.layer_keys && !item.a.front) return r && !l;
  return false;
}

uint32_t color_darken(uint32_t c) {
  // Each colour channel is rounded on its own and the top byte stays: 0xFFC86400 becomes
  // 0xFFB05800.
  auto part = [&](int shift) { return uint32_t(std::lround(double((c >> shift) & 0xFF) * 0.88)) << shift; };
  return (c & 0xFF000000u) | part(16) | part(8) | part(0);
}

bool rect_center_inside(const face_px_rect_t& r, const face_box_t& box) {
  // Keys that board_mode has emptied have width 0 and count as outside.
  if (r.w <= 0) return false;
  const double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0;
  return cx >= box.x0 && cx <= box.x1 && cy >= box.y0 && cy <= box.y1;
}

font_ref_t keyboard_font_for_text(const overlay_t* o, const face_t* face, int32_t weight, const char* text, bool* ok) {
  *ok = true;
  if (!text) return {};
  // An empty font with ok true means the face's own font will do. An empty font with ok false
  // means no font at hand has all the glyphs.
  if (face && font_has_glyphs(face_font_slot(face, weight), text)) return {};
  if (o && strcmp(o->family, "41") == 0) {
    const builtin_font_t heros = weight == OVERLAY_BOLD     ? builtin_font_heros_bold
                                 : weight == OVERLAY_MEDIUM ? builtin_font_heros_medium
                                                            : builtin_font_heros_regular;
    const font_ref_t font = builtin_font_bytes(heros);
    if (font_has_glyphs(font, text)) return font;
  }
  *ok = false;
  return {};
}

bool overlay_fonts_check(const overlay_t* o, const face_t* face, char* msg, size_t msg_size) {
  bool ok = true;
  for (const overlay_item_t& item : o->items) {
    if (item.kind != OVERLAY_ITEM_TEXT) continue;
    // The same choice that the layout makes through use_keyboard_font, so a text refused here is
    // one the layout could find no full font for. The first failure fills msg and ends the check.
    keyboard_font_for_text(o, face, int32_t(item.weight), item.text.c_str(), &ok);
    if (!ok) {
      snprintf(msg, msg_size, "the legend \"%s\" has a character the keyboard font lacks", item.text.c_str());
      return false;
    }
  }
  if (o->has_ring) {
    keyboard_font_for_text(o, face, int32_t(o->ring_weight), o->ring_text.c_str(), &ok);
    if (!ok) {
      snprintf(msg, msg_size, "the ring name \"%s\" has a character the keyboard font lacks", o->ring_text.c_str());
      return false;
    }
  }
  return true;
}

bool overlay_point_to_pixels(const face_layout_t* L, const overlay_board_map_t* map, const overlay_point_t& p,
                             double* x, double* y, int32_t* baseline) {
  // The baseline is cleared first, because only a point tied to a face legend brings one of its
  // own.
  if (baseline) *baseline = 0;
  // A point flagged for the board is placed there even if it also names a key; the wordmark comes
  // next and the key last. A board point is scaled from the origin (u, v), while a wordmark point
  // is a fraction of its box.
  if (p.board) {
    if (!map || !map->has_board) return false;
    *x = map->u + p.x * map->sx;
    *y = map->v + p.y * map->sy;
    return true;
  }
  if (p.wordmark) {
    if (!map || !map->has_wordmark) return false;
    *x = map->wordmark.x0 + p.x * (map->wordmark.x1 - map->wordmark.x0);
    *y = map->wordmark.y0 + p.y * (map->wordmark.y1 - map->wordmark.y0);
    return true;
  }
  const int32_t k = key_index(L, int32_t(p.key));
  if (k < 0) return false;
  const face_px_rect_t& r = L->keys[k];
  *x = r.x + p.x * r.w;
  // The height comes from the face's legend for this key, so the overlay text lines up with it.
  // This needs the face's items still in L, and it fails when the key has no legend.
  if (p.legend) {
    for (uint64_t i = 0; i < L->item_count; i++) {
      const face_layout_item_t* it = &L->items[i];
      if (it->tag == FACE_TAG_LEGEND && face_legend_key(L, it) == int32_t(p.key)) {
        *y = it->y;
        if (baseline) *baseline = it->baseline;
        return true;
      }
    }
    return false;
  }
  // For a 20 x 40 key at y = 100 the unit is 17: p.y = 0.5 gives 108.5, while p.y = 1.2 is
  // measured from the bottom edge and gives 143.4. Texts below a tall key thus stay as close as
  // below an ordinary one.
  if (r.h > 1.5 * r.w) {
    const double unit = 0.85 * r.w;
    *y = p.y > 1 ? r.y + r.h + (p.y - 1) * unit : r.y + p.y * unit;
  } else {
    *y = r.y + p.y * r.h;
  }
  return true;
}
