/*
 * Works out rectangles, scaling choices and hit codes by arithmetic alone, drawing nothing.
 * fit_rect_for places the picture in the client area, and its result is what the mapping and
 * scaling functions take as fit. Right and bottom edges are exclusive throughout.
 */
#include "native/face_geometry.h"

rect_t fit_rect_for(int32_t client_w, int32_t client_h, int32_t picture_w, int32_t picture_h) {
  if (client_h < 1) client_h = 1;
  if (picture_w <= 0 || picture_h <= 0 || client_w <= 0) return {0, 0, client_w, client_h};
  double sx = (double)client_w / picture_w, sy = (double)client_h / picture_h;
  // The smaller ratio keeps both sides inside: a 200 x 100 picture in a 400 x 300 client gives s =
  // 2, a 400 x 200 area and top 50.
  double s = sx < sy ? sx : sy;
  int32_t w = (int32_t)(picture_w * s), h = (int32_t)(picture_h * s);
  int32_t left = (client_w - w) / 2, top = (client_h - h) / 2;
  return {left, top, left + w, top + h};
}

bool fit_point_to_picture(const rect_t& fit, int32_t picture_w, int32_t picture_h, int32_t x, int32_t y,
                          int32_t* px, int32_t* py) {
  int64_t fw = rect_width(fit), fh = rect_height(fit);
  // Rejecting an empty fit also keeps the divisions below off zero. With left 0, width 400 and a
  // picture 200 wide, x = 399 maps to 199, the last column.
  if (fw <= 0 || fh <= 0 || x < fit.left || y < fit.top || x >= fit.right || y >= fit.bottom) return false;
  *px = (int32_t)((int64_t)(x - fit.left) * picture_w / fw);
  *py = (int32_t)((int64_t)(y - fit.top) * picture_h / fh);
  return true;
}

bool fit_is_integral(const rect_t& fit, int32_t picture_w, int32_t picture_h) {
  int32_t fw = rect_width(fit), fh = rect_height(fit);
  if (picture_w <= 0 || picture_h <= 0) return false;
  return picture_w <= fw && picture_h <= fh && fw % picture_w == 0 && fh % picture_h == 0;
}

static bool same_size(const rect_t& fit, int32_t picture_w, int32_t picture_h) {
  return rect_width(fit) == picture_w && rect_height(fit) == picture_h;
}

bool paint_wants_lanczos(const rect_t& fit, int32_t picture_w, int32_t picture_h, uint32_t method) {
  return method == 0 && !same_size(fit, picture_w, picture_h) && !fit_is_integral(fit, picture_w, picture_h);
}

int paint_scaling(const rect_t& fit, int32_t picture_w, int32_t picture_h, uint32_t method, bool have_scaled_copy) {
  // Tested first because equal sizes also pass fit_is_integral and would otherwise be stretched.
  if (same_size(fit, picture_w, picture_h)) return PAINT_COPY;
  if (have_scaled_copy && paint_wants_lanczos(fit, picture_w, picture_h, method)) return PAINT_SCALED_COPY;
  // When method 0 wanted a Lanczos copy but the cache had none, neither test holds and the
  // halftone stretch is used.
  if (method == 2 || fit_is_integral(fit, picture_w, picture_h)) return PAINT_STRETCH_NEAREST;
  return PAINT_STRETCH_HALFTONE;
}

int border_hit_test(const rect_t& w, int32_t x, int32_t y, int32_t border) {
  bool left = x < w.left + border, right = x >= w.right - border;
  bool top = y < w.top + border, bottom = y >= w.bottom - border;
  // A corner is where two border strips overlap, so testing a single side first would hide it.
  if (top && left) return NC_HIT_TOPLEFT;
  if (top && right) return NC_HIT_TOPRIGHT;
  if (bottom && left) return NC_HIT_BOTTOMLEFT;
  if (bottom && right) return NC_HIT_BOTTOMRIGHT;
  if (left) return NC_HIT_LEFT;
  if (right) return NC_HIT_RIGHT;
  if (top) return NC_HIT_TOP;
  if (bottom) return NC_HIT_BOTTOM;
  return NC_HIT_CLIENT;
}
