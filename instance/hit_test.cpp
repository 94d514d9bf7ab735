/*
 * Finds what lies under a point by testing it against the skin's rectangles. skin_button_at does
 * most of the work: a button that holds the point wins at once, and with the gap option on, the
 * nearest button on each of the four sides is kept so that a point between keys can go to one of
 * them. Paper and switch areas take precedence over that gap rule, but not over a button's own
 * rectangle. The combined queries build on these tests, and switch_hit can also move the switch it
 * finds.
 */
#include "instance/hit_test.h"

#include "instance/calc.h"
#include "instance/paper_area.h"
#include "render/frame/render_state.h"
#include "render/render_rect.h"
#include "skins/kml_skin.h"
#include "skins/slide_switch.h"

bool rect_contains(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t w, int32_t h) {
  // The far edges are summed in 64 bits, so a rectangle near the top of the int32_t range does not
  // wrap.
  return w > 0 && h > 0 && rx <= x && int64_t(x) < int64_t(rx) + w && ry <= y && int64_t(y) < int64_t(ry) + h;
}

int32_t rect_halve(render_rect_t* rect, int32_t count) {
  const int32_t w = rect->w, h = rect->h;
  // A 10 x 20 cell becomes 5 x 10 and moves down 5. A single digit also moves right 2 and gives 0;
  // three digits keep their x and give 3 x 10 - 5 = 25.
  rect->w = (w + 1) / 2;
  rect->h = (h + 1) / 2;
  rect->y += (h - rect->h) / 2;
  if (count < 2) {
    rect->x += (w - rect->w) / 2;
    return 0;
  }
  return count * w - rect->w;
}

int32_t skin_button_code(const kml_button_t* button) {
  // The flag decides, not the value, so a given keycode of 0 still counts.
  return button->keycode_given ? button->keycode : button->scancode;
}

namespace {

struct edges_t {
  int64_t left, top, right, bottom;  // right and bottom exclusive
};

edges_t edges_of(const kml_button_t* b) {
  return {b->offset.x, b->offset.y, int64_t(b->offset.x) + b->size.w, int64_t(b->offset.y) + b->size.h};
}

// The nearer of two neighbours across a gap: the third of the gap next to
// each belongs to it, the middle third to none.
const kml_button_t* gap_candidate(const kml_button_t* before, int64_t before_edge, const kml_button_t* after,
                                  int64_t after_edge, int64_t at, int64_t* measure) {
  // Both neighbours are needed: a point outside the outermost key is in no gap.
  if (!before || !after) return nullptr;
  // Distances are doubled so that a pixel's centre is a whole number. With edges 10 and 16, g is
  // 12: at 11, m1 is 3 and 9 <= 12 picks the left key; 12 and 13 belong to none; at 14, m2 is 3
  // and picks the right key.
  const int64_t g = 2 * (after_edge - before_edge);
  const int64_t m1 = 2 * (at - before_edge) + 1;
  if (3 * m1 <= g) {
    *measure = m1;
    return before;
  }
  const int64_t m2 = 2 * (after_edge - at) - 1;
  if (3 * m2 <= g) {
    *measure = m2;
    return after;
  }
  return nullptr;
}

}  // namespace

const kml_button_t* skin_button_at(calc_t* calc, int32_t x, int32_t y) {
  if (!calc || !calc->skin) return nullptr;
  const kml_skin_t* skin = calc->skin;
  const kml_picture_t& picture = calc->render.images.base;
  // Outside the base picture the gap rule is off, and a direct hit is the one way to find a
  // button.
  const bool gap = calc->gap_option && x >= 0 && y >= 0 && x < picture.width && y < picture.height;
  const kml_button_t *l = nullptr, *r = nullptr, *u = nullptr, *d = nullptr;
  edges_t le = {}, re = {}, ue = {}, de = {};
  for (int slot = 0; slot < skin->button_count && slot < KML_MAX_BUTTONS; slot++) {
    const kml_button_t* b = skin->buttons[slot];
    // Virtual buttons, the paper button and empty rectangles neither take the point nor act as
    // neighbours.
    if (!b || b->is_virtual || slot + 1 == skin->paper_button_key || b->size.w <= 0 || b->size.h <= 0) continue;
    if (rect_contains(x, y, b->offset.x, b->offset.y, b->size.w, b->size.h)) return b;
    if (!gap) continue;
    const edges_t e = edges_of(b);
    // Side neighbours must share the point's row, and upper and lower ones its column. Of several
    // on one side the closest edge is kept, and on a tie the earlier slot.
    if (e.top <= y && y < e.bottom) {
      if (x >= e.right && (!l || e.right > le.right)) l = b, le = e;
      if (x < e.left && (!r || e.left < re.left)) r = b, re = e;
    }
    if (e.left <= x && x < e.right) {
      if (y >= e.bottom && (!u || e.bottom > ue.bottom)) u = b, ue = e;
      if (y < e.top && (!d || e.top < de.top)) d = b, de = e;
    }
  }
  if (!gap) return nullptr;
  int64_t mh = 0, mv = 0;
  const kml_button_t* h = gap_candidate(l, le.right, r, re.left, x, &mh);
  const kml_button_t* v = gap_candidate(u, ue.bottom, d, de.top, y, &mv);
  if (!h && !v) return nullptr;
  // The display, the paper and the switch areas can lie between keys, and a point on them must not
  // press a neighbour.
  if (rect_contains(x, y, skin->display_offset.x, skin->display_offset.y, skin->display_size.w, skin->display_size.h))
    return nullptr;
  if (skin->paper.given && rect_contains(x, y, skin->paper.x, skin->paper.y, skin->paper.w, skin->paper.h))
    return nullptr;
  if (skin_area_hit(calc, x, y)) return nullptr;
  if (!v) return h;
  if (!h) return v;
  // Both directions claim the point. The measures are in the same doubled pixels, so the smaller
  // one is nearer; an exact tie gives no key.
  if (mh == mv) return nullptr;
  return mh < mv ? h : v;
}

