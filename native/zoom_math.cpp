/*
 * Computes zooms, zoom steps and window rectangles from the numbers passed in, without window
 * calls or stored state. A zoom is screen pixels per picture pixel; a ratio is a zoom divided by
 * the default zoom, and fits, steps and saved values are ratios. The rectangle functions share the
 * edge numbers of WM_SIZING: 1 left, 2 right, 3 top, 4 top left, 5 top right, 6 bottom, 7 bottom
 * left, 8 bottom right.
 */
#include "native/zoom_math.h"

#include <cmath>
#include <cstdio>

double zoom_default(bool pac_bitmap, uint32_t dpi, int32_t width, int32_t height, bool model_01) {
  if (pac_bitmap) return 1.0;
  if (width <= 0 || height <= 0) return 1.0;
  if (dpi < 96) dpi = 96;
  double side = width > height ? width : height;
  // Scales the longer side to 600 pixels at 96 DPI: a side of 1200 gives 0.5, or 0.75 at 144 DPI.
  return dpi * (model_01 ? 300.0 : 600.0) / 96.0 / side;
}

double zoom_fit_ratio(double pw, double ph, double fw, double fh, double ww, double wh) {
  if (pw <= 0 || ph <= 0) return 1.0;
  // With 800 available and a frame of 16, the half pixel leaves 783.5, which still rounds to no
  // more than 784.
  double a = (ww - fw - 0.5) / pw, b = (wh - fh - 0.5) / ph;
  return a < b ? a : b;
}

double zoom_fit_of(const zoom_fit_info_t *i) {
  if (!i->open) return 0;
  return zoom_fit_ratio(i->picture_w, i->picture_h, i->frame_w, i->frame_h, i->work_w, i->work_h);
}

double zoom_largest_fitting(const zoom_fit_info_t *i) {
  return i->default_zoom * zoom_fit_ratio(i->picture_w, i->picture_h, i->frame_w, i->frame_h, i->work_w, i->work_h);
}

double zoom_opening(const zoom_fit_info_t *i) {
  if (i->picture_w <= 0 || i->picture_h <= 0) return i->default_zoom;
  // Aims for half the monitor's height without going below the default, then yields to the fit. A
  // picture 400 high on a 1080 monitor gives 1.35, but a fit of 1.2 wins.
  double grow = 0.5 * i->monitor_h / i->picture_h;
  if (grow < 1) grow = 1;
  double fit = zoom_fit_ratio(i->picture_w, i->picture_h, i->frame_w, i->frame_h, i->work_w, i->work_h);
  return i->default_zoom * (grow < fit ? grow : fit);
}

bool zoom_from_saved(uint32_t value, const zoom_fit_info_t *i, double *zoom) {
  // 15000 means a ratio of 1.5. A zoom saved on a larger monitor is reduced to what fits now.
  double r = value / 10000.0;
  if (r < 0.1 || r > 32) return false;
  double z = i->default_zoom * r, largest = zoom_largest_fitting(i);
  *zoom = z < largest ? z : largest;
  return true;
}

bool zoom_to_saved(double zoom, double default_zoom, uint32_t *value) {
  if (default_zoom <= 0) return false;
  double r = zoom / default_zoom;
  // Written as a negated range so that NaN is refused too.
  if (!(r >= 0.1 && r <= 32)) return false;
  uint32_t v = (uint32_t)(r * 10000 + 0.5);
  if (!v) return false;
  *value = v;
  return true;
}

double zoom_current(const zoom_cache_t *c, int32_t cw, int32_t ch, int32_t bw, int32_t bh) {
  if (bw <= 0 || bh <= 0) return 1.0;
  // All four sizes must match; after any resize the zoom is the smaller of the two side ratios.
  if (c && c->zoom > 0 && c->client_w == cw && c->client_h == ch && c->base_w == bw && c->base_h == bh) return c->zoom;
  double a = (double)cw / bw, b = (double)ch / bh;
  return a < b ? a : b;
}

int zoom_steps_build(double fit, double *steps) {
  // The list reaches at least 3, and the margin keeps step 4 for a fit of 3.9999. Steps must have
  // room for ZOOM_STEPS_MAX entries and come out ascending, which the searches below rely on.
  double top = (fit > 3 ? fit : 3) * 1.0001;
  int n = 0;
  steps[n++] = 0.5;
  steps[n++] = 0.75;
  for (double v = 1.0; v <= top && n < ZOOM_STEPS_MAX; v += 0.5) steps[n++] = v;
  return n;
}

bool zoom_step_fits(const zoom_fit_info_t *i, double step) {
  if (!i->open) return false;
  return i->work_w >= i->frame_w + std::round(i->picture_w * step) &&
         i->work_h >= i->frame_h + std::round(i->picture_h * step);
}

// The half percent tolerance skips the step already shown: at 1.5015, larger finds 2 and smaller
// finds 1, not 1.5. Upwards the first match counts, downwards the last. If that step does not fit,
// the result is -1.
int zoom_step_next(const zoom_fit_info_t *i, const double *steps, int count, double r, bool larger) {
  if (!i->open) return -1;
  int found = -1;
  if (larger) {
    for (int k = 0; k < count && found < 0; k++)
      if (steps[k] > r * 1.005) found = k;
  } else {
    for (int k = 0; k < count; k++)
      if (steps[k] < r / 1.005) found = k;
  }
  return found >= 0 && zoom_step_fits(i, steps[found]) ? found : -1;
}

