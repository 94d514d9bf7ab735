// The picture's place in the client area, the point mapping, the choice of
// scaling and the border hit test.
#include <gtest/gtest.h>

#include "native/face_geometry.h"

namespace {

// Checks the arithmetic that places the calculator picture in a window, with plain rectangles and
// no window open. The fit rectangle comes first: the point mapping undoes its offset and scale,
// and the scaling choice compares its size with the picture's. Right and bottom edges are
// exclusive throughout. The border hit test stands apart and works on the window's own rectangle.
TEST(FaceGeometry, FitRectangleKeepsTheAspect) {
  // The smaller of 800/400 and 600/600 is the scale, here 1, and the spare 400 pixels of width are
  // halved to give left = 200.
  rect_t r = fit_rect_for(800, 600, 400, 600);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(rect_width(r), 400);
  EXPECT_EQ(rect_height(r), 600);
  r = fit_rect_for(401, 1200, 400, 600);  // width decides: s = 401 / 400
  EXPECT_EQ(rect_width(r), 401);
  // 600 x 401 / 400 is 601.5, cut down to 601.
  EXPECT_EQ(rect_height(r), 601);
  EXPECT_EQ(r.top, (1200 - 601) / 2);
  r = fit_rect_for(640, 480, 0, 0);  // no calculator: the whole client area
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 480);
}

TEST(FaceGeometry, ClientPointsMapOntoThePicture) {
  const rect_t fit = {10, 20, 810, 1220};  // twice a 400 x 600 picture
  int32_t x = -1, y = -1;
  ASSERT_TRUE(fit_point_to_picture(fit, 400, 600, 10, 20, &x, &y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // The last pixel inside: (809 - 10) / 2 = 399.5 and (1219 - 20) / 2 = 599.5, both cut down, so
  // the results stay within the picture.
  ASSERT_TRUE(fit_point_to_picture(fit, 400, 600, 809, 1219, &x, &y));
  EXPECT_EQ(x, 399);
  EXPECT_EQ(y, 599);
  ASSERT_TRUE(fit_point_to_picture(fit, 400, 600, 13, 23, &x, &y));
  EXPECT_EQ(x, 1) << "truncated";
  EXPECT_FALSE(fit_point_to_picture(fit, 400, 600, 810, 500, &x, &y));
  EXPECT_FALSE(fit_point_to_picture(fit, 400, 600, 9, 500, &x, &y));
  // An empty rectangle contains no point, so the mapping has to refuse before it scales by a zero
  // width.
  EXPECT_FALSE(fit_point_to_picture({0, 0, 0, 0}, 400, 600, 0, 0, &x, &y));
}

TEST(FaceGeometry, ScalingChoice) {
  struct row_t {
    rect_t fit;
    uint32_t method;
    bool cached;
    int expected;
  };
  // Scales 1, 2 and 1.07 for a 400 x 600 picture. An unscaled picture is copied whatever the
  // method, and where it stands does not matter.
  const rect_t same = {5, 5, 405, 605}, twice = {0, 0, 800, 1200}, odd = {0, 0, 428, 642};
  const row_t rows[] = {
      {same, 0, false, PAINT_COPY},
      {same, 2, false, PAINT_COPY},
      {twice, 0, true, PAINT_STRETCH_NEAREST},  // integral: nearest even for Lanczos
      {twice, 1, false, PAINT_STRETCH_NEAREST},
      {odd, 0, true, PAINT_SCALED_COPY},
      {odd, 0, false, PAINT_STRETCH_HALFTONE},  // the cache gave nothing
      {odd, 1, true, PAINT_STRETCH_HALFTONE},
      {odd, 2, true, PAINT_STRETCH_NEAREST},
      {{0, 0, 200, 300}, 0, false, PAINT_STRETCH_HALFTONE},  // smaller is never integral
  };
  for (const row_t& r : rows)
    EXPECT_EQ(paint_scaling(r.fit, 400, 600, r.method, r.cached), r.expected)
        << rect_width(r.fit) << " method " << r.method;
  // Lanczos is wanted only for method 0 at a scale that is not a whole number, the same case in
  // which paint_scaling can use the cached picture.
  EXPECT_FALSE(paint_wants_lanczos(twice, 400, 600, 0));
  EXPECT_TRUE(paint_wants_lanczos(odd, 400, 600, 0));
  EXPECT_FALSE(paint_wants_lanczos(odd, 400, 600, 1));
}

TEST(FaceGeometry, BorderHitTest) {
  const rect_t w = {100, 100, 300, 200};
  struct row_t {
    int32_t x, y;
    int code;
  };
  // The border is 6 pixels deep on each side: x 105 is still on the left edge and 106 is client,
  // while 294 is on the right edge and 293 is client. Where two edges meet, the corner wins.
  const row_t rows[] = {{100, 100, NC_HIT_TOPLEFT},    {299, 100, NC_HIT_TOPRIGHT}, {100, 199, NC_HIT_BOTTOMLEFT},
                        {299, 199, NC_HIT_BOTTOMRIGHT}, {105, 150, NC_HIT_LEFT},     {294, 150, NC_HIT_RIGHT},
                        {200, 105, NC_HIT_TOP},        {200, 194, NC_HIT_BOTTOM},   {106, 106, NC_HIT_CLIENT},
                        {293, 193, NC_HIT_CLIENT}};
  for (const row_t& r : rows) EXPECT_EQ(border_hit_test(w, r.x, r.y, 6), r.code) << r.x << "," << r.y;
}

}  // namespace
