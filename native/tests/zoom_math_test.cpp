// Zoom and sizing: default and opening zoom, saved values, steps and their
// labels, snapping, proportional sizing and the borderless edge drag.
#include "native/zoom_math.h"

#include <gtest/gtest.h>

namespace {

zoom_fit_info_t info_for(double picture_w, double picture_h, double work_w, double work_h, double monitor_h) {
  zoom_fit_info_t i = {};
  i.default_zoom = 1;
  i.picture_w = picture_w;
  i.picture_h = picture_h;
  i.frame_w = 16;
  i.frame_h = 59;
  i.work_w = work_w;
  i.work_h = work_h;
  i.monitor_h = monitor_h;
  i.open = true;
  return i;
}

TEST(ZoomMath, DefaultZoom) {
  struct row_t {
    bool pac;
    uint32_t dpi;
    int32_t w, h;
    bool hp01;
    double zoom;
  } rows[] = {
      {false, 144, 300, 600, false, 1.5}, {false, 144, 300, 600, true, 0.75}, {true, 192, 300, 600, false, 1.0},
      {false, 72, 600, 300, false, 1.0},  {false, 96, 0, 600, false, 1.0},    {false, 96, 300, 0, false, 1.0},
      {false, 96, 1200, 400, false, 0.5},
  };
  for (const row_t& r : rows) EXPECT_DOUBLE_EQ(zoom_default(r.pac, r.dpi, r.w, r.h, r.hp01), r.zoom) << r.dpi;
}

TEST(ZoomMath, FitOpeningAndSavedValues) {
  EXPECT_DOUBLE_EQ(zoom_fit_ratio(0, 100, 0, 0, 1000, 1000), 1);
  EXPECT_DOUBLE_EQ(zoom_fit_ratio(100, 200, 10.5, 20.5, 211, 421), 2);
  // A small calculator opens at half the monitor's height.
  zoom_fit_info_t small = info_for(200, 300, 1024, 738, 768);
  EXPECT_DOUBLE_EQ(zoom_opening(&small), 768 * 0.5 / 300);
  // A large one at the default zoom; one too large for the work area fits it.
  zoom_fit_info_t large = info_for(300, 700, 1024, 738, 768);
  EXPECT_DOUBLE_EQ(zoom_opening(&large), (738 - 59 - 0.5) / 700);
  zoom_fit_info_t mid = info_for(300, 500, 1024, 738, 768);
  EXPECT_DOUBLE_EQ(zoom_opening(&mid), 1);
  // A saved 20000 is twice the default, unless the work area is too small.
  zoom_fit_info_t roomy = info_for(100, 200, 4000, 4000, 4000);
  double z = 0;
  EXPECT_TRUE(zoom_from_saved(20000, &roomy, &z));
  EXPECT_DOUBLE_EQ(z, 2);
  EXPECT_TRUE(zoom_from_saved(20000, &large, &z));
  EXPECT_DOUBLE_EQ(z, zoom_largest_fitting(&large));
  struct row_t {
    uint32_t value;
    bool valid;
  } saved[] = {{999, false}, {1000, true}, {320000, true}, {320001, false}, {0, false}};
  for (const row_t& r : saved) EXPECT_EQ(zoom_from_saved(r.value, &roomy, &z), r.valid) << r.value;
  uint32_t v = 0;
  EXPECT_TRUE(zoom_to_saved(3, 1.5, &v));
  EXPECT_EQ(v, 20000u);
  EXPECT_TRUE(zoom_to_saved(0.1, 1, &v));
  EXPECT_EQ(v, 1000u);
  EXPECT_FALSE(zoom_to_saved(0.0999, 1, &v));
  EXPECT_TRUE(zoom_to_saved(32, 1, &v));
  EXPECT_FALSE(zoom_to_saved(32.01, 1, &v));
  EXPECT_FALSE(zoom_to_saved(1, 0, &v));
}

TEST(ZoomMath, CurrentZoomFromTheCacheOrTheSizes) {
  zoom_cache_t c = {1.23, 246, 369, 200, 300};
  EXPECT_DOUBLE_EQ(zoom_current(&c, 246, 369, 200, 300), 1.23);
  EXPECT_DOUBLE_EQ(zoom_current(&c, 400, 900, 200, 300), 2);
  EXPECT_DOUBLE_EQ(zoom_current(&c, 246, 369, 0, 300), 1);
  c.zoom = 0;
  EXPECT_DOUBLE_EQ(zoom_current(&c, 246, 369, 200, 300), 1.23);
}

TEST(ZoomMath, StepsAndTheirMenuLabels) {
  double s[ZOOM_STEPS_MAX];
  int n = zoom_steps_build(0, s);
  ASSERT_EQ(n, 7);
  const double without[] = {0.5, 0.75, 1, 1.5, 2, 2.5, 3};
  for (int i = 0; i < n; i++) EXPECT_DOUBLE_EQ(s[i], without[i]);
  EXPECT_EQ(zoom_steps_build(4.2, s), 9);  // up to 4
  EXPECT_EQ(zoom_steps_build(1000, s), ZOOM_STEPS_MAX);
  n = zoom_steps_build(0, s);
  EXPECT_EQ(zoom_step_current(s, n, 1.0), 2);
  EXPECT_EQ(zoom_step_current(s, n, 1.004), 2);
  EXPECT_EQ(zoom_step_current(s, n, 1.23), -1);
  EXPECT_EQ(zoom_step_insert_at(s, n, 1.23), 3);  // between 1x and 1.5x
  char text[16];
  zoom_ratio_label(1.23, text, sizeof text);
  EXPECT_STREQ(text, "1.23x");
  zoom_ratio_label(1.3, text, sizeof text);
  EXPECT_STREQ(text, "1.3x");
  zoom_ratio_label(2.001, text, sizeof text);
  EXPECT_STREQ(text, "2x");
  zoom_ratio_label(1.05, text, sizeof text);
  EXPECT_STREQ(text, "1.05x");
  zoom_step_label(0.75, text, sizeof text);
  EXPECT_STREQ(text, "0.75x");
  zoom_step_label(2, text, sizeof text);
  EXPECT_STREQ(text, "2x");
}

TEST(ZoomMath, NextStepFitsTheWorkArea) {
  // A picture of 200 x 300 at the default, frame 16 x 59, work area 1024 x 738:
  // 2x needs 659 rows and fits, 2.5x needs 809 and does not.
  zoom_fit_info_t i = info_for(200, 300, 1024, 738, 768);
  double s[ZOOM_STEPS_MAX];
  int n = zoom_steps_build(zoom_fit_of(&i), s);
  EXPECT_TRUE(zoom_step_fits(&i, 2));
  EXPECT_FALSE(zoom_step_fits(&i, 2.5));
  EXPECT_EQ(zoom_step_next(&i, s, n, 1.0, true), 3);    // 1.5x
  EXPECT_EQ(zoom_step_next(&i, s, n, 1.5, true), 4);    // 2x
  EXPECT_EQ(zoom_step_next(&i, s, n, 2.0, true), -1);   // 2.5x does not fit: Zoom In grays
  EXPECT_EQ(zoom_step_next(&i, s, n, 0.5, false), -1);  // nothing below 0.5x: Zoom Out grays
  EXPECT_EQ(zoom_step_next(&i, s, n, 0.75, false), 0);
  EXPECT_EQ(zoom_step_next(&i, s, n, 1.23, false), 2);  // back to 1x
  zoom_fit_info_t closed = {};
  EXPECT_EQ(zoom_step_next(&closed, s, n, 1.0, true), -1);
  EXPECT_FALSE(zoom_step_fits(&closed, 0.5));
}

TEST(ZoomMath, SnapNearHalfMultiples) {
  struct row_t {
    double z, base, result;
  } rows[] = {{1.04, 1, 1},    {0.52, 1, 0.5}, {1.25, 1, 1.25}, {0.45, 1, 0.5},  {0.44, 1, 0.44},
              {0.56, 1, 0.56}, {2.09, 2, 2},   {1.58, 1, 1.5},  {1.61, 1, 1.61}, {1.3, 0, 1.3}};
  for (const row_t& r : rows) EXPECT_DOUBLE_EQ(snap_zoom(r.z, r.base), r.result) << r.z << " of " << r.base;
}

TEST(ZoomMath, ProportionalSizingByEdge) {
  // Picture 100 x 200, frame 10 x 30.
  struct row_t {
    int edge;
    rect_t in, out;
    double snap;
  } rows[] = {
      {2, {0, 0, 210, 0}, {0, 0, 210, 430}, 0},          // right: width decides
      {1, {50, 100, 260, 100}, {50, 100, 260, 530}, 0},  // left moves the left side... and the bottom
      {6, {0, 0, 0, 430}, {0, 0, 210, 430}, 0},          // bottom: height decides
      {4, {0, 0, 310, 430}, {0, 0, 310, 630}, 0},        // top-left: the larger scale, bottom-right stays
      {8, {0, 0, 114, 238}, {0, 0, 110, 230}, 1},        // 1.04 snaps to 1
      {8, {0, 0, 20, 40}, {0, 0, 110, 230}, 0},          // at least the minimum size
  };
  for (const row_t& r : rows) {
    rect_t w = r.in;
    ASSERT_TRUE(sizing_keep_aspect(r.edge, &w, 10, 30, 100, 200, 110, 230, r.snap)) << r.edge;
    EXPECT_EQ(rect_width(w), rect_width(r.out)) << r.edge;
    EXPECT_EQ(rect_height(w), rect_height(r.out)) << r.edge;
    if (r.edge == 4) {
      EXPECT_EQ(w.right, r.in.right);
      EXPECT_EQ(w.bottom, r.in.bottom);
    }
    if (r.edge == 1) {
      EXPECT_EQ(w.right, r.in.right);
    }
  }
  rect_t w = {0, 0, 100, 100};
  EXPECT_FALSE(sizing_keep_aspect(0, &w, 0, 0, 100, 200, 0, 0, 0));
  EXPECT_FALSE(sizing_keep_aspect(9, &w, 0, 0, 100, 200, 0, 0, 0));
  EXPECT_FALSE(sizing_keep_aspect(2, &w, 0, 0, 0, 200, 0, 0, 0));
  EXPECT_FALSE(sizing_keep_aspect(2, nullptr, 0, 0, 100, 200, 0, 0, 0));
}

TEST(ZoomMath, BorderlessEdgesAndDrag) {
  struct row_t {
    int x, y, edge;
  } rows[] = {{0, 0, 4},     {5, 5, 4},     {6, 0, 3}, {193, 0, 3}, {194, 0, 5},   {0, 100, 1},
              {199, 100, 2}, {100, 100, 0}, {6, 6, 0}, {0, 294, 7}, {100, 299, 6}, {199, 299, 8}};
  for (const row_t& r : rows) EXPECT_EQ(borderless_edge_at(200, 300, r.x, r.y, false), r.edge) << r.x << "," << r.y;
  EXPECT_EQ(borderless_edge_at(200, 300, 100, 100, true), 8);
  rect_t start = {100, 100, 300, 400};
  rect_t r = borderless_drag_rect(4, start, -20, -30, 50, 50);
  EXPECT_EQ(r.left, 80);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 400);
  r = borderless_drag_rect(3, start, 500, 10, 50, 50);  // top: no width change
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.top, 110);
  r = borderless_drag_rect(2, start, -500, 0, 50, 60);  // at least the minimum
  EXPECT_EQ(rect_width(r), 50);
  EXPECT_EQ(r.left, 100);
}

