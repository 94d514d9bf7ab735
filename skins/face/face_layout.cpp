// face_layout: keys, display, digits, annunciators, switches, paper and the
// laid-out items.
#include "skins/face/face_layout.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "image/pixels/pixel_rect.h"
#include "skins/face_services.h"

namespace {

face_px_rect_t edges(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return {x0, y0, x1 - x0, y1 - y0}; }

void layout_keys(const face_t* f, const face_transform_t& T, face_layout_t* L) {
  L->key_count = f->key_count;
  for (int i = 0; i < f->key_count; i++) {
    L->key_codes[i] = f->key_codes[i];
    face_transform_t tk = face_anchor_transform(T, f, f->key_group[i], &f->key_anchor[i], f->key_x[i], f->key_y[i]);
    L->keys[i] = face_rect_to_px(tk, f->key_x[i], f->key_y[i], f->key_w[i], f->key_h[i]);
    const face_rect_t& c = f->key_cover[i];
    if (c.w == 0) continue;
    face_transform_t tc = face_anchor_transform(T, f, f->key_group[i], &f->key_anchor[i], c.x, c.y);
    // Rounded outwards and then widened by one pixel where the picture has room, so artwork at a
    // fractional edge is not cut off: 10.4 to 50.2 becomes 10 to 51, then 9 to 52.
    int32_t x0 = int32_t(std::floor(c.x * tc.sx + tc.ox)), y0 = int32_t(std::floor(c.y * tc.sy + tc.oy));
    int32_t x1 = int32_t(std::ceil((c.x + c.w) * tc.sx + tc.ox)), y1 = int32_t(std::ceil((c.y + c.h) * tc.sy + tc.oy));
    if (x0 > 0) x0--;
    if (y0 > 0) y0--;
    if (x1 < L->width) x1++;
    if (y1 < L->height) y1++;
    L->key_covers[i] = edges(x0, y0, x1, y1);
  }
}

void layout_display(const face_t* f, const face_transform_t& T, const face_transform_t& td, face_layout_t* L) {
  const face_rect_t& d = f->display;
  L->display = face_rect_to_px(td, d.x, d.y, d.w, d.h);
  L->display_bg = f->display_bg;
  L->display_fg = f->display_fg;
  if (f->matrix_cols > 0 && f->aspect_min == 0) {
    int32_t w = std::min(face_nearest(d.w * T.s), L->display.w), h = std::min(face_nearest(d.h * T.s), L->display.h);
    L->dot_area = {L->display.x + (L->display.w - w) / 2, L->display.y + (L->display.h - h) / 2, w, h};
  }
  if (f->mag_bottom == 0) return;
  const face_anchor_t& a = f->display_anchor;
  if (a.set && T.stretched) {
    // px, py is where the anchor lands on the picture. The window's edges keep their distances
    // from it at the uniform scale, so the window does not stretch with the face.
    double px = a.ax * td.sx + td.ox, py = a.ay * td.sy + td.oy, s = T.s;
    L->mag_window = edges(face_nearest((f->mag_left - a.ax) * s + px), face_nearest((f->mag_top - a.ay) * s + py),
                          face_nearest((f->mag_right - a.ax) * s + px), face_nearest((f->mag_bottom - a.ay) * s + py));
  } else {
    L->mag_window = face_layout_rect(f, T, f->display_group, f->mag_left, f->mag_top, f->mag_right - f->mag_left,
                                     f->mag_bottom - f->mag_top);
  }
}

// Must run after layout_keys, since a paper button tied to a key copies that key's rectangle, and
// after the crop is set, since compact mode clips the paper to it.
void layout_paper(const face_t* f, const face_transform_t& T, face_layout_t* L) {
  L->paper_present = f->paper_present;
  L->paper_after_print = f->paper_after_print;
  if (f->paper_present) {
    face_px_rect_t p = face_layout_rect(f, T, 0, f->paper.x, f->paper.y, f->paper.w, f->paper.h);
    if (L->compact_on) {
      int32_t x0 = std::max(p.x, L->crop.x), y0 = std::max(p.y, L->crop.y);
      int32_t x1 = std::min(p.x + p.w, L->crop.x + L->crop.w), y1 = std::min(p.y + p.h, L->crop.y + L->crop.h);
      p = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
    }
    L->paper = p;
  }
  if (f->printhead_present) {
    double AX = f->printhead_ax, AY = f->printhead_ay, s = T.s;
    const face_rect_t& c = f->printhead_cover;
    // The anchor moves with the stretched face and the cover is scaled uniformly about it, just as
    // layout_item treats the head's shapes, which share this anchor.
    double ax = AX * T.sx + T.ox, ay = AY * T.sy + T.oy;
    int32_t x0 = int32_t(std::floor((c.x - AX) * s + ax)), y0 = int32_t(std::floor((c.y - AY) * s + ay));
    int32_t x1 = int32_t(std::ceil((c.x + c.w - AX) * s + ax)), y1 = int32_t(std::ceil((c.y + c.h - AY) * s + ay));
    L->head_cover = edges(x0, y0, x1, y1);
    L->head_anchor_x = face_nearest(ax);
    int32_t travel_end = face_nearest((AX + f->printhead_travel) * T.sx + T.ox);
    L->head_travel = travel_end - face_nearest(ax);
    L->travel_per_dot = f->printhead_travel * s / 168;
    L->ink_y = (f->printhead_ink_bottom - AY) * s + ay;
    L->head_first = f->printhead_first;
    L->head_end = f->printhead_end;
    int32_t left = std::min(x0, L->paper.x), top = L->paper.y;
    int32_t right = std::max(L->paper.x + L->paper.w, travel_end + x1 - face_nearest(ax));
    int32_t bottom = y1 > L->ink_y ? y1 : int32_t(std::ceil(L->ink_y));
    L->print_area = edges(left, top, right, bottom);
  }
  L->paperbutton_present = f->paperbutton_present;
  L->paperbutton_key = f->paperbutton_key;
  if (!f->paperbutton_present) return;
  if (f->paperbutton_key != 0)
    L->paperbutton = L->keys[f->paperbutton_key - 1];
  else
    L->paperbutton = face_layout_rect(f, T, 0, f->paperbutton.x, f->paperbutton.y, f->paperbutton.w, f->paperbutton.h);
}

// The digit row; false when the cells are too small or the row leaves the display.
bool layout_digits(const face_t* f, const face_transform_t& T, const face_transform_t& td, face_layout_t* L,
                   double* C, double* hx, double* hy) {
  L->digit_count = f->digit_count;
  int32_t n = f->digit_count;
  // The tiny addend keeps a product that falls just short of a whole number, such as
  // 23.9999999999, from losing a pixel.
  int32_t cw = int32_t(std::floor(T.s * f->cell_w + 1e-9)), ch = int32_t(std::floor(T.s * f->cell_h + 1e-9));
  *C = T.s;
  if (n == 0) return true;
  if (cw <= 1 || ch <= 1) return false;
  L->cell_window_w = f->cell_w;
  L->cell_window_h = f->cell_h;
  int32_t x = 0, y = 0, span = 0;
  face_rect_t B{};
  // With a sign segment the row keeps its fractional origin hx, hy, and the pixel cell is the
  // design cell rounded outwards. At c = 2, hx = 10.3 and a cell 10.2 wide, the cell spans 10.3 to
  // 30.7, so x = 10 and cw = 21, and the window is 10.5 design units wide, starting at -0.15.
  if (f->sign_segment != 0 && n > 1) {
    double dsx = td.sx, dsy = td.sy, ox = td.ox, oy = td.oy, fx = dsx, fy = dsy, c = td.s;
    const face_rect_t& d = f->display;
    if (f->ann_count > 0 && face_segment_bounds(f, &B)) {
      double bottom = f->digits_y + B.y + B.h;
      // Each annunciator text counts as reaching 0.6 of its size below its centre, so that digits
      // and texts are scaled as one block.
      for (int a = 0; a < f->ann_count; a++)
        bottom = std::fmax(bottom, f->ann_y[a] + f->ann_h[a] / 2 + 0.6 * f->ann_size[a]);
      double top = f->digits_y + B.y, content = bottom - top;
      // The block may take at most 0.8 of the display's height: content 100 high in a display 100
      // high gives 0.8 at dsy = 1. The one factor then serves both directions.
      double fac = std::fmin(dsx, 0.8 * d.h * dsy / content);
      // While the width scale is the limit, the block keeps its designed proportion of free space
      // above and below; once the height limits it, it is centred.
      double v = (fac == dsx && d.h > content) ? (top - d.y) / (d.h - content) : 0.5;
      double m = d.x + d.w / 2;
      ox = dsx * m + td.ox - m * fac;
      oy = (d.h * dsy - content * fac) * v + (d.y * dsy + td.oy) - top * fac;
      fx = fy = c = fac;
    }
    *hx = fx * f->digits_x + ox;
    *hy = fy * f->digits_y + oy;
    x = int32_t(std::floor(*hx));
    y = int32_t(std::floor(*hy));
    cw = int32_t(std::ceil(f->cell_w * c + *hx)) - x;
    ch = int32_t(std::ceil(f->cell_h * c + *hy)) - y;
    L->cell_window_w = cw / c;
    L->cell_window_h = ch / c;
    L->cell_window_x0 = (x - *hx) / c;
    L->cell_window_y0 = (y - *hy) / c;
    span = face_nearest(f->cell_w * c * (n - 1));
    L->digit_span = span;
    L->digit_pitch = span / (n - 1);
    *C = c;
  } else {
    // These cells are whole pixels rounded down, which makes the row shorter than designed, so it
    // is centred on the designed row's middle and then kept from starting left of or above the
    // display.
    x = face_nearest((n * f->cell_w / 2 + f->digits_x) * td.sx + td.ox - n * cw / 2.0);
    y = face_nearest((f->cell_h / 2 + f->digits_y) * td.sy + td.oy - ch / 2.0);
    x = std::max(x, L->display.x);
    y = std::max(y, L->display.y);
    span = (n - 1) * cw;
    *hx = x;
    *hy = y;
  }
  L->digit_cell = {x, y, cw, ch};
  return L->display.x + L->display.w >= x + span + cw && L->display.y + L->display.h >= y + ch;
}

bool vertical_overlap(const face_t* f, int a, int b) {
  return f->ann_y[a] < f->ann_y[b] + f->ann_h[b] && f->ann_y[b] < f->ann_y[a] + f->ann_h[a];
}

// Places the labels relative to the digit row's origin hx, hy and enlarges them by one common
// factor t, so that the smallest text reaches 7 pixels if the neighbours leave room. Each label
// grows about the centre gc of the run of labels it touches; grown about their own centres,
// touching labels would overlap.
void layout_digit_annunciators(const face_t* f, double C, double hx, double hy, face_layout_t* L) {
  int n = f->ann_count;
  double left[FACE_MAX_ANNUNCIATORS], right[FACE_MAX_ANNUNCIATORS], gc[FACE_MAX_ANNUNCIATORS];
  double min_size = 1e300;
  for (int i = 0; i < n; i++) {
    double l = f->ann_x[i], r = f->ann_x[i] + f->ann_w[i];
    // Joins neighbours on the same level whose edge is within one unit of l or r, and repeats
    // because a wider run can reach further labels. The run only grows, so the loop ends.
    for (bool changed = true; changed;) {
      changed = false;
      for (int j = 0; j < n; j++) {
        if (j == i || !vertical_overlap(f, i, j)) continue;
        double jl = f->ann_x[j], jr = f->ann_x[j] + f->ann_w[j];
        bool touches_left = jr <= l + 1 && jr >= l - 1 && jl < l;
        bool touches_right = jl >= r - 1 && jl <= r + 1 && jr > r;
        if (touches_left && jl < l) l = jl, changed = true;
        if (touches_right && jr > r) r = jr, changed = true;
      }
    }
    left[i] = f->ann_x[i];
    right[i] = f->ann_x[i] + f->ann_w[i];
    gc[i] = (l + r) / 2;
    min_size = std::fmin(min_size, f->ann_size[i]);
  }
  double t = 1e9;
  for (int j = 0; j < n; j++)
    for (int k = 0; k < n; k++) {
      if (j == k || !vertical_overlap(f, j, k) || left[k] < right[j] + 1) continue;
      // After scaling, the gap between j and k is gc[k] - gc[j] - t * e, and it must stay at 2, or
      // at its present width if that is smaller. Labels 0 to 20 and 30 to 50 have e = 10 + 10 =
      // 20, so t is at most (30 - 2) / 20 = 1.4.
      double e = (right[j] - gc[j]) - (left[k] - gc[k]);
      if (e > 0) t = std::fmin(t, (gc[k] - gc[j] - std::fmin(left[k] - right[j], 2)) / e);
    }
  // A smallest text of 5 at C = 1 asks for 7 / 5 = 1.4. The lower bound of 1 is applied last, so
  // labels are never shrunk even where neighbours are tight.
  if (n > 0) t = std::fmax(std::fmin(t, min_size * C < 7 ? 7 / (min_size * C) : 1), 1);
  const face_px_rect_t& D = L->display;
  for (int i = 0; i < n; i++) {
    double hh = f->ann_h[i] * C * t;
    double top = (f->ann_y[i] + f->ann_h[i] / 2 - f->digits_y) * C + hy - hh / 2;
    top = std::fmin(top, D.y + D.h - hh);
    double ww = f->ann_w[i] * C * t;
    double l = ((f->ann_x[i] - gc[i]) * t + (gc[i] - f->digits_x)) * C + hx;
    l = std::fmax(l, D.x);
    // The right edge is applied last, so a label wider than the display sticks out on the left.
    l = std::fmin(l, D.x + D.w - ww);
    int32_t x0 = face_nearest(l), y0 = face_nearest(top), x1 = face_nearest(l + ww), y1 = face_nearest(top + hh);
    L->ann_rect[i] = {x0 - D.x, y0 - D.y, x1 - x0, y1 - y0};
    L->ann_text_size[i] = f->ann_size[i] * C * t;
  }
}

void layout_matrix_annunciators(const face_t* f, const face_transform_t& T, face_layout_t* L) {
  double min_size = 1e300;
  for (int i = 0; i < f->ann_count; i++) min_size = std::fmin(min_size, f->ann_size[i]);
  // One factor lifts the smallest text to 7 pixels; unlike on digit faces, neighbours do not limit
  // it. A text of 5 at scale 1 gives 1.4, and a rectangle of 20 x 10 becomes 28 x 14 about the
  // same centre.
  double B = min_size * T.s < 7 ? 7 / (min_size * T.s) : 1;
  for (int i = 0; i < f->ann_count; i++) {
    face_transform_t tg = face_group_transform(T, f, f->ann_group[i], f->ann_x[i], f->ann_y[i]);
    face_px_rect_t r = face_rect_to_px(tg, f->ann_x[i], f->ann_y[i], f->ann_w[i], f->ann_h[i]);
    int32_t w = face_nearest(r.w * B), h = face_nearest(r.h * B);
    int32_t cx = face_nearest((f->ann_x[i] + f->ann_w[i] / 2) * tg.sx + tg.ox);
    int32_t cy = face_nearest((f->ann_y[i] + f->ann_h[i] / 2) * tg.sy + tg.oy);
    L->ann_rect[i] = {cx - w / 2 - L->display.x, cy - h / 2 - L->display.y, w, h};
    L->ann_text_size[i] = f->ann_size[i] * T.s * B;
  }
}

void layout_switches(const face_t* f, const face_transform_t& T, face_layout_t* L) {
  L->switch_count = f->switch_count;
  for (int s = 0; s < f->switch_count; s++) {
    L->switch_number[s] = f->switch_number[s];
    const face_rect_t& b = f->switch_box[s];
    const face_rect_t& a = f->switch_area[s];
    const face_anchor_t* anchor = &f->switch_anchor[s];
    L->switch_box[s] = face_rect_to_px(face_anchor_transform(T, f, 0, anchor, b.x, b.y), b.x, b.y, b.w, b.h);
    L->switch_area[s] = face_rect_to_px(face_anchor_transform(T, f, 0, anchor, a.x, a.y), a.x, a.y, a.w, a.h);
    L->switch_positions[s] = f->switch_positions[s];
    L->switch_default[s] = f->switch_default[s];
    if (f->switch_number[s] >= 0 && f->switch_number[s] < FACE_MAX_SWITCHES)
      L->default_by_number[f->switch_number[s]] = f->switch_default[s];
    for (int p = 0; p < FACE_SWITCH_POSITIONS; p++) {
      if (!f->slot_label_present[s][p]) continue;
      const face_rect_t& r = f->slot_label[s][p];
      L->label_present[s][p] = 1;
      L->labels[s][p] = face_rect_to_px(face_anchor_transform(T, f, 0, &f->slot_label_anchor[s][p], r.x, r.y), r.x,
                                        r.y, r.w, r.h);
    }
  }
}

void texture_for_layout(const face_t* f, const face_transform_t& T, const face_layout_t* L, uint64_t index,
                        face_layout_item_t* out) {
  face_texture_t& tx = out->texture;
  // The item's index in the face is mixed in so that items with one seed differ; the added 1 keeps
  // the first item's seed from staying unchanged.
  if (tx.phase_item) tx.seed ^= uint32_t((index + 1) * 0x9E3779B1ull);
  if (tx.adaptive != -1 && tx.fade_height == 0) return;
  face_px_rect_t R = L->compact_on ? L->crop : face_rect_to_px(T, 0, 0, f->width, f->height);
  if (tx.adaptive == -1) tx.adaptive = std::max(1, R.h);
  if (tx.fade_height != 0 && R.h < tx.fade_height) {
    // k is the height as a part of fade_height in 1/256, then bent by the smooth curve 3k^2 -
    // 2k^3. Half the height gives 128 and halves the strength; a quarter gives 64, bent to 40, and
    // a strength of 32 drops to 5.
    int64_t k = int64_t(R.h) * 256 / tx.fade_height;
    k = ((384 - k) * k * k * 2 + 32768) >> 16;
    tx.strength = int32_t((tx.strength * k + 128) >> 8);
    tx.signed_density = int32_t((k * tx.signed_density + 128) >> 8);
  }
  out->noise_x = R.x;
  out->noise_y = R.y;
}

// The test for paths must match the one in layout_item, which writes its copies into a buffer of
// this size. Paths of hidden groups are counted too, so the buffer may be larger than needed.
size_t adjusted_command_count(const face_t* f, bool stretched) {
  if (!stretched) return 0;
  size_t n = 0;
  for (uint64_t i = 0; i < f->item_count; i++)
    if (f->items[i].kind == FACE_ITEM_PATH && f->items[i].path_anchor_count > 0) n += size_t(f->items[i].cmd_count);
  return n;
}

// Maps one item to pixels. Without an anchor, positions and sizes follow the stretched scales sx,
// sy; with one, the anchor moves with the stretch while sizes and distances from it use the
// uniform s. At sx = 1.5 and s = 1, a rectangle at 110 with width 20 becomes 165 with width 30,
// but 160 with width 20 about an anchor at 100.
void layout_item(const face_t* f, const face_transform_t& T, face_layout_t* L, uint64_t index,
                 face_path_cmd_t** adjusted, face_layout_item_t* o) {
  const face_item_t& it = f->items[index];
  const face_compact_group_t& g = f->groups[it.group];
  double oxi = T.ox + (L->compact_on ? g.dx * T.sx : 0), oyi = T.oy + (L->compact_on ? g.dy * T.sy : 0);
  double pdx = 0, pdy = 0;
  if (it.when_key && it.key_state == 1) {
    int k = face_key_index(f, it.key_code);
    if (k >= 0) {
      bool anchored_key = T.stretched && f->key_anchor[k].set;
      pdx = f->key_travel_x[k] * (anchored_key ? T.s : T.sx);
      pdy = f->key_travel_y[k] * (anchored_key ? T.s : T.sy);
    }
  }
  o->kind = it.kind;
  o->fill = it.fill;
  o->fill2 = it.fill2;
  o->gradient = it.gradient;
  o->horizontal = it.horizontal;
  o->texture = it.texture;
  o->stroke = it.stroke;
  o->align = it.align;
  o->weight = it.weight;
  o->text = it.text;
  o->switch_cond = it.switch_cond;
  o->switch_pos = it.switch_pos;
  o->when_key = it.when_key;
  o->key_code = it.key_code;
  o->key_state = it.key_state;
  o->tag = it.tag;
  o->radius = it.radius * T.s;
  o->width = it.width * T.s;
  texture_for_layout(f, T, L, index, o);
  double v = 0, u = 0;
  bool anchored = false;
  if (T.stretched && it.anchor.set) {
    v = it.anchor.ax, u = it.anchor.ay;
    // oxi already holds the group's shift, so it is taken off the anchor here to make the anchor
    // land at compact_ax itself.
    if (L->compact_on) v = it.anchor.compact_ax - (it.anchor.compact_x ? g.dx : 0), u = it.anchor.compact_ay;
    anchored = true;
  } else if (it.uniform) {
    v = it.uniform_ax, u = it.uniform_ay;
    anchored = true;
  }
  o->anchored = anchored;
  if (it.kind == FACE_ITEM_TEXT && it.uniform) {
    o->text_uniform = 1;
    o->uniform_ax = it.uniform_ax;
    o->uniform_ay = it.uniform_ay;
  }
  const double s = T.s;
  if (it.kind == FACE_ITEM_PATH) {
    o->path_sx = anchored ? s : T.sx;
    o->path_sy = anchored ? s : T.sy;
    // The same mapping as for the other kinds, (p - v) * s + v * sx, multiplied out into a scale
    // and a constant that hold for all points of the path.
    o->path_dx = pdx + oxi + (anchored ? v * T.sx - v * s : 0);
    o->path_dy = oyi + (anchored ? u * T.sy - u * s : 0) + pdy;
    o->cmds = it.cmds;
    o->cmd_count = it.cmd_count;
    if (T.stretched && it.path_anchor_count > 0) {
      // The face must stay unchanged, so the moved points go into a copy; each such path takes the
      // next cmd_count places of the layout's one buffer.
      face_path_cmd_t* copy = *adjusted;
      memcpy(copy, it.cmds, size_t(it.cmd_count) * sizeof *copy);
      face_transform_t ti{o->path_sx, o->path_sy, s, o->path_dx, o->path_dy, true};
      ti.sx = T.sx, ti.sy = T.sy;
      for (int a = 0; a < it.path_anchor_count; a++) {
        const face_path_anchor_t* pa = &it.path_anchors[a];
        for (int c = pa->first; c < pa->end && c < it.cmd_count; c++) {
          face_path_anchor_adjust(ti, pa, &copy[c].x, &copy[c].y);
          if (copy[c].kind >= FACE_PATH_QUAD) face_path_anchor_adjust(ti, pa, &copy[c].c1x, &copy[c].c1y);
          if (copy[c].kind == FACE_PATH_CUBIC) face_path_anchor_adjust(ti, pa, &copy[c].c2x, &copy[c].c2y);
        }
      }
      o->cmds = copy;
      *adjusted += it.cmd_count;
    }
    return;
  }
  if (it.kind == FACE_ITEM_TEXT) {
    o->x = (anchored ? (it.x - v) * s + v * T.sx + oxi : it.x * T.sx + oxi) + pdx;
    o->y = (anchored ? (it.y - u) * s + u * T.sy + oyi : it.y * T.sy + oyi) + pdy;
    o->text_size = it.text_size * s;
    o->text_yscale = it.text_yscale;
    return;
  }
  if (anchored) {
    o->x = (it.x - v) * s + v * T.sx + oxi + pdx;
    o->y = (it.y - u) * s + u * T.sy + oyi + pdy;
    o->w = it.w * s;
    o->h = it.h * s;
    return;
  }
  o->x = it.x * T.sx + oxi + pdx;
  o->y = it.y * T.sy + oyi + pdy;
  o->w = it.w * T.sx;
  o->h = it.h * T.sy;
  if (it.kind == FACE_ITEM_LINE && it.line_anchors && T.stretched) {
    const face_axis_anchor_t& a1 = it.start_anchor;
    const face_axis_anchor_t& a2 = it.end_anchor;
    // Each end keeps its distance to its own anchor at scale s. A start at 10 with its anchor at
    // 0, sx = 2 and s = 1 gives a = -10 and lands at 20 - 10 = 10. The width then has to change by
    // c - a.
    double a = a1.x_set ? (a1.x - it.x) * (T.sx - s) : 0, b = a1.y_set ? (a1.y - it.y) * (T.sy - s) : 0;
    double c = a2.x_set ? (a2.x - (it.x + it.w)) * (T.sx - s) : 0;
    double d = a2.y_set ? (a2.y - (it.y + it.h)) * (T.sy - s) : 0;
    o->x += a;
    o->y += b;
    o->w = c - a + it.w * T.sx;
    o->h = d - b + it.h * T.sy;
  }
}

bool layout_items(const face_t* f, const face_transform_t& T, face_layout_t* L) {
  size_t adjusted = adjusted_command_count(f, T.stretched);
  // At least one element is asked for, as calloc of 0 may return null and would be taken for a
  // failure.
  L->items = static_cast<face_layout_item_t*>(calloc(f->item_count > 0 ? f->item_count : 1, sizeof(face_layout_item_t)));
  if (L->items == nullptr) return false;
  if (adjusted > 0) {
    L->adjusted_cmds = static_cast<face_path_cmd_t*>(calloc(adjusted, sizeof(face_path_cmd_t)));
    if (L->adjusted_cmds == nullptr) return false;
  }
  face_path_cmd_t* next = L->adjusted_cmds;
  uint64_t n = 0;
  for (uint64_t i = 0; i < f->item_count; i++) {
    if (L->compact_on && f->groups[f->items[i].group].hide) continue;
    layout_item(f, T, L, i, &next, &L->items[n++]);
  }
  L->item_count = n;
  return true;
}

}  // namespace

