// Where the calculator picture lies in the main window's client area, how a
// client point maps onto it, how it is scaled there, and the hit test of a
// window without title bar.
#pragma once
#include <cstdint>

struct rect_t {
  int32_t left, top, right, bottom;
};

inline int32_t rect_width(const rect_t& r) { return r.right - r.left; }
inline int32_t rect_height(const rect_t& r) { return r.bottom - r.top; }

// The picture centred in the client area at the largest size that keeps its
// aspect; the whole client area without a picture.
rect_t fit_rect_for(int32_t client_w, int32_t client_h, int32_t picture_w, int32_t picture_h);

// A client point inside the fit rectangle as a picture point (64-bit
// products, truncated); false outside it.
bool fit_point_to_picture(const rect_t& fit, int32_t picture_w, int32_t picture_h, int32_t x, int32_t y,
                          int32_t* px, int32_t* py);

enum paint_scaling_t : int {
  PAINT_COPY = 0,              // the picture size is the fit size
  PAINT_SCALED_COPY = 1,       // a Lanczos copy from the scaled-image cache, copied 1:1
  PAINT_STRETCH_HALFTONE = 2,  // the system stretches with averaging
  PAINT_STRETCH_NEAREST = 3,   // the system stretches to the nearest pixel
};
// The fit size is a whole multiple of the picture in both directions.
bool fit_is_integral(const rect_t& fit, int32_t picture_w, int32_t picture_h);
// Whether the paint asks the cache for a Lanczos copy (not 1:1, not integral,
// method 0).
bool paint_wants_lanczos(const rect_t& fit, int32_t picture_w, int32_t picture_h, uint32_t method);
// How the picture is put into the fit rectangle; have_scaled_copy says
// whether the cache gave a copy.
int paint_scaling(const rect_t& fit, int32_t picture_w, int32_t picture_h, uint32_t method, bool have_scaled_copy);

// The system's hit-test codes of a window edge.
enum nc_hit_t : int {
  NC_HIT_CLIENT = 1,
  NC_HIT_LEFT = 10,
  NC_HIT_RIGHT = 11,
  NC_HIT_TOP = 12,
  NC_HIT_TOPLEFT = 13,
  NC_HIT_TOPRIGHT = 14,
  NC_HIT_BOTTOM = 15,
  NC_HIT_BOTTOMLEFT = 16,
  NC_HIT_BOTTOMRIGHT = 17,
};
// A screen point against the window rectangle with a border of `border`
// pixels: corners first, then the edges, else the client code.
int border_hit_test(const rect_t& window, int32_t x, int32_t y, int32_t border);