bool skin_button_hit(calc_t* calc, int32_t x, int32_t y) {
  return calc && calc->skin && skin_button_at(calc, x, y) != nullptr;
}

int switch_rect_hit(calc_t* calc, int32_t x, int32_t y) {
  if (!calc || !calc->skin) return -1;
  for (int s = 0; s < KML_SWITCHES; s++) {
    const kml_switch_t* sw = calc->skin->switches[s];
    if (sw && rect_contains(x, y, sw->offset.x, sw->offset.y, sw->size.w, sw->size.h)) return s;
  }
  return -1;
}

int switch_hit(calc_t* calc, int32_t x, int32_t y, bool move) {
  if (!calc || !calc->skin) return 0;
  for (int s = 0; s < KML_SWITCHES; s++) {
    const kml_switch_t* sw = calc->skin->switches[s];
    if (!sw) continue;
    for (int p = 0; p < KML_SWITCH_POSITIONS; p++) {
      // A label counts if the position exists and its label was given.
      if (!sw->positions[p] || !sw->label_given[p] ||
          !rect_contains(x, y, sw->label_offset[p].x, sw->label_offset[p].y, sw->label_size[p].w,
                         sw->label_size[p].h))
        continue;
      // The label of the position the switch is in has nothing to move.
      uint8_t current = 0;
      if (calc->sim && sim_get_switch(calc->sim, s, &current) && current == p) return 1;
      // With `move` false the result is still 2, so callers can ask whether a click would act
      // without changing the switch.
      if (move && calc->sim) {
        sim_set_switch(calc->sim, s, uint8_t(p));
        calc->repaint = 1;
      }
      return 2;
    }
  }
  return 0;
}

bool skin_area_hit(calc_t* calc, int32_t x, int32_t y) {
  return paper_area_hit(calc, x, y) || switch_rect_hit(calc, x, y) >= 0 || switch_hit(calc, x, y, false) != 0;
}

bool skin_point_is_active(calc_t* calc, int32_t x, int32_t y) {
  if (!calc || !calc->skin) return false;
  if (paper_area_hit(calc, x, y)) return true;
  const int label = switch_hit(calc, x, y, false);
  // A label settles the answer before the switch rectangle and buttons are tried: the label of the
  // current position makes the point inactive even if one of them lies there too.
  if (label != 0) return label == 2;
  return switch_rect_hit(calc, x, y) >= 0 || skin_button_at(calc, x, y) != nullptr;
}

// Works from the skin alone, without a calculator: no gap rule, and the paper button's rectangle
// counts here, unlike in skin_button_at.
bool skin_point_in_control(const kml_skin_t* skin, int32_t x, int32_t y) {
  if (!skin) return false;
  for (int slot = 0; slot < skin->button_count && slot < KML_MAX_BUTTONS; slot++) {
    const kml_button_t* b = skin->buttons[slot];
    if (b && !b->is_virtual && rect_contains(x, y, b->offset.x, b->offset.y, b->size.w, b->size.h)) return true;
  }
  for (const kml_switch_t* sw : skin->switches) {
    if (!sw) continue;
    if (rect_contains(x, y, sw->offset.x, sw->offset.y, sw->size.w, sw->size.h)) return true;
    for (int p = 0; p < KML_SWITCH_POSITIONS; p++)
      if (sw->label_given[p] && rect_contains(x, y, sw->label_offset[p].x, sw->label_offset[p].y,
                                              sw->label_size[p].w, sw->label_size[p].h))
        return true;
  }
  return false;
}

int switch_at_point(calc_t* calc, int32_t x, int32_t y) {
  if (!calc || !calc->skin || !calc->sim) return -1;
  for (int s = 0; s < KML_SWITCHES; s++) {
    const kml_switch_t* sw = calc->skin->switches[s];
    int set, clear;
    // Unlike switch_rect_hit, an unbound switch under the point does not end the search; a later
    // one may still match. The two positions are not used.
    if (sw && rect_contains(x, y, sw->offset.x, sw->offset.y, sw->size.w, sw->size.h) &&
        switch_ext_flag_positions(calc->sim, s, &set, &clear))
      return s;
  }
  return -1;
}

bool skin_card_hit(const calc_t* calc, int32_t x, int32_t y) {
  if (!calc || !calc->skin || !calc->skin->card.given) return false;
  const kml_rect_t& r = calc->skin->card;
  return rect_contains(x, y, r.x, r.y, r.w, r.h);
}

bool skin_button_or_area_at(calc_t* calc, int32_t x, int32_t y) {
  return skin_button_at(calc, x, y) != nullptr || skin_area_hit(calc, x, y);
}