// Frees just the two arrays the layout owns; texts, segments and the unadjusted path commands
// still belong to the face. L must have been filled or zeroed before, and clearing it here allows
// a second call.
void face_drop_layout_data(face_layout_t* L) {
  if (L == nullptr) return;
  free(L->items);
  free(L->adjusted_cmds);
  memset(L, 0, sizeof *L);
}

// Clears L without freeing, so a layout in use must be dropped first. The steps build on each
// other: the paper needs the keys and the crop, the digits need the display, and digit
// annunciators need the origin and scale that layout_digits hands back. On failure L is left
// zeroed. The result points into the face, which must outlive it.
bool face_layout(const face_t* f, int32_t width, int32_t height, face_layout_t* L) {
  if (L == nullptr) return false;
  memset(L, 0, sizeof *L);
  face_transform_t T{};
  if (!face_layout_scale(f, width, height, &T)) return false;
  L->width = width;
  L->height = height;
  L->sx = T.sx, L->sy = T.sy, L->s = T.s, L->ox = T.ox, L->oy = T.oy;
  L->stretched = T.stretched;
  L->compact_on = f->compact_on;
  L->overlay_scale = (f->overlay_scale != 0 ? f->overlay_scale : 1) * T.s;
  L->background = f->background != 0 ? f->background : 0xFF000000u;
  if (L->compact_on) {
    // The collapsed band is taken out of the crop: 400 wide with a collapse of 100 leaves 300.
    double xl = f->collapse_x.line ? f->collapse_x.length : 0, yl = f->collapse_y.line ? f->collapse_y.length : 0;
    L->crop = face_rect_to_px(T, f->compact.x, f->compact.y, f->compact.w - xl, f->compact.h - yl);
    L->collapse_x_start = face_nearest(f->collapse_x.start * T.sx + T.ox);
    L->collapse_y_start = face_nearest(f->collapse_y.start * T.sy + T.oy);
    L->collapse_x_length = xl * T.sx;
    L->collapse_y_length = yl * T.sy;
  }
  layout_keys(f, T, L);
  face_transform_t td = face_group_transform(T, f, f->display_group, f->display.x, f->display.y);
  layout_display(f, T, td, L);
  layout_paper(f, T, L);
  double C = T.s, hx = 0, hy = 0;
  bool ok = layout_digits(f, T, td, L, &C, &hx, &hy);
  if (ok) {
    L->ann_count = f->ann_count;
    for (int i = 0; i < f->ann_count; i++) {
      L->ann_number[i] = f->ann_number[i];
      L->ann_bold[i] = f->ann_bold[i];
      L->ann_weight[i] = f->ann_weight[i];
      L->ann_yscale[i] = f->ann_yscale[i];
      L->ann_text[i] = f->ann_text[i];
    }
    if (f->matrix_cols > 0)
      layout_matrix_annunciators(f, T, L);
    else
      layout_digit_annunciators(f, C, hx, hy, L);
    // Comes after the texts, sizes and rectangles of the labels are in place, as the ink is
    // measured from this layout.
    face_annunciator_fit_ink(f, L);
    for (int s = 0; s < FACE_SEGMENTS; s++) L->segments[s] = f->segment_present[s] ? &f->segments[s] : nullptr;
    L->sign_segment = f->sign_segment;
    layout_switches(f, T, L);
    ok = layout_items(f, T, L);
  }
  if (!ok) face_drop_layout_data(L);
  return ok;
}

// In compact mode this is the crop less its collapsed band, otherwise the whole face, in design
// units rounded to a whole number.
int32_t face_content_width(const face_t* f) {
  if (f == nullptr) return 0;
  if (f->compact_on) return face_nearest(f->compact.w - (f->collapse_x.line ? f->collapse_x.length : 0));
  return face_nearest(f->width);
}

int32_t face_content_height(const face_t* f) {
  if (f == nullptr) return 0;
  if (f->compact_on) return face_nearest(f->compact.h - (f->collapse_y.line ? f->collapse_y.length : 0));
  return face_nearest(f->height);
}

// ann_rect is relative to the display, so the display's origin is added to give picture
// coordinates. A label without text counts as absent.
bool face_layout_annunciator(const face_layout_t* layout, int32_t index, render_rect_t* rect) {
  if (layout == nullptr || rect == nullptr || index < 0 || index >= layout->ann_count) return false;
  const char* text = layout->ann_text[index];
  if (text == nullptr || text[0] == 0) return false;
  const face_px_rect_t& r = layout->ann_rect[index];
  *rect = {layout->display.x + r.x, layout->display.y + r.y, r.w, r.h};
  return true;
}
