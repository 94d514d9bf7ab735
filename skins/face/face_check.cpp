/*
 * Validates a parsed face once its last line is read, stopping at the first broken rule with a
 * message left through the parse context. face_check_whole tests the record in a fixed order: the
 * required parts, bounds inside the face, the compact rectangle, the printhead, the switch labels
 * and the digit row. On the way it files each switch label under its switch and position, where
 * the layout later looks for it. face_check_key_artwork is a separate pass over the when-key
 * items, as it measures texts through the installed font services. Both passes work in design
 * units, before any scaling.
 */
#include "skins/face/face_check.h"

#include <cmath>

namespace {

bool inside(const face_t* f, double x, double y, double w, double h) {
  return x >= 0 && y >= 0 && x + w <= f->width && y + h <= f->height;
}

bool overlaps(const face_rect_t& a, const face_rect_t& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

face_rect_t key_rect(const face_t* f, int k) { return {f->key_x[k], f->key_y[k], f->key_w[k], f->key_h[k]}; }

// Each object is tested where its compact group moves it; the paper, its button, the switch areas
// and the switch labels go through group 0.
bool check_compact(face_parse_t* ctx, face_t* f) {
  bool any = f->group_count > 0 || f->collapse_x.line != 0 || f->collapse_y.line != 0;
  if (!f->compact_present) {
    if (any) return face_fail(ctx, "compact directives require compact X Y W H");
    return true;
  }
  const face_collapse_t* collapses[2] = {&f->collapse_x, &f->collapse_y};
  for (int axis = 0; axis < 2; axis++) {
    const face_collapse_t* c = collapses[axis];
    if (c->line == 0) continue;
    double crop_start = axis == 0 ? f->compact.x : f->compact.y;
    double crop_size = axis == 0 ? f->compact.w : f->compact.h;
    // The negated form also refuses NaN. In a crop from 0 with size 400, a collapse at 100 of
    // length 300 leaves 100 and passes; length 350 would run past the crop's end.
    if (!(crop_start <= c->start && c->start + c->length <= crop_start + crop_size && crop_size - c->length >= 64)) {
      ctx->line = c->line;
      return face_fail(ctx, "compact-collapse must lie inside the crop and leave at least %d pixels", 64);
    }
  }
  if (!face_compact_check(ctx, f, f->display_group, "the display", f->display.x, f->display.y, f->display.w,
                          f->display.h, true))
    return false;
  for (int k = 0; k < f->key_count; k++) {
    if (!face_compact_check(ctx, f, f->key_group[k], "a key", f->key_x[k], f->key_y[k], f->key_w[k], f->key_h[k], true))
      return false;
    const face_rect_t& c = f->key_cover[k];
    if (c.w != 0 && !face_compact_check(ctx, f, f->key_group[k], "a key cover", c.x, c.y, c.w, c.h, true)) return false;
  }
  for (int a = 0; a < f->ann_count; a++) {
    int group = f->ann_group[a];
    // A digit face places its annunciators from the digit row, which moves with the display's
    // group, so a group of their own would have no effect. Dot matrix annunciators are laid out by
    // their own group.
    if (f->digit_count > 0) {
      if (group != 0) return face_fail(ctx, "digit-display annunciators follow the display's compact group");
      group = f->display_group;
    }
    if (!face_compact_check(ctx, f, group, "an annunciator", f->ann_x[a], f->ann_y[a], f->ann_w[a], f->ann_h[a], true))
      return false;
  }
  if (f->mag_bottom != 0 &&
      !face_compact_check(ctx, f, f->display_group, "the magnified display", f->mag_left, f->mag_top,
                          f->mag_right - f->mag_left, f->mag_bottom - f->mag_top, true))
    return false;
  if (f->paper_present &&
      !face_compact_check(ctx, f, 0, "the paper", f->paper.x, f->paper.y, f->paper.w, f->paper.h, true))
    return false;
  if (f->paperbutton_present && !face_compact_check(ctx, f, 0, "the paper button", f->paperbutton.x, f->paperbutton.y,
                                                    f->paperbutton.w, f->paperbutton.h, true))
    return false;
  for (int s = 0; s < f->switch_count; s++) {
    const face_rect_t& a = f->switch_area[s];
    if (!face_compact_check(ctx, f, 0, "a switch area", a.x, a.y, a.w, a.h, true)) return false;
  }
  for (int l = 0; l < f->label_count; l++) {
    const face_rect_t& r = f->label_rect[l];
    if (!face_compact_check(ctx, f, 0, "a switch label", r.x, r.y, r.w, r.h, true)) return false;
  }
  return true;
}

// The head slides right by travel: its cover must stay inside the face all the way, its anchor
// over the paper, and the ink line below the paper but within the cover. With paper from 20 to 320
// and the anchor at 30, travel may be at most 290.
bool check_printhead(face_parse_t* ctx, face_t* f) {
  if (!f->printhead_present) return true;
  const face_rect_t& c = f->printhead_cover;
  const face_rect_t& p = f->paper;
  double ax = f->printhead_ax, ay = f->printhead_ay, travel = f->printhead_travel, ink = f->printhead_ink_bottom;
  // Compact groups are refused beside a printhead because layout_items drops hidden items, and the
  // head's item indexes would then no longer match the laid-out ones.
  bool ok = !f->printhead_open && f->paper_present &&
            !(f->compact_present && (f->group_count > 0 || f->collapse_x.line != 0 || f->collapse_y.line != 0)) &&
            c.w >= 2 && c.h >= 2 && c.x >= 0 && c.y >= 0 && c.x + c.w + travel <= f->width &&
            c.y + c.h <= f->height && c.x <= ax && ax <= c.x + c.w && c.y <= ay && ay <= c.y + c.h && p.x <= ax &&
            ax + travel <= p.x + p.w && p.y + p.h < ink && ink <= c.y + c.h;
  if (!ok) return face_fail(ctx, "printhead requires a closed group, a cover inside the face, and paper above the ink");
  for (uint64_t i = f->printhead_first; i < f->printhead_end; i++) {
    const face_item_t* it = &f->items[i];
    bool shape = it->kind == FACE_ITEM_RECT || it->kind == FACE_ITEM_ELLIPSE;
    // One unit of the cover stays free on each side, so a cover from 10 to 50 takes shapes between
    // 11 and 49.
    bool fits = it->x >= c.x + 1 && it->y >= c.y + 1 && it->x + it->w <= c.x + c.w - 1 &&
                it->y + it->h <= c.y + c.h - 1;
    // The anchor is compared exactly: the layout scales the cover uniformly about this point, and
    // shapes scaled about the same point keep their place in it when the face is stretched.
    if (!shape || it->switch_cond != 0 || it->when_key || it->uniform || !it->anchor.set || it->anchor.ax != ax ||
        it->anchor.ay != ay || !fits)
      return face_fail(ctx, "printhead needs static shapes within the cover that share its stretch-anchor");
  }
  return true;
}

// Besides checking, copies each label into the slot of its switch and position, which
// layout_switches reads. The slots are not cleared first, so a second run on the same face reports
// its labels as duplicates.
bool check_switch_labels(face_parse_t* ctx, face_t* f) {
  for (int l = 0; l < f->label_count; l++) {
    int n = f->label_switch[l], p = f->label_position[l];
    int s = face_switch_index(f, n);
    if (s < 0) return face_fail(ctx, "switchlabel %d %d: no such switch", n, p);
    if (p >= f->switch_positions[s]) return face_fail(ctx, "switchlabel %d %d: no such position", n, p);
    if (f->slot_label_present[s][p]) return face_fail(ctx, "switchlabel %d %d: duplicate", n, p);
    f->slot_label_present[s][p] = 1;
    f->slot_label[s][p] = f->label_rect[l];
    f->slot_label_anchor[s][p] = f->label_anchor[l];
    const face_rect_t& r = f->label_rect[l];
    if (overlaps(r, f->switch_box[s])) return face_fail(ctx, "switchlabel overlaps the switch");
    for (int k = 0; k < f->key_count; k++)
      if (overlaps(r, key_rect(f, k))) return face_fail(ctx, "switchlabel overlaps a key");
    for (int o = 0; o < f->switch_count; o++)
      if (o != s && overlaps(r, f->switch_box[o])) return face_fail(ctx, "switchlabel overlaps another switch");
  }
  for (int a = 0; a < f->label_count; a++)
    for (int b = a + 1; b < f->label_count; b++)
      if (overlaps(f->label_rect[a], f->label_rect[b])) return face_fail(ctx, "switch labels overlap");
  return true;
}

// The box a when-key item spans, in design units.
face_rect_t artwork_box(const face_t* f, const face_item_t* it) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (it->kind == FACE_ITEM_TEXT) {
    const face_font_services_t* fonts = face_font_services();
    double advance = fonts != nullptr && fonts->text_advance != nullptr
                         ? fonts->text_advance(f, it->text, it->text_size)
                         : 0;
    // The share of the width that lies left of x: a centred text 40 wide at x = 100 spans 80 to
    // 120.
    double a = it->align == 0 ? 0 : it->align == 1 ? 0.5 : 1;
    x0 = it->x - a * advance;
    x1 = x0 + advance;
    y0 = it->y - it->text_size * it->text_yscale;
    y1 = it->y + it->text_size * it->text_yscale;
  } else if (it->kind == FACE_ITEM_PATH) {
    // The first point sets the box, otherwise the origin would always be part of it. A path
    // without commands gives an empty box at 0, 0.
    bool first = true;
    auto take = [&](double x, double y) {
      if (first) x0 = x1 = x, y0 = y1 = y, first = false;
      x0 = fmin(x0, x), x1 = fmax(x1, x), y0 = fmin(y0, y), y1 = fmax(y1, y);
    };
    for (int c = 0; c < it->cmd_count; c++) {
      const face_path_cmd_t& cmd = it->cmds[c];
      take(cmd.x, cmd.y);
      // Control points count too: a Bezier curve stays within the hull of its points, so the box
      // holds the curve, though it may be larger. The comparison relies on quad and cubic having
      // the highest kind values.
      if (cmd.kind >= FACE_PATH_QUAD) take(cmd.c1x, cmd.c1y);
      if (cmd.kind == FACE_PATH_CUBIC) take(cmd.c2x, cmd.c2y);
    }
  } else {
    x0 = fmin(it->x, it->x + it->w), x1 = fmax(it->x, it->x + it->w);
    y0 = fmin(it->y, it->y + it->h), y1 = fmax(it->y, it->y + it->h);
    if (it->kind == FACE_ITEM_LINE) x0 -= it->width / 2, y0 -= it->width / 2, x1 += it->width / 2, y1 += it->width / 2;
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Moves the rectangle by its group's offset and tests it in coordinates from before the collapse
// is cut out. ctx->line may stay on the group's action line even on success, so a caller that goes
// on must restore it. Without must_fit just the containment test is skipped.
bool face_compact_check(face_parse_t* ctx, const face_t* f, int group, const char* what, double x, double y, double w,
                        double h, bool must_fit) {
  const face_compact_group_t& g = f->groups[group];
  if (g.action_line != 0) ctx->line = g.action_line;
  if (g.hide) return face_fail(ctx, "compact-hide cannot hide %s", what);
  x += g.dx;
  y += g.dy;
  const face_rect_t& c = f->compact;
  if (must_fit && (x < c.x || y < c.y || x + w > c.x + c.w || y + h > c.y + c.h))
    return face_fail(ctx, "%s lies outside the compact rectangle", what);
  const face_collapse_t& cx = f->collapse_x;
  // Touching the band is allowed: with a band from 100 to 150, the spans 60 to 100 and 150 to 180
  // pass, while 90 to 110 fails.
  if (cx.line != 0 && x < cx.start + cx.length && x + w > cx.start) {
    ctx->line = cx.line;
    return face_fail(ctx, "compact-collapse intersects %s", what);
  }
  const face_collapse_t& cy = f->collapse_y;
  if (cy.line != 0 && y < cy.start + cy.length && y + h > cy.start) {
    ctx->line = cy.line;
    return face_fail(ctx, "compact-collapse intersects %s", what);
  }
  return true;
}

bool face_check_whole(face_parse_t* ctx, face_t* f) {
  bool digits = f->digit_count > 0, matrix = f->matrix_cols > 0;
  if (!f->display_present || (!digits && !matrix) || (digits && f->key_count == 0))
    return face_fail(ctx, "a face needs display, digits and at least one key");
  if (digits && matrix) return face_fail(ctx, "a face has a dot matrix or digits, not both");
  for (int a = 0; a < f->ann_count; a++) {
    int n = f->ann_number[a];
    if (matrix && (n < 1 || n > 16))
      return face_fail(ctx, "the annunciators of a dot matrix face are numbered as a KML's are, from 1");
    if (!matrix && (n < 0 || n > 15)) return face_fail(ctx, "annunciator N X Y W H SIZE \"TEXT\": N is 0..63");
  }
  if (f->font_path[0] == nullptr) return face_fail(ctx, "a face needs a regular font");
  for (int k = 0; k < f->key_count; k++) {
    if (!inside(f, f->key_x[k], f->key_y[k], f->key_w[k], f->key_h[k])) return face_fail(ctx, "key outside the face");
    const face_rect_t& c = f->key_cover[k];
    if (c.w != 0 && !inside(f, c.x, c.y, c.w, c.h)) return face_fail(ctx, "key cover outside the face");
  }
  const face_rect_t& d = f->display;
  if (!inside(f, d.x, d.y, d.w, d.h)) return face_fail(ctx, "display outside the face");
  // check_compact moves ctx->line to the directive at hand; the later messages need the line that
  // stood before.
  int32_t last_line = ctx->line;
  if (!check_compact(ctx, f)) return false;
  ctx->line = last_line;
  if (f->mag_bottom != 0) {
    bool ok = f->mag_left <= d.x && d.x + d.w <= f->mag_right && f->mag_top <= d.y && d.y + d.h <= f->mag_bottom &&
              f->mag_right <= f->width && f->mag_bottom <= f->height && f->ann_count == 0;
    if (!ok) return face_fail(ctx, "magnification bounds must contain the display and require no annunciators");
  }
  if (f->paper_present && !inside(f, f->paper.x, f->paper.y, f->paper.w, f->paper.h))
    return face_fail(ctx, "paper outside the face");
  if (!check_printhead(ctx, f)) return false;
  const face_rect_t& b = f->paperbutton;
  if (f->paperbutton_present && !inside(f, b.x, b.y, b.w, b.h)) return face_fail(ctx, "paperbutton outside the face");
  if (!check_switch_labels(ctx, f)) return false;
  if (digits) {
    double right = f->digits_x + f->digit_count * f->cell_w, bottom = f->digits_y + f->cell_h;
    if (f->digits_x < d.x || f->digits_y < d.y || !face_not_beyond(right, d.x + d.w) ||
        !face_not_beyond(bottom, d.y + d.h))
      return face_fail(ctx, "digits outside the display");
  }
  return true;
}

bool face_check_key_artwork(face_parse_t* ctx, face_t* f) {
  for (uint64_t i = 0; i < f->item_count; i++) {
    const face_item_t* it = &f->items[i];
    if (!it->when_key) continue;
    int k = face_key_index(f, it->key_code);
    if (k < 0) continue;
    face_rect_t box = artwork_box(f, it);
    // Pressed artwork is laid out shifted by the key's travel, so it is tested in that place: a
    // box from 50 to 80 with a travel of 3 must fit as 53 to 83.
    if (it->key_state == 1) box.x += f->key_travel_x[k], box.y += f->key_travel_y[k];
    const face_rect_t& c = f->key_cover[k];
    if (box.x < c.x || box.y < c.y || box.x + box.w > c.x + c.w || box.y + box.h > c.y + c.h) {
      ctx->line = it->line;
      return face_fail(ctx,
                       "when key item of key %d lies outside its cover (%.0f %.0f %.0f %.0f within %.0f %.0f %.0f "
                       "%.0f)",
                       it->key_code, box.x, box.y, box.x + box.w, box.y + box.h, c.x, c.y, c.x + c.w, c.y + c.h);
    }
  }
  return true;
}