// A region with a cut-off lower right corner: points with x + y above a limit
// lie outside it.
bool inside_diagonal(void* limit, int32_t x, int32_t y) { return x + y <= *static_cast<int32_t*>(limit); }

TEST(ZoomMath, SizeGripPlace) {
  struct row_t {
    bool allowed;
    int32_t cw, ch;
    bool region;
    int32_t dx, dy;
    rect_t grip;
  } rows[] = {
      {false, 200, 300, false, 0, 0, {0, 0, 0, 0}},        // resizing not allowed: none
      {true, 200, 300, false, 0, 0, {179, 279, 193, 293}},  // the first square, 21 pixels in
      {true, 21, 21, false, 0, 0, {0, 0, 14, 14}},          // i = 20 is still below both sides
      {true, 20, 100, false, 0, 0, {0, 0, 0, 0}},           // and here it is not
      // The corner square's far end (x + 13, y + 13) must lie in the region:
      // 2x + 26 <= 300 first at x = 137 (i = 62); the client offset moves
      // the square in the window.
      {true, 200, 200, true, 0, 0, {137, 137, 151, 151}},
      {true, 200, 200, true, 5, 7, {131, 131, 145, 145}},
      {true, 30, 30, true, 200, 200, {0, 0, 0, 0}},  // no square fits the region
  };
  int32_t limit = 300;
  for (const row_t& r : rows) {
    const rect_t g = size_grip_rect(r.allowed, r.cw, r.ch, r.region ? inside_diagonal : nullptr, &limit, r.dx, r.dy);
    EXPECT_EQ(g.left, r.grip.left) << r.cw << " x " << r.ch;
    EXPECT_EQ(g.top, r.grip.top) << r.cw << " x " << r.ch;
    EXPECT_EQ(g.right, r.grip.right) << r.cw << " x " << r.ch;
    EXPECT_EQ(g.bottom, r.grip.bottom) << r.cw << " x " << r.ch;
  }
}

}  // namespace
