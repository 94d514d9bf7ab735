// The overlay layout's two modes: legends over the face's own keys, and a
// board drawn over the keyboard whose buttons take the keys over.
#include "render/overlay/overlay_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "render/face/face_raster.h"
#include "render/overlay/overlay_items.h"

namespace {

// These two tags mark the plate. The position of the last such item divides it from what the face
// places over it.
bool is_frame_or_panel(const face_layout_item_t& it) { return it.tag == FACE_TAG_FRAME || it.tag == FACE_TAG_PANEL; }

// Inside out, so the first box passed to grow replaces it entirely, while box_valid rejects it if
// nothing was added.
face_box_t empty_box() { return {INFINITY, INFINITY, -INFINITY, -INFINITY}; }

void grow(face_box_t* b, const face_box_t& o) {
  *b = {std::min(b->x0, o.x0), std::min(b->y0, o.y0), std::max(b->x1, o.x1), std::max(b->y1, o.y1)};
}

// A box without width or height counts as invalid too.
bool box_valid(const face_box_t& b) { return b.x1 > b.x0 && b.y1 > b.y0; }

// The last frame or panel item, or -1.
int64_t last_frame_or_panel(const face_layout_t* L) {
  int64_t last = -1;
  for (uint64_t i = 0; i < L->item_count; i++)
    if (is_frame_or_panel(L->items[i])) last = int64_t(i);
  // Both modes give up on -1, since there is then no plate to place the overlay on.
  return last;
}

void recolor(face_layout_item_t* it, uint32_t color) {
  // Gradient and texture are cleared along with the fills, so one flat colour remains. A stroke is
  // recoloured just where there was one.
  it->fill = it->fill2 = color;
  it->gradient = 0;
  it->texture = face_texture_t{};
  if (it->stroke) it->stroke = color;
}

void recolor_frame_panel(const overlay_t* o, face_layout_item_t* it, bool panel_plate) {
  // board_mode passes false for panel_plate when it draws a plate rectangle of its own; the panel
  // then keeps its colour.
  if (it->tag == FACE_TAG_PANEL && o->plate && panel_plate) recolor(it, o->plate_color);
  if (it->tag == FACE_TAG_FRAME && o->edge) recolor(it, o->edge_color);
}

void use_keyboard_font(const overlay_t* o, const face_t* face, face_layout_item_t* it) {
  // Leaves an item alone that already has a font, so repeated calls are harmless. It also needs
  // the text pointer, which overlay texts get when the list is installed.
  if (it->kind != FACE_ITEM_TEXT || it->own_font || !it->text) return;
  bool ok = false;
  const font_ref_t font = keyboard_font_for_text(o, face, it->weight, it->text, &ok);
  it->own_font = font.data;
  it->own_font_size = font.length;
}

// The union of the wordmark items' boxes (texts by their ink).
bool wordmark_box(const face_t* face, const face_layout_t* L, face_box_t* out) {
  face_box_t b = empty_box();
  bool any = false;
  for (uint64_t i = 0; i < L->item_count; i++) {
    const face_layout_item_t* it = &L->items[i];
    if (it->tag != FACE_TAG_WORDMARK) continue;
    if (it->kind == FACE_ITEM_TEXT) {
      face_text_box_t t{};
      // Without a face, or with no ink to measure, a text does not count toward the box. If
      // nothing counts, out is left unwritten.
      if (!face || !face_measure_text(face, it, 1, &t) || !(t.x1 > t.x0)) continue;
      grow(&b, {t.x0, t.y0, t.x1, t.y1});
    } else {
      grow(&b, face_item_bounds(it));
    }
    any = true;
  }
  if (any) *out = b;
  return any;
}

// Two key-front items that agree in all of this are shown under the same conditions, so together
// they need one set of overlay texts.
bool key_front_same_conditions(const face_layout_item_t& a, const face_layout_item_t& b) {
  return a.key_code == b.key_code && a.when_key == b.when_key && a.key_state == b.key_state &&
         a.switch_cond == b.switch_cond && a.switch_pos == b.switch_pos;
}

// The overlay texts at the front of a hidden key-front item, in its place.
void front_texts(const overlay_t* o, const face_layout_t* L, const face_layout_item_t& front,
                 overlay_item_list_t* out) {
  const double S = L->overlay_scale > 0 ? L->overlay_scale : L->s;
  for (const overlay_item_t& item : o->items) {
    if (item.kind != OVERLAY_ITEM_TEXT || !item.a.front || item.a.key != uint32_t(front.key_code)) continue;
    // The y found here is dropped, as the height comes from the replaced item below. With no map,
    // a front text placed on the board or the wordmark is passed over.
    double x = 0, y = 0;
    if (!overlay_point_to_pixels(L, nullptr, item.a, &x, &y, nullptr)) continue;
    // Starting from a copy keeps the key and switch conditions, so the new text appears exactly
    // when the old one would have.
    face_layout_item_t t = front;
    t.tag = FACE_TAG_NONE;
    t.x = x;
    t.y = front.y + item.a.front_offset * S;
    t.text_size = item.text_size * S * item.xscale;
    t.text_yscale = item.xscale == 1 ? 0 : 1 / item.xscale;
    t.fill = item.fill;
    t.align = int32_t(item.align);
    t.weight = int32_t(item.weight);
    // The font of the replaced text may lack the new glyphs, so it is cleared and legend_mode lets
    // use_keyboard_font choose again.
    t.own_font = nullptr;
    t.own_font_size = 0;
    overlay_list_add(out, t, &item.text, nullptr);
  }
}

// Builds the whole new list while L still holds the face's items, because placing points, finding
// legends and measuring the wordmark all read them. Then it installs the list and fits the legends
// in the installed items. The overlay must outlive the call, as legends keeps pointers to its
// items.
bool legend_mode(const overlay_t* o, const face_t* face, face_layout_t* L) {
  const int64_t last = last_frame_or_panel(L);
  if (last < 0) return false;
  overlay_board_map_t map{};
  map.has_wordmark = wordmark_box(face, L, &map.wordmark);

  overlay_item_list_t ring_items;
  overlay_ring_result_t ring{};
  // The ring is laid out before the main loop, which must know the band's new edge when it reaches
  // the band.
  if (o->has_ring && face && !overlay_ring_layout(o, face, L, &map, &ring_items, &ring)) return false;

  overlay_item_list_t out;
  out.items.reserve(L->item_count + o->items.size() + ring_items.items.size());
  std::vector<overlay_legend_t> legends;  // the converted plate-side texts
  int64_t band_at = -1;
  for (uint64_t i = 0; i < L->item_count; i++) {
    face_layout_item_t it = L->items[i];
    if (overlay_hides_face_item(o, L, &it)) {
      if (it.tag != FACE_TAG_KEY_FRONT) continue;
      bool first = true;
      // Looks back for an earlier key-front item with the same conditions. A front made of several
      // items would otherwise get its texts once for each.
      for (uint64_t j = 0; j < i && first; j++)
        if (L->items[j].tag == FACE_TAG_KEY_FRONT && key_front_same_conditions(L->items[j], it)) first = false;
      if (first) front_texts(o, L, it, &out);
      continue;
    }
    recolor_frame_panel(o, &it, true);
    if (ring.band_found && int64_t(i) == ring.band_item) {
      // Hidden items are left out and new ones added, so the band's index in the new list differs
      // from ring.band_item.
      band_at = int64_t(out.items.size());
      if (it.kind == FACE_ITEM_PATH) {
        // The points are copied before they are changed; the face's own path stays as it was.
        std::vector<face_path_cmd_t> cmds(it.cmds, it.cmds + it.cmd_count);
        overlay_ring_band_apply(&it, cmds.data(), ring.old_left, ring.new_left);
        overlay_list_add(&out, it, nullptr, &cmds);
      } else {
        overlay_ring_band_apply(&it, nullptr, ring.old_left, ring.new_left);
        overlay_list_add(&out, it, nullptr, nullptr);
      }
    } else {
      overlay_list_add(&out, it, nullptr, nullptr);
    }
    // The overlay's plate items go in directly after the last frame or panel, ahead of whatever
    // the face places later.
    if (int64_t(i) != last) continue;
    for (const overlay_item_t& item : o->items) {
      if (item.layer_keys || item.a.front || overlay_item_hidden(o, L, item)) continue;
      overlay_legend_t g{};
      // The converted item will land at this index. The entry is kept just when the conversion
      // succeeds and the item is a text.
      g.item = out.items.size();
      g.source = &item;
      if (overlay_item_to_face_item(item, L, &map, &out) && item.kind == OVERLAY_ITEM_TEXT) legends.push_back(g);
    }
    // The ring's items pass from one list to the other, each looked up with its text and path.
    // Paths are moved, so ring_items is spent afterwards.
    for (size_t r = 0; r < ring_items.items.size(); r++) {
      const std::string* t = nullptr;
      for (const auto& [item, text_index] : ring_items.text_of)
        if (item == r) t = &ring_items.texts[text_index];
      std::vector<face_path_cmd_t>* p = nullptr;
      for (const auto& [item, path_index] : ring_items.path_of)
        if (item == r) p = &ring_items.paths[path_index];
      overlay_list_add(&out, ring_items.items[r], t, p);
    }
  }
  // Key-layer items come last, over the face's keys.
  for (const overlay_item_t& item : o->items)
    if (item.layer_keys && !item.a.front && !overlay_item_hidden(o, L, item)) overlay_item_to_face_item(item, L, &map, &out);
  if (!overlay_list_install(&out, L)) return false;
  L->overlay_applied = 1;
  // The texts the overlay brought take the keyboard font; the face's own
  // texts keep the face's fonts.
  for (const auto& [item, text] : out.text_of) use_keyboard_font(o, face, &L->items[item]);

  // Obstacles: the untagged shapes after the frame and panel.
  int64_t last_new = -1;
  // The index is looked up afresh, because the installed list has other positions than the old
  // one.
  for (uint64_t i = 0; i < L->item_count; i++)
    if (is_frame_or_panel(L->items[i])) last_new = int64_t(i);
  std::vector<face_box_t> obstacles;
  // A shape larger than a quarter of the layout is background rather than something to avoid. In a
  // 400 x 800 layout the limit is 80000, so a 300 x 300 shape is left out.
  const double quarter = double(L->width) * double(L->height) / 4;
  const face_layout_item_t* frame_path = nullptr;
  face_box_t frame_box = empty_box();
  bool has_frame_rect = false;
  for (uint64_t i = 0; i < L->item_count; i++) {
    const face_layout_item_t& it = L->items[i];
    // The first frame path serves as the outline, while frame rectangles are joined into one box
    // as a fallback.
    if (it.tag == FACE_TAG_FRAME && it.kind == FACE_ITEM_PATH && !frame_path) frame_path = &it;
    if (it.tag == FACE_TAG_FRAME && it.kind == FACE_ITEM_RECT) {
      grow(&frame_box, face_item_bounds(&it));
      has_frame_rect = true;
    }
    if (int64_t(i) <= last_new || it.kind == FACE_ITEM_TEXT) continue;
    if (it.tag != FACE_TAG_NONE && it.tag != FACE_TAG_DISPLAY_FRAME && it.tag != FACE_TAG_OVERLAY_UP) continue;
    const face_box_t b = face_item_bounds(&it);
    if ((b.x1 - b.x0) * (b.y1 - b.y0) > quarter) continue;
    obstacles.push_back(b);
  }
  if (strcmp(o->family, "41") == 0 && face)
    overlay_fit_legends_hp41(face, L, &legends, frame_path, has_frame_rect ? &frame_box : nullptr, obstacles);
  // This runs after the fitting, since it needs the texts' final places. band_found also implies a
  // face, because the ring is laid out just when there is one.
  if (ring.band_found && band_at >= 0) {
    double edge = ring.new_left;
    for (bool changed = true; changed;) {
      changed = false;
      for (const overlay_legend_t& g : legends) {
        face_text_box_t t{};
        if (!face_measure_text(face, &L->items[g.item], 1, &t)) continue;
        // Texts that share no height with the band, or start at or right of its old edge, do not
        // limit it.
        if (t.y1 <= ring.top || t.y0 >= ring.bottom || t.x0 >= ring.old_left) continue;
        // With new_left = 40, old_left = 80 and gap = 3, a text ending at 52 puts the edge at 55.
        // The cap keeps the band from starting further right than it originally did.
        const double e = std::min(t.x1 + ring.gap, ring.old_left);
        if (e > edge + 1e-9) {
          edge = e;
          changed = true;
        }
      }
    }
    // The band's points are the list's own copy (packed with the items).
    face_layout_item_t* band = &L->items[band_at];
    // The band already sits at new_left, so this second move starts there and not at old_left.
    if (edge != ring.new_left)
      overlay_ring_band_apply(band, const_cast<face_path_cmd_t*>(band->cmds), ring.new_left, edge);
  }
  return true;
}

// The content of a board in board units: every board point and button.
face_box_t board_content(const overlay_t* o) {
  face_box_t b = empty_box();
  auto add = [&](const overlay_point_t& p) {
    // Points on keys or the wordmark are in other units and must not stretch the box. Control
    // points do count, so a curve's box may be a little larger than the curve.
    if (p.board) grow(&b, {p.x, p.y, p.x, p.y});
  };
  for (const overlay_item_t& item : o->items) {
    add(item.a);
    add(item.b);
    for (const overlay_path_segment_t& s : item.segments)
      for (const overlay_point_t& p : s.p) add(p);
  }
  for (uint32_t i = 0; i < o->button_count; i++) {
    const overlay_button_t& btn = o->buttons[i];
    grow(&b, {btn.origin.x, btn.origin.y, btn.origin.x + btn.w, btn.origin.y + btn.h});
  }
  return b;
}

void center_board(const overlay_t* o, const face_box_t& area, overlay_board_map_t* m) {
  // The origin depends on the scale, so this must run again after each change of sx or sy.
  m->u = (area.x0 + area.x1 - o->board_w * m->sx) / 2;
  m->v = (area.y0 + area.y1 - o->board_h * m->sy) / 2;
}

// The content clears the panel paths at every sample height.
bool board_fits_panel(const face_layout_t* L, const face_box_t& content, const overlay_board_map_t& m) {
  bool any_panel = false;
  for (int32_t s = 0; s <= 24; s++) {
    // The first and last of the 25 samples sit just inside the content, at 0.001 and 0.999 of its
    // height, so an edge exactly on the panel's border does not decide the result. Sample 12 is
    // the middle.
    const double f = s == 0 ? 0.001 : s == 24 ? 0.999 : s / 24.0;
    const double y = m.v + (content.y0 + f * (content.y1 - content.y0)) * m.sy;
    const double left = m.u + content.x0 * m.sx, right = m.u + content.x1 * m.sx;
    double lo = INFINITY, hi = -INFINITY;
    bool crossed = false;
    for (uint64_t i = 0; i < L->item_count; i++) {
      const face_layout_item_t& it = L->items[i];
      if (it.tag != FACE_TAG_PANEL || it.kind != FACE_ITEM_PATH) continue;
      any_panel = true;
      double a = 0, b = 0;
      if (!face_path_span_at(&it, y, &a, &b)) continue;
      lo = std::min(lo, a);
      hi = std::max(hi, b);
      crossed = true;
    }
    // With no panel path there is no outline to respect, so the first sample settles it.
    if (!any_panel) return true;
    // The content may stick out by half a pixel. A height at which no panel path is crossed lies
    // outside the panel and fails.
    if (!crossed || left < lo - 0.5 || right > hi + 0.5) return false;
  }
  return true;
}

// The key a face item lies on: the nearest by distance to its target.
int32_t nearest_key(const face_layout_t* L, const face_box_t& box) {
  const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  int32_t best = -1;
  double best_d = INFINITY, best_c = INFINITY;
  for (int32_t k = 0; k < L->key_count; k++) {
    const face_px_rect_t r = face_layout_key_target(L, k);
    // The distance is 0 inside the target, so dx is positive just beyond its left or right side.
    const double dx = std::max({double(r.x) - cx, 0.0, cx - double(r.x + r.w)});
    const double dy = std::max({double(r.y) - cy, 0.0, cy - double(r.y + r.h)});
    const double d = std::hypot(dx, dy);
    const double c = std::hypot(r.x + r.w / 2.0 - cx, r.y + r.h / 2.0 - cy);
    // Several targets can be equally near, for instance when they overlap. The one whose centre is
    // nearest then wins, and with no keys the result is -1.
    if (d < best_d - 1e-9 || (std::fabs(d - best_d) <= 1e-9 && c < best_c)) {
      best = k;
      best_d = d;
      best_c = c;
    }
  }
  return best;
}

void move_down(face_layout_item_t* it, double d) {
  // A path is placed by its offset, which face_path_point adds to each point. Other kinds are
  // placed by y.
  if (it->kind == FACE_ITEM_PATH)
    it->path_dy += d;
  else
    it->y += d;
}

// Fills a new list from the old items and key boxes, installs it, and changes the keys last. That
// order matters: placing points and finding the nearest key read L->keys, and the items of other
// keys are read from L->items.
bool board_mode(const overlay_t* o, const face_t* face, face_layout_t* L) {
  const int64_t last = last_frame_or_panel(L);
  overlay_board_map_t m{};
  face_box_t area{}, frames{};
  if (overlay_board_place(o, L, &m, &area, &frames) == 0) return false;
  const double aw = area.x1 - area.x0, ah = area.y1 - area.y0;
  const double bw = o->board_w * m.sx, bh = o->board_h * m.sy;
  // The widest strip of the area that the board leaves free. In a 300 x 400 area the limit is 16:
  // a strip of 15 lets the panel take the plate colour, while one of 20 gives the board a
  // rectangle of its own.
  const double margin = std::max({m.u - area.x0, area.x1 - (m.u + bw), m.v - area.y0, area.y1 - (m.v + bh)});
  const bool plate_rect = o->plate && margin > 0.04 * std::max(aw, ah);

  struct px_button_t {
    face_px_rect_t box;
    int32_t depth;
  };
  std::vector<px_button_t> buttons(o->button_count);
  for (uint32_t b = 0; b < o->button_count; b++) {
    const overlay_button_t& btn = o->buttons[b];
    // Edges are rounded and the size taken from them, so neighbours meet exactly. Edges at 10.4
    // and 20.6 give 10 and 21, thus a width of 11. Rounding the width of 10.2 by itself would
    // leave a gap before a neighbour that starts at 21.
    const int32_t x = int32_t(std::lround(m.u + btn.origin.x * m.sx)), y = int32_t(std::lround(m.v + btn.origin.y * m.sy));
    const int32_t x1 = int32_t(std::lround(m.u + (btn.origin.x + btn.w) * m.sx));
    const int32_t y1 = int32_t(std::lround(m.v + (btn.origin.y + btn.h) * m.sy));
    buttons[b].box = {x, y, x1 - x, y1 - y};
    // How far a pressed button sinks: 2 pixels for a height of 40, and at least 1 so that the
    // press shows on small buttons.
    buttons[b].depth = std::max(int32_t(std::lround(0.05 * (y1 - y))), 1);
  }

  overlay_item_list_t out;
  for (uint64_t i = 0; i < L->item_count; i++) {
    face_layout_item_t it = L->items[i];
    if (overlay_hides_face_item(o, L, &it)) continue;
    recolor_frame_panel(o, &it, !plate_rect);
    overlay_list_add(&out, it, nullptr, nullptr);
  }
  // Frames and panels are added a second time, over the keys copied above, as the ground for the
  // board. The copies lose their tags, so they do not pass for the face's frame or panel.
  for (uint64_t i = 0; i < L->item_count; i++) {
    face_layout_item_t it = L->items[i];
    if (!is_frame_or_panel(it)) continue;
    recolor_frame_panel(o, &it, !plate_rect);
    it.tag = FACE_TAG_NONE;
    overlay_list_add(&out, it, nullptr, nullptr);
  }
  if (plate_rect) {
    face_layout_item_t r{};
    r.kind = FACE_ITEM_RECT;
    r.x = m.u, r.y = m.v, r.w = bw, r.h = bh;
    r.fill = o->plate_color;
    r.radius = 0.015 * bw;
    r.path_sx = r.path_sy = 1;
    overlay_list_add(&out, r, nullptr, nullptr);
  }
  // Item buttons count from 1 and 0 means none, hence the extra place. An item's button must not
  // exceed button_count.
  std::vector<int64_t> last_of_button(o->button_count + 1, -1);
  for (size_t i = 0; i < o->items.size(); i++) last_of_button[o->items[i].button] = int64_t(i);
  auto press_shade = [&](uint32_t b) {
    const px_button_t& p = buttons[b];
    face_layout_item_t r{};
    r.kind = FACE_ITEM_RECT;
    // The shade is lowered by the button's depth, to cover the button where its pressed items are
    // drawn.
    r.x = p.box.x, r.y = p.box.y + p.depth, r.w = p.box.w, r.h = p.box.h;
    r.fill = 0x30000000u;
    r.radius = o->buttons[b].radius * std::sqrt(m.sx * m.sy);
    // These three fields tie the shade to its key in the pressed state; the copies made below use
    // the same fields with 0 for released.
    r.when_key = 1;
    r.key_code = int32_t(o->buttons[b].key);
    r.key_state = 1;
    r.path_sx = r.path_sy = 1;
    overlay_list_add(&out, r, nullptr, nullptr);
  };
  for (size_t i = 0; i < o->items.size(); i++) {
    const overlay_item_t& item = o->items[i];
    if (item.layer_keys || item.a.front) continue;
    if (item.button == 0) {
      overlay_item_to_face_item(item, L, &m, &out);
      continue;
    }
    // From here on b counts from 0, as buttons and o->buttons do.
    const uint32_t b = item.button - 1;
    const size_t before = out.items.size();
    if (overlay_item_to_face_item(item, L, &m, &out)) {
      face_layout_item_t& up = out.items[before];
      up.when_key = 1;
      up.key_code = int32_t(o->buttons[b].key);
      up.key_state = 0;
      // The pressed twin is a separate value, taken before the next append, which may move
      // out.items and leave the reference up dangling.
      face_layout_item_t down = up;
      down.key_state = 1;
      down.fill = color_darken(down.fill);
      down.stroke = color_darken(down.stroke);
      move_down(&down, buttons[b].depth);
      const std::string* text = nullptr;
      for (const auto& [at, t] : out.text_of)
        if (at == before) text = &out.texts[t];
      // The twin needs its own points and text entry, because overlay_list_install finds them by
      // item index. The path is copied, as overlay_list_add moves what it gets.
      std::vector<face_path_cmd_t> path;
      bool has_path = false;
      for (const auto& [at, p] : out.path_of)
        if (at == before) path = out.paths[p], has_path = true;
      const std::string text_copy = text ? *text : std::string();
      overlay_list_add(&out, down, text ? &text_copy : nullptr, has_path ? &path : nullptr);
    }
    if (last_of_button[item.button] == int64_t(i)) press_shade(b);
  }
  // Buttons that no item belongs to have not been reached by the loop above.
  for (uint32_t b = 0; b < o->button_count; b++)
    if (last_of_button[b + 1] < 0) press_shade(b);
  // Keys whose codes the overlay's family does not know stay in use, so the face items lying on
  // them are added again over the board. The scan reads the face's original items and so must come
  // before the install.
  for (uint64_t i = uint64_t(last + 1); i < L->item_count; i++) {
    const face_layout_item_t& it = L->items[i];
    const face_box_t box = face_item_bounds(&it);
    const int32_t k = nearest_key(L, box);
    if (k < 0 || overlay_key_code_valid(o->family, uint32_t(L->key_codes[k]))) continue;
    const face_px_rect_t& kr = L->keys[k];
    if (!rect_center_inside(kr, frames)) continue;
    // Being nearest is not enough; the item must also lie close to the key. For a height of 20 it
    // may reach 6 pixels beyond the sides and bottom and 12 above, which leaves room for a legend
    // over the key.
    if (box.x0 < kr.x - 0.3 * kr.h || box.x1 > kr.x + kr.w + 0.3 * kr.h || box.y0 < kr.y - 0.6 * kr.h ||
        box.y1 > kr.y + kr.h + 0.3 * kr.h)
      continue;
    overlay_list_add(&out, it, nullptr, nullptr);
  }
  // Handles the texts that came from the face. The overlay's own texts have no text pointer until
  // the install, so they take their turn after it.
  for (size_t i = 0; i < out.items.size(); i++) use_keyboard_font(o, face, &out.items[i]);
  if (!overlay_list_install(&out, L)) return false;
  for (const auto& [item, text] : out.text_of) use_keyboard_font(o, face, &L->items[item]);
  L->overlay_applied = 1;

  for (int32_t k = 0; k < L->key_count; k++) {
    bool taken = false;
    for (uint32_t b = 0; b < o->button_count && !taken; b++) {
      if (int32_t(o->buttons[b].key) != L->key_codes[k]) continue;
      // The button's box replaces the key's place on the face. If two buttons name one key, the
      // first takes it.
      L->keys[k] = buttons[b].box;
      L->key_covers[k] = buttons[b].box;
      // The cover reaches lower than the button, by its depth and one pixel, so it takes in the
      // pressed drawing.
      L->key_covers[k].h += buttons[b].depth + 1;
      L->key_taken[k] = 1;
      taken = true;
    }
    if (taken) continue;
    // A known key inside the frame that no button took lies under the board, so it gets an empty
    // box. Keys outside the frame, and those with codes unknown to the family, keep theirs.
    if (rect_center_inside(L->keys[k], frames) && overlay_key_code_valid(o->family, uint32_t(L->key_codes[k]))) {
      L->keys[k] = {L->keys[k].x, L->keys[k].y, 0, 0};
      L->key_covers[k] = {L->key_covers[k].x, L->key_covers[k].y, 0, 0};
    }
  }
  return true;
}

}  // namespace