int zoom_step_insert_at(const double *steps, int count, double r) {
  for (int k = 0; k < count; k++)
    if (steps[k] >= r / 1.005) return k;
  return count;
}

int zoom_step_current(const double *steps, int count, double r) {
  int k = zoom_step_insert_at(steps, count, r);
  return k < count && steps[k] <= r * 1.005 ? k : -1;
}

void zoom_step_label(double step, char *out, size_t cap) { snprintf(out, cap, "%gx", step); }

void zoom_ratio_label(double r, char *out, size_t cap) {
  // Works in whole hundredths: 200 gives "2x", 150 "1.5x" and 105 "1.05x".
  long p = std::lround(r * 100);
  if (p % 100 == 0)
    snprintf(out, cap, "%ldx", p / 100);
  else if (p % 10 == 0)
    snprintf(out, cap, "%ld.%ldx", p / 100, (p % 100) / 10);
  else
    snprintf(out, cap, "%ld.%02ldx", p / 100, p % 100);
}

double snap_zoom(double z, double base) {
  if (base <= 0) return z;
  double c = z / base;
  if (c >= 0.45 && c <= 0.55) return base * 0.5;
  // Nearest half multiple: 1.56 snaps to 1.5, while 1.7 is 0.2 away and stays.
  double d = std::round(2 * c) / 2;
  if (d >= 1 && std::fabs(c - d) <= 0.1) return base * d;
  return z;
}

bool sizing_keep_aspect(int edge, rect_t *w, int32_t fw, int32_t fh, int32_t pw, int32_t ph, int32_t min_w,
                        int32_t min_h, double snap_base) {
  if (!w || pw <= 0 || ph <= 0 || edge < 1 || edge > 8) return false;
  double t = (double)(rect_width(*w) - fw) / pw;
  // Side edges follow the width, top and bottom the height, and corners the larger zoom. With a
  // 400 by 200 picture and a 16 by 40 frame, dragging the right edge to 816 gives zoom 2 and a
  // height of 440.
  if (edge != 1 && edge != 2) {
    double v = (double)(rect_height(*w) - fh) / ph;
    t = (edge == 3 || edge == 6) ? v : (t > v ? t : v);
  }
  t = snap_zoom(t, snap_base);
  // The zoom is raised as a whole to meet the minimum sizes, which keeps the proportions.
  double least = (double)(min_h - fh) / ph;
  double by_w = (double)(min_w - fw) / pw;
  if (by_w > least) least = by_w;
  if (1.0 / pw > least) least = 1.0 / pw;
  if (t < least) t = least;
  int32_t cw = (int32_t)std::lround(pw * t), ch = (int32_t)std::lround(ph * t);
  // The side opposite the dragged one stays in place; here and below, an edge that was not dragged
  // moves on the right or bottom.
  if (edge == 1 || edge == 4 || edge == 7)
    w->left = w->right - (cw + fw);
  else
    w->right = w->left + cw + fw;
  if (edge == 3 || edge == 4 || edge == 5)
    w->top = w->bottom - (ch + fh);
  else
    w->bottom = w->top + ch + fh;
  return true;
}

int borderless_edge_at(int32_t cw, int32_t ch, int32_t x, int32_t y, bool in_grip) {
  // Tested first because the grip lies inside the client, beyond the 6 pixel bands.
  if (in_grip) return 8;
  int zone = x < 6 ? 0 : (x >= cw - 6 ? 2 : 1);
  if (y < 6) return zone == 0 ? 4 : (zone == 1 ? 3 : 5);
  if (y >= ch - 6) return zone == 0 ? 7 : (zone == 1 ? 6 : 8);
  return zone == 0 ? 1 : (zone == 2 ? 2 : 0);
}

rect_t borderless_drag_rect(int edge, const rect_t &s, int32_t dx, int32_t dy, int32_t min_w, int32_t min_h) {
  rect_t r = s;
  bool left = edge == 1 || edge == 4 || edge == 7, top = edge == 3 || edge == 4 || edge == 5;
  if (edge != 3 && edge != 6) {
    // dx counts from s, so moving a left edge by -10 widens by 10. Clamping the size before
    // placing the edge keeps the opposite side still.
    int32_t width = rect_width(s) + (left ? -dx : dx);
    if (width < min_w) width = min_w;
    if (left)
      r.left = s.right - width;
    else
      r.right = s.left + width;
  }
  if (edge != 1 && edge != 2) {
    int32_t height = rect_height(s) + (top ? -dy : dy);
    if (height < min_h) height = min_h;
    if (top)
      r.top = s.bottom - height;
    else
      r.bottom = s.top + height;
  }
  return r;
}

// Steps diagonally inwards from the bottom right corner until the grip fits the region. Each row
// is tested at its two end points only; dx and dy shift client points to the region's coordinates.
// Empty when not allowed or when no place fits.
rect_t size_grip_rect(bool allowed, int32_t cw, int32_t ch, region_contains_fn contains, void *user, int32_t dx,
                      int32_t dy) {
  if (!allowed) return {};
  for (int32_t i = SIZE_GRIP_INSET; i < cw && i < ch; i++) {
    const int32_t x = cw - i - 1, y = ch - i - 1;
    bool fits = true;
    for (int32_t row = 0; contains && fits && row < SIZE_GRIP_SIDE; row++)
      fits = contains(user, x + dx, y + row + dy) && contains(user, x + SIZE_GRIP_SIDE - 1 + dx, y + row + dy);
    if (fits) return {x, y, x + SIZE_GRIP_SIDE, y + SIZE_GRIP_SIDE};
  }
  return {};
}
