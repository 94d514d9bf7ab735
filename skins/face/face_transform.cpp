// The face transform and its group, anchor and rectangle rules.
#include <cmath>

#include "skins/face/face_layout.h"

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t face_nearest(double v) { return int32_t(std::round(v)); }

namespace {

// Gives the corner and size of the part of the face to be shown. In compact mode each collapsed
// band comes off the size: 400 wide with a band of 60 leaves 340.
void source_region(const face_t* f, double* cx, double* cy, double* w, double* h) {
  if (f->compact_on) {
    *cx = f->compact.x;
    *cy = f->compact.y;
    *w = f->compact.w - (f->collapse_x.line ? f->collapse_x.length : 0);
    *h = f->compact.h - (f->collapse_y.line ? f->collapse_y.length : 0);
  } else {
    *cx = 0;
    *cy = 0;
    *w = f->width;
    *h = f->height;
  }
}

}  // namespace

bool face_layout_scale(const face_t* f, int32_t width, int32_t height, face_transform_t* out) {
  if (f == nullptr || out == nullptr || width < FACE_LAYOUT_MIN_SIDE || height < FACE_LAYOUT_MIN_SIDE ||
      width > FACE_LAYOUT_MAX_SIDE || height > FACE_LAYOUT_MAX_SIDE)
    return false;
  double cx = 0, cy = 0, w = 0, h = 0;
  source_region(f, &cx, &cy, &w, &h);
  double sx = width / w, sy = height / h;
  // The larger scale is cut, so the face still fits. A 400 x 300 face in 800 x 300 starts with
  // scales 2 and 1; with aspect_max 1.5 the first becomes 1.5 and 100 pixels stay free on each
  // side.
  if (sx / sy > f->aspect_max)
    sx = sy * f->aspect_max;
  else if (sx / sy < f->aspect_min)
    sy = sx / f->aspect_min;
  face_transform_t t{};
  t.sx = sx;
  t.sy = sy;
  // A mismatch that whole-pixel sizes can cause is not a stretch. For a 400 x 300 face, 401 x 300
  // gives 300 x 2 = 600, not above 700; 402 x 300 gives 1200 and counts. stretch_exact drops this
  // tolerance.
  t.stretched = sx != sy && (f->stretch_exact || w <= 0 || h <= 0 ||
                             std::fabs(double(width) * h - double(height) * w) * 2 > w + h);
  t.s = std::fmin(sx, sy);
  // Centres the scaled region and takes off its corner, so that (cx, cy) lands on the region's top
  // left pixel.
  t.ox = (width - w * sx) / 2 - sx * cx;
  t.oy = (height - h * sy) / 2 - sy * cy;
  *out = t;
  return true;
}

// The point (x, y) decides for the whole item, which therefore moves as one piece. With a band
// from 100 of length 60, a moved x of 170 is at or past 160 and shifts back by 60, while 130
// stays. A hidden group's move is ignored.
face_transform_t face_group_transform(face_transform_t t, const face_t* f, int32_t group, double x, double y) {
  if (!f->compact_on) return t;
  const face_compact_group_t& g = f->groups[group];
  double dx = g.hide ? 0 : g.dx, dy = g.hide ? 0 : g.dy;
  double xl = f->collapse_x.line ? f->collapse_x.length : 0, yl = f->collapse_y.line ? f->collapse_y.length : 0;
  t.ox += dx * t.sx;
  if (xl != 0 && x + dx >= f->collapse_x.start + xl) t.ox -= xl * t.sx;
  t.oy += dy * t.sy;
  if (yl != 0 && y + dy >= f->collapse_y.start + yl) t.oy -= yl * t.sy;
  return t;
}

face_transform_t face_anchor_transform(face_transform_t t, const face_t* f, int32_t group, const face_anchor_t* a,
                                       double x, double y) {
  t = face_group_transform(t, f, group, x, y);
  if (!t.stretched || a == nullptr || !a->set) return t;
  double ax = a->ax, ay = a->ay;
  if (f->compact_on) {
    // t.ox already holds the group's shift, so an x given in compact coordinates has it taken off
    // first.
    ax = a->compact_ax - (a->compact_x ? f->groups[group].dx : 0);
    ay = a->compact_ay;
  }
  // Switches to the uniform scale while the anchor keeps its pixel: with sx 2, s 1 and ax 10 the
  // offset grows by 10, and the anchor stays at 20. The offset must change before sx does.
  t.ox += ax * t.sx - ax * t.s;
  t.sx = t.s;
  t.oy += ay * t.sy - ay * t.s;
  t.sy = t.s;
  return t;
}

// Rounds the edges, not the size, so rectangles that share an edge meet without gap or overlap. At
// scale 1.5, x 1..2 becomes 2..3 and x 2..3 starts at 3.
face_px_rect_t face_rect_to_px(const face_transform_t& t, double x, double y, double w, double h) {
  int32_t x0 = face_nearest(x * t.sx + t.ox), y0 = face_nearest(y * t.sy + t.oy);
  int32_t x1 = face_nearest((x + w) * t.sx + t.ox), y1 = face_nearest((y + h) * t.sy + t.oy);
  return {x0, y0, x1 - x0, y1 - y0};
}

face_px_rect_t face_layout_rect(const face_t* f, const face_transform_t& t, int32_t group, double x, double y,
                                double w, double h) {
  return face_rect_to_px(face_group_transform(t, f, group, x, y), x, y, w, h);
}

// Moves the point so that the stretched transform puts it at uniform distance from the anchor.
// With sx 2, s 1, ax 10 and x 14 the result is 12: pixel 24, 4 from the anchor's 20.
void face_path_anchor_adjust(const face_transform_t& t, const face_path_anchor_t* a, double* x, double* y) {
  if (a->x_set) *x += (t.sx - t.s) * (a->ax - *x) / t.sx;
  if (a->y_set) *y += (t.sy - t.s) * (a->ay - *y) / t.sy;
}

// The box around the points of the present segments. Without points, or with a box that is flat in
// either direction, it returns false and leaves box alone.
bool face_segment_bounds(const face_t* f, face_rect_t* box) {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int s = 0; s < FACE_SEGMENTS; s++) {
    if (!f->segment_present[s]) continue;
    const face_segment_t& seg = f->segments[s];
    for (int i = 0; i < seg.count; i++) {
      if (!any) x0 = x1 = seg.x[i], y0 = y1 = seg.y[i], any = true;
      x0 = std::fmin(x0, seg.x[i]), x1 = std::fmax(x1, seg.x[i]);
      y0 = std::fmin(y0, seg.y[i]), y1 = std::fmax(y1, seg.y[i]);
    }
  }
  if (!any || x1 <= x0 || y1 <= y0) return false;
  *box = {x0, y0, x1 - x0, y1 - y0};
  return true;
}