int32_t overlay_board_place(const overlay_t* o, const face_layout_t* L, overlay_board_map_t* map, face_box_t* area_out,
                            face_box_t* frames_out) {
  // Gives the number of scales tried, at least 1, or 0 when there is no board or no area to put it
  // in. map and the optional outputs are written just in the first case.
  face_box_t panels = empty_box(), frames = empty_box();
  if (last_frame_or_panel(L) < 0 || !o->board) return 0;
  for (uint64_t i = 0; i < L->item_count; i++) {
    const face_layout_item_t& it = L->items[i];
    if (it.tag == FACE_TAG_PANEL) grow(&panels, face_item_bounds(&it));
    if (is_frame_or_panel(it)) grow(&frames, face_item_bounds(&it));
  }
  // The panels are the preferred area. Frames serve when there is no panel with a real extent.
  const face_box_t area = box_valid(panels) ? panels : frames;
  if (!box_valid(area)) return 0;
  const double aw = area.x1 - area.x0, ah = area.y1 - area.y0;
  overlay_board_map_t m{};
  m.has_board = true;
  // Fills the area but lets neither scale exceed 1.15 times the other. A 100 x 100 board in a 200
  // x 400 area gets sx = 2 and sy = 2.3; in a 400 x 200 area it gets 2.3 and 2.
  m.sx = std::min(aw / o->board_w, 1.15 * ah / o->board_h);
  m.sy = std::min(ah / o->board_h, 1.15 * m.sx);
  center_board(o, area, &m);
  const face_box_t content = board_content(o);
  int32_t tries = 0;
  // Shrinks by half a percent at a time about the centre until the content clears the panel's
  // outline. After 200 failed tries the scale is about 0.37 of the first, and that map is used as
  // it stands.
  while (tries < 200) {
    tries++;
    if (board_fits_panel(L, content, m)) break;
    m.sx *= 0.995;
    m.sy *= 0.995;
    center_board(o, area, &m);
  }
  *map = m;
  if (area_out) *area_out = area;
  if (frames_out) *frames_out = frames;
  return tries;
}

