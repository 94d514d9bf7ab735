// Zoom and window sizing as pure functions: the default and opening zoom,
// the fit ratio, the saved per-model value, the zoom steps and their menu
// labels, snapping, proportional sizing and the edge zones of a window
// without title and menu bars.
#pragma once
#include <cstddef>
#include <cstdint>

#include "native/face_geometry.h"

enum { ZOOM_STEPS_MAX = 64, ZOOM_STEP_ID_FIRST = 6000, ZOOM_STEP_ID_CURRENT = 6064 };

// The zoom that makes the larger side `side_pixels` (600, 300 for the
// HP-01) at 96 DPI, scaled by the DPI (at least 96); 1 for a bitmap skin of
// a faceplate pac and when either side is 0.
double zoom_default(bool pac_bitmap, uint32_t dpi, int32_t width, int32_t height, bool model_01);

double zoom_fit_ratio(double picture_w, double picture_h, double frame_w, double frame_h, double work_w, double work_h);

// What the window measures for the zoom steps and the fit.
struct zoom_fit_info_t {
  double default_zoom;
  double picture_w, picture_h;  // at the default zoom
  double frame_w, frame_h;
  double work_w, work_h;
  double monitor_h;
  bool open;  // a calculator is open
};

// The fit ratio of the picture at the default zoom (0 without a calculator).
double zoom_fit_of(const zoom_fit_info_t *info);
// The largest zoom at which the window fits the work area.
double zoom_largest_fitting(const zoom_fit_info_t *info);
// The zoom a calculator opens at without a saved zoom.
double zoom_opening(const zoom_fit_info_t *info);
// The zoom of a saved ModelZoom value; false when it lies outside 1000 to
// 320000 (0.1 to 32 times the default).
bool zoom_from_saved(uint32_t value, const zoom_fit_info_t *info, double *zoom);
// The value saved for a zoom; false when the ratio to the default lies
// outside 0.1 to 32 or rounds to 0.
bool zoom_to_saved(double zoom, double default_zoom, uint32_t *value);

// The zoom shown now: the cached zoom while the client and base sizes are
// the cached ones, else the smaller ratio of client to base size; 1 with a
// zero base size.
struct zoom_cache_t {
  double zoom;
  int32_t client_w, client_h, base_w, base_h;
};
double zoom_current(const zoom_cache_t *cache, int32_t client_w, int32_t client_h, int32_t base_w, int32_t base_h);

// The steps (multiples of the default zoom): 0.5, 0.75, 1, 1.5, 2, ... while
// at most max(fit, 3) x 1.0001, at most 64. Returns the count.
int zoom_steps_build(double fit, double *steps);
bool zoom_step_fits(const zoom_fit_info_t *info, double step);
// The next larger (or smaller) step from the ratio r, when it fits; -1.
int zoom_step_next(const zoom_fit_info_t *info, const double *steps, int count, double r, bool larger);
// The step shown checked for the ratio r, or -1 when r lies between steps.
int zoom_step_current(const double *steps, int count, double r);
// Where the extra item of a ratio between steps goes: the index of the first
// step above it.
int zoom_step_insert_at(const double *steps, int count, double r);
// "%gx" of a step; the extra item's text ("1.23x", "1.3x", "2x").
void zoom_step_label(double step, char *out, size_t cap);
void zoom_ratio_label(double r, char *out, size_t cap);

// A zoom near a half multiple of the base snapped to it (base 0: none).
double snap_zoom(double z, double base);

// Keeps the picture's proportions for a sizing edge (1 left to 8 bottom
// right); false when nothing was changed.
bool sizing_keep_aspect(int edge, rect_t *window, int32_t frame_w, int32_t frame_h, int32_t picture_w,
                        int32_t picture_h, int32_t min_w, int32_t min_h, double snap_base);

// The edge under a client point of a window without title and menu bars:
// 0 none, else the sizing codes; `in_grip` gives 8.
int borderless_edge_at(int32_t client_w, int32_t client_h, int32_t x, int32_t y, bool in_grip);
// The new window rectangle of an edge drag from `start` moved by (dx, dy),
// at least min_w by min_h.
rect_t borderless_drag_rect(int edge, const rect_t &start, int32_t dx, int32_t dy, int32_t min_w, int32_t min_h);

enum { SIZE_GRIP_SIDE = 14, SIZE_GRIP_INSET = 20 };

// Whether a window point lies inside the window's region.
typedef bool (*region_contains_fn)(void *user, int32_t x, int32_t y);

// The size grip of a window without title and menu bars: a 14 x 14 square
// in client coordinates, its corner i + 1 pixels inside the client's lower
// right corner for i from 20 on. Without a region (contains none) the first
// square is taken; with one, the first whose rows all have both ends inside
// the region (client point + offset). Empty (all 0) when resizing is not
// allowed or no square fits.
rect_t size_grip_rect(bool allowed, int32_t client_w, int32_t client_h, region_contains_fn contains, void *user,
                      int32_t offset_x, int32_t offset_y);
