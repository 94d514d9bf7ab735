// Fitting the legends of an HP-41 overlay: each text shrinks (down to its
// smallest readable scale) until it clears the face's shapes, stays inside
// the frame and keeps its distance from the legends of other keys.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/face/face_raster.h"
#include "render/overlay/overlay_items.h"

namespace {

// Sixty steps of 0.97 reach about 0.16, so a single shrinking loop is bounded even when min_scale
// is lower. The rounds bound the mutual adjustment between texts.
enum { FIT_ROUNDS = 12, SHRINK_STEPS = 60 };
constexpr double SHRINK = 0.97;

// What the fitting steps share. It owns nothing: frame_path points into L->items, so that array
// must stay in place while the fit runs. frame_path and frame_box may be null. F is the layout's
// scale, and most clearances are multiples of it.
struct fit_t {
  face_layout_t* L;
  std::vector<overlay_legend_t>* g;
  double F;
  const face_layout_item_t* frame_path;
  const face_box_t* frame_box;
  const std::vector<face_box_t>* obstacles;
};

// The text's ink box if it were drawn at scale s, without changing the item. An anchored text also
// moves toward its anchor: with anchor_y = 100, y = 90 and s = 0.8, y becomes 92. The last loop of
// overlay_fit_legends_hp41 must apply the same formula, or the drawn text would differ from the
// box tested here.
face_box_t box_at(const fit_t& f, const overlay_legend_t& g, double s) {
  const face_layout_item_t& it = f.L->items[g.item];
  double y = it.y;
  if (g.anchor_mode) y = g.anchor_y + (y - g.anchor_y) * s;
  const double x = it.x + g.shift;
  return {x + g.ink.x0 * s, y + g.ink.y0 * s, x + g.ink.x1 * s, y + g.ink.y1 * s};
}

// The comparisons are strict, so boxes that merely touch do not overlap.
bool overlaps(const face_box_t& a, const face_box_t& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// Paired texts of one key on the same side of it form a group that shares scale and anchor. A
// paired text lies outside the key's height, so the sign of a.y tells above from below.
bool together(const fit_t& f, size_t a, size_t b) {
  if (a == b) return true;
  const overlay_legend_t &x = (*f.g)[a], &y = (*f.g)[b];
  return x.paired && y.paired && x.source->a.key == y.source->a.key && (x.source->a.y < 0) == (y.source->a.y < 0);
}

// Anchors the group of text i at the edge nearer the obstacle.
void anchor_group(const fit_t& f, size_t i, const face_box_t& obstacle) {
  std::vector<overlay_legend_t>& g = *f.g;
  const face_box_t b = box_at(f, g[i], 1);
  // Pixel y grows downward. A text under the obstacle holds its bottom edge and one over it holds
  // its top edge, so shrinking pulls the group away from the obstacle.
  const bool below = (b.y0 + b.y1) / 2 > (obstacle.y0 + obstacle.y1) / 2;
  double edge = below ? -INFINITY : INFINITY;
  for (size_t j = 0; j < g.size(); j++) {
    if (!together(f, i, j)) continue;
    const face_box_t o = box_at(f, g[j], 1);
    edge = below ? std::max(edge, o.y1) : std::min(edge, o.y0);
  }
  // The joint edge is complete before it is written, so the members anchored here get the same
  // value. A member that already has an anchor keeps it.
  for (size_t j = 0; j < g.size(); j++)
    if (together(f, i, j) && !g[j].anchor_mode) {
      g[j].anchor_mode = below ? 1 : 2;
      g[j].anchor_y = edge;
    }
}

// Shrinks s while the text's box meets one of the obstacles, narrowed
// by 2F across `horizontal` and widened by a pixel along it.
double clear_obstacles(const fit_t& f, size_t i, double s, bool horizontal) {
  overlay_legend_t& g = (*f.g)[i];
  // The result can end one step below min_scale; overlay_fit_legends_hp41 raises it back to the
  // limit.
  for (int32_t step = 0; step < SHRINK_STEPS && s >= g.min_scale; step++) {
    const face_box_t b = box_at(f, g, s);
    const face_box_t* hit = nullptr;
    for (const face_box_t& o : *f.obstacles) {
      // The two calls, one per direction, together test a cross: the corners of the obstacle, 2F
      // wide and high, may be entered. An obstacle narrower than 4F turns inside out, 10..13
      // becoming 12..11 at F = 1, and is then hit just by a text that reaches across both values.
      const face_box_t n = horizontal ? face_box_t{o.x0 + 2 * f.F, o.y0 - 1, o.x1 - 2 * f.F, o.y1 + 1}
                                      : face_box_t{o.x0 - 1, o.y0 + 2 * f.F, o.x1 + 1, o.y1 - 2 * f.F};
      if (overlaps(b, n)) {
        hit = &o;
        break;
      }
    }
    if (!hit) break;
    // The anchor is set before the first shrink, while the box is the same with or without it. Set
    // later, it would make the text jump.
    if (s == 1 && !g.anchor_mode) anchor_group(f, i, *hit);
    s *= SHRINK;
  }
  return s;
}

// The inner of the frame path's spans at the box's top and bottom, else
// the frame rectangles' box.
bool frame_outline(const fit_t& f, const face_box_t& b, double* left, double* right) {
  double a0, a1, b0, b1;
  // Both heights must cross the path, since a slanted or rounded frame can be narrower at one of
  // them. The outline between the two heights is not sampled.
  if (f.frame_path && face_path_span_at(f.frame_path, b.y0, &a0, &a1) &&
      face_path_span_at(f.frame_path, b.y1, &b0, &b1)) {
    *left = std::max(a0, b0);
    *right = std::min(a1, b1);
    return true;
  }
  if (f.frame_box) {
    *left = f.frame_box->x0;
    *right = f.frame_box->x1;
    return true;
  }
  // Without any outline the callers set no sideways limit.
  return false;
}

// Height comes first, because the left and right limits depend on where the box's top and bottom
// end up. A text may stick out by m on each side.
double keep_in_frame(const fit_t& f, size_t i, double s) {
  overlay_legend_t& g = (*f.g)[i];
  const double m = 0.3 * f.F;
  if (f.frame_path) {
    const face_box_t fb = face_item_bounds(f.frame_path);
    if (fb.y1 > fb.y0)
      for (int32_t step = 0; step < SHRINK_STEPS && s >= g.min_scale; step++) {
        const face_box_t b = box_at(f, g, s);
        if (b.y0 >= fb.y0 - m && b.y1 <= fb.y1 + m) break;
        s *= SHRINK;
      }
  }
  for (int32_t step = 0; step < SHRINK_STEPS && s >= g.min_scale; step++) {
    const face_box_t b = box_at(f, g, s);
    double left = 0, right = 0;
    // The limits are looked up again at each step, as the box's top and bottom move while it
    // shrinks.
    if (!frame_outline(f, b, &left, &right) || (b.x0 >= left - m && b.x1 <= right + m)) break;
    s *= SHRINK;
  }
  return s;
}

// True when the whole text is this one character; a longer text that contains it does not count,
// nor does null.
bool is_e107(const char* t) { return t && strcmp(t, "\xEE\x84\x87") == 0; }

// The scale at which text i keeps its distance from the other texts.
double spread_from_others(const fit_t& f, size_t i, double s) {
  const std::vector<overlay_legend_t>& g = *f.g;
  const face_layout_item_t& ti = f.L->items[g[i].item];
  for (size_t j = 0; j < g.size(); j++) {
    if (j == i) continue;
    const face_layout_item_t& tj = f.L->items[g[j].item];
    // Texts of different keys are compared, and so are paired texts of one key that sit on the
    // same line in different colours. Other texts of the same key may stay close.
    const bool other_key = g[i].source->a.key != g[j].source->a.key;
    const double line_i = ti.y + 0.3645 * ti.text_size * s, line_j = tj.y + 0.3645 * tj.text_size * g[j].scale;
    const bool same_line = g[i].paired && g[j].paired && std::fabs(line_i - line_j) <= 2 * f.F &&
                           ti.fill != tj.fill && !is_e107(ti.text) && !is_e107(tj.text);
    if (!other_key && !same_line) continue;
    const face_box_t a = box_at(f, g[i], s), b = box_at(f, g[j], g[j].scale);
    // A positive d is the vertical gap between the boxes; a negative d is the depth of their
    // vertical overlap.
    const double d = std::max(a.y0, b.y0) - std::min(a.y1, b.y1);
    const double overlap = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    const bool both_paired = g[i].paired && g[j].paired;
    // Two paired texts matter while they are less than 6F apart in height. Other pairs matter just
    // when they truly overlap, by more than 0.3F sideways and by no more sideways than in height.
    if (both_paired ? d >= 6 * f.F : (d >= 0 || overlap <= 0.3 * f.F || overlap > -d)) continue;
    // The sideways gap that makes the diagonal distance 6F. At F = 1, a vertical gap of 4 needs
    // sqrt(36 - 16) = 4.47, and overlapping heights need the full 6.
    const double need = both_paired ? std::sqrt(std::max(36 * f.F * f.F - std::max(d, 0.0) * std::max(d, 0.0), 0.0)) : 0;
    const bool i_left = a.x0 + a.x1 < b.x0 + b.x1;
    const face_box_t& l = i_left ? a : b;
    const face_box_t& r = i_left ? b : a;
    if (r.x0 - l.x1 >= need) continue;
    const overlay_legend_t& gl = i_left ? g[i] : g[j];
    const overlay_legend_t& gr = i_left ? g[j] : g[i];
    const double xl = f.L->items[gl.item].x + gl.shift, xr = f.L->items[gr.item].x + gr.shift;
    // The gap grows by denom for each unit of scale taken from both texts. When denom is not
    // positive, shrinking would not part them.
    const double denom = gl.ink.x1 - gr.ink.x0;
    if (denom <= 0) continue;
    // Solves for the scale at which both texts, shrunk alike, leave the gap needed. With xl = 0,
    // xr = 50, need = 6, a left ink end of 30 and a right ink start of -25, u is 44 / 55 = 0.8:
    // the ends are then at 24 and 30. The floor keeps a crowded or negative result near min_scale,
    // to which the caller raises it.
    const double u = (xr - xl - need) / denom;
    if (u < s) s = std::max(u, 0.99 * g[i].min_scale);
  }
  return s;
}

// Heights 0 to 1 span the key from top to bottom, both edges included.
bool inside_key_dy(double dy) { return dy >= 0 && dy <= 1; }

bool overlaps_any(const face_box_t& b, const std::vector<face_box_t>& obstacles) {
  for (const face_box_t& o : obstacles)
    if (overlaps(b, o)) return true;
  return false;
}

// A centred text off its key's middle that meets an obstacle moves to the
// middle of the gap between the obstacles beside it (the frame standing for
// a missing side).
void center_between_obstacles(const fit_t& f, overlay_legend_t* g) {
  face_layout_item_t& it = f.L->items[g->item];
  const face_box_t b = box_at(f, *g, 1);
  if (g->source->align != OVERLAY_ALIGN_CENTER || g->paired || std::fabs(g->source->a.x - 0.5) <= 0.4 ||
      !overlaps_any(b, *f.obstacles))
    return;
  const double mid = (b.x0 + b.x1) / 2;
  double left = -INFINITY, right = INFINITY;
  for (const face_box_t& o : *f.obstacles) {
    // Obstacles that share no height with the text do not bound the gap.
    if (!(o.y0 < b.y1 && b.y0 < o.y1)) continue;
    if ((o.x0 + o.x1) / 2 < mid)
      left = std::max(left, o.x1);
    else
      right = std::min(right, o.x0);
  }
  // With no obstacle on either side there is no gap to centre in. With one, the frame supplies the
  // other side, or the text stays where it is.
  if (!std::isfinite(left) && !std::isfinite(right)) return;
  double frame_left = 0, frame_right = 0;
  const bool frame = frame_outline(f, b, &frame_left, &frame_right);
  if (!std::isfinite(left)) {
    if (!frame) return;
    left = frame_left;
  }
  if (!std::isfinite(right)) {
    if (!frame) return;
    right = frame_right;
  }
  // An obstacle ending at 10 and one starting at 50 have their middle at 30, so a text centred on
  // 26 moves right by 4.
  it.x += (left + right) / 2 - mid;
}

// A left-aligned text below a key of the bottom rows moves down past the
// obstacles that reach into it from above, while it stays inside the frame
// and clear of every obstacle.
void drop_below_obstacles(const fit_t& f, overlay_legend_t* g) {
  const overlay_point_t& p = g->source->a;
  if (g->source->align != OVERLAY_ALIGN_LEFT || p.key < 80 || p.key > 89 || p.y < 1.1) return;
  face_layout_item_t& it = f.L->items[g->item];
  const face_box_t b = box_at(f, *g, 1);
  double lowest = -INFINITY;
  for (const face_box_t& o : *f.obstacles) {
    const double across = std::min(b.x1, o.x1) - std::max(b.x0, o.x0);
    // Counts an obstacle that starts above the text's top and ends inside the text or less than a
    // pixel below it, and that covers more than 2F of its width.
    if (across > 2 * f.F && o.y0 < b.y0 && o.y1 > b.y0 && o.y1 < b.y1 + 1) lowest = std::max(lowest, o.y1);
  }
  if (!std::isfinite(lowest)) return;
  // The extra 1.01 just exceeds the pixel by which clear_obstacles widens obstacles, so the text
  // need not shrink for this obstacle afterwards. A lowest edge of 104 and a top of 100 give 5.01.
  const double dy = lowest + 1.01 - b.y0;
  const face_box_t moved{b.x0, b.y0 + dy, b.x1, b.y1 + dy};
  if (f.frame_path) {
    const face_box_t fb = face_item_bounds(f.frame_path);
    if (moved.y1 >= fb.y1 - f.frame_path->width - 0.3 * f.F) return;
  }
  // The move is all or nothing: if the new place meets another obstacle, the text stays and the
  // shrinking rounds deal with it.
  if (overlaps_any(moved, *f.obstacles)) return;
  it.y += dy;
}

}  // namespace

void overlay_fit_legends_hp41(const face_t* face, face_layout_t* L, std::vector<overlay_legend_t>* legends,
                              const face_layout_item_t* frame_path, const face_box_t* frame_box,
                              const std::vector<face_box_t>& obstacles) {
  std::vector<overlay_legend_t>& g = *legends;
  if (g.empty()) return;
  fit_t f{L, legends, L->s, frame_path, frame_box, &obstacles};
  // The ink is measured relative to the text's origin, so the moves made below leave it valid.
  // Where measuring fails, the ink keeps the value the caller gave it.
  for (overlay_legend_t& r : g) {
    const face_layout_item_t& it = L->items[r.item];
    face_text_box_t b{};
    if (face_measure_text(face, &it, 1, &b))
      r.ink = {b.x0 - it.x, b.y0 - it.y, b.x1 - it.x, b.y1 - it.y};
    r.scale = 1;
    // Text of size 6 may shrink to 0.75. Text of size 4.5 or less has a limit of 1 and does not
    // shrink on its own account.
    r.min_scale = std::min(4.5 / r.source->text_size, 1.0);
  }
  // A centred text above or below its key is paired when it is near the key's middle, or when no
  // other legend of that key stands on the key in the same column. At x = 1.2, a second legend at
  // x = 1.18 and y = 0.5 keeps it unpaired.
  for (size_t i = 0; i < g.size(); i++) {
    const overlay_point_t& p = g[i].source->a;
    if (g[i].source->align != OVERLAY_ALIGN_CENTER || inside_key_dy(p.y)) continue;
    bool alone = true;
    for (size_t j = 0; j < g.size() && alone; j++) {
      const overlay_point_t& q = g[j].source->a;
      if (j != i && q.key == p.key && std::fabs(q.x - p.x) <= 0.06 && inside_key_dy(q.y)) alone = false;
    }
    g[i].paired = std::fabs(p.x - 0.5) <= 0.4 || alone;
  }
  // These moves need the paired flags from above and come before the rounds, so a text that can be
  // moved clear keeps its size.
  for (overlay_legend_t& r : g) {
    center_between_obstacles(f, &r);
    drop_below_obstacles(f, &r);
  }
  bool changed = true;
  // Shrinking one text changes the room its neighbours have, so the checks repeat until a round
  // changes nothing. Scales can fall but not rise, so the rounds cannot swing back and forth.
  for (int32_t round = 0; round < FIT_ROUNDS && changed; round++) {
    changed = false;
    for (size_t i = 0; i < g.size(); i++) {
      double s = g[i].scale;
      // Each step starts from the scale the one before it left, so the smallest demand wins.
      s = clear_obstacles(f, i, s, true);
      s = clear_obstacles(f, i, s, false);
      s = keep_in_frame(f, i, s);
      s = spread_from_others(f, i, s);
      s = std::max(s, g[i].min_scale);
      if (s < g[i].scale) {
        // The whole group takes the new scale, so its texts keep matching sizes. Members that are
        // already smaller stay as they are.
        for (size_t j = 0; j < g.size(); j++)
          if (together(f, i, j) && g[j].scale > s) g[j].scale = s;
        changed = true;
      }
    }
  }
  // A shrunk paired text's group keeps its centre: half the change of its
  // joint extent (left plus right edge) from scale 1.
  std::vector<double> shifts(g.size(), 0);
  for (size_t i = 0; i < g.size(); i++) {
    if (!g[i].paired || g[i].scale == 1) continue;
    double l1 = INFINITY, r1 = -INFINITY, ln = INFINITY, rn = -INFINITY;
    for (size_t j = 0; j < g.size(); j++) {
      if (!together(f, i, j)) continue;
      const face_box_t a = box_at(f, g[j], 1), b = box_at(f, g[j], g[j].scale);
      l1 = std::min(l1, a.x0), r1 = std::max(r1, a.x1);
      ln = std::min(ln, b.x0), rn = std::max(rn, b.x1);
    }
    // An extent of 10..50 that shrank to 10..42 has edge sums 60 and 52, so the text moves right
    // by 4 and the centre is back at 30.
    shifts[i] = ((l1 + r1) - (ln + rn)) / 2;
  }
  // Shifts are stored once all are computed, because box_at adds them: storing one earlier would
  // skew the result for the next member of its group.
  for (size_t i = 0; i < g.size(); i++) g[i].shift = shifts[i];
  // The items themselves change scale here for the first time. Until now box_at applied the scale
  // to unscaled items, so scaling sooner would count it twice.
  for (overlay_legend_t& r : g) {
    face_layout_item_t& it = L->items[r.item];
    it.x += r.shift;
    it.text_size *= r.scale;
    if (r.anchor_mode) it.y = r.anchor_y + (it.y - r.anchor_y) * r.scale;
  }
}