uint32_t overlay_resolve_face_color(const overlay_t* o, const face_t* face, const face_layout_t* L, uint32_t color,
                                    uint32_t reference) {
  // References count from 1, and 0 means the colour stands as given. A number past the end is
  // treated the same way.
  if (reference == 0 || reference > o->color_count) return color;
  const char* name = o->colors[reference - 1].face_color;
  uint32_t named = 0;
  // The face's own colour of that name comes first. For the names frame and panel, the first such
  // item with a fill or stroke follows, and the value stored in the overlay comes last.
  if (face && face_color_named(face, name, &named)) return named;
  const int32_t tag = strcmp(name, "frame") == 0 ? FACE_TAG_FRAME : strcmp(name, "panel") == 0 ? FACE_TAG_PANEL : -1;
  if (tag >= 0)
    for (uint64_t i = 0; i < L->item_count; i++) {
      const face_layout_item_t& it = L->items[i];
      if (it.tag != tag) continue;
      if (it.fill) return it.fill;
      if (it.stroke) return it.stroke;
    }
  return o->colors[reference - 1].value;
}

bool overlay_layout_items(const overlay_t* o, const face_t* face, face_layout_t* L) {
  if (!o || !L) return false;
  // The lists are built from vectors and strings, whose growth can throw. Catching it here turns
  // lack of memory into false for both modes.
  try {
    if (o->board) return board_mode(o, face, L);
    return legend_mode(o, face, L);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool overlay_layout(const overlay_t* o, const face_t* face, face_layout_t* L) {
  if (!o || !L) return false;
  // Without keys there is nothing to lay out for this family, which counts as success and leaves L
  // unchanged.
  if (strcmp(o->family, "hp75") == 0 && L->key_count == 0) return true;
  if (!o->names_face_color) return overlay_layout_items(o, face, L);
  // Colours are resolved in a copy so that the caller's overlay keeps its references and can be
  // laid out again on another face.
  overlay_t* copy = overlay_copy(o);
  if (!copy) return false;
  for (overlay_item_t& item : copy->items) {
    // All colours are looked up before the layout runs, because it recolours the very frame and
    // panel items they may be taken from.
    item.fill = overlay_resolve_face_color(o, face, L, item.fill, item.fill_face_ref);
    item.stroke = overlay_resolve_face_color(o, face, L, item.stroke, item.stroke_face_ref);
  }
  copy->plate_color = overlay_resolve_face_color(o, face, L, o->plate_color, o->plate_face_ref);
  copy->edge_color = overlay_resolve_face_color(o, face, L, o->edge_color, o->edge_face_ref);
  copy->ring_color = overlay_resolve_face_color(o, face, L, o->ring_color, o->ring_face_ref);
  const bool ok = overlay_layout_items(copy, face, L);
  // The copy can go now: the install put the overlay's texts and points into the layout's own
  // block.
  overlay_free(copy);
  return ok;
}
