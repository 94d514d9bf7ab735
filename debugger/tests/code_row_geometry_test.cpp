// The code row's icon size by row height and its three columns.
#include <gtest/gtest.h>

#include "debugger/code_row_geometry.h"

namespace {

TEST(CodeRowGeometry, IconSizeByRowHeight) {
  const struct {
    int height, icon;
  } rows[] = {{9, 6}, {10, 6}, {11, 7}, {20, 16}, {21, 12}, {40, 12}};
  for (const auto& r : rows) {
    code_row_geometry_t g = code_row_geometry(0, 100, 300, 100 + r.height, 7);
    EXPECT_EQ(g.icon, r.icon) << r.height;
    EXPECT_EQ(g.icon_top, 100 + (r.height - r.icon) / 2) << r.height;
  }
  code_row_geometry_t g = code_row_geometry(10, 0, 300, 16, 7);
  EXPECT_EQ(g.icon_left, 13);
  EXPECT_EQ(g.circle_left, 13 + 12 + 5);
  EXPECT_EQ(g.text_left, 30 + 12 + 6);
}

TEST(CodeRowGeometry, ColumnsKeepTheSmallerReserve) {
  // Text at 38 (3 + 12 + 5 + 12 + 6); a number column of 4 characters of 7
  // pixels; the middle from 76, up to the right edge less 12 and a reserve.
  const struct {
    int right;
    int middle_right;
  } rows[] = {
      {76 + 196, 76 + 196 - 12 - 98},      // half the remaining width is 14 characters
      {76 + 198, 76 + 198 - 12 - 98},      // wider: 14 characters
      {76 + 194, 76 + 194 - 12 - 97},      // narrower: half the remaining width
  };
  for (const auto& r : rows) {
    code_row_geometry_t g = code_row_geometry(0, 0, r.right, 16, 7);
    EXPECT_EQ(g.number.left, 38);
    EXPECT_EQ(g.number.right, 38 + 28);
    EXPECT_EQ(g.middle.left, 76);
    EXPECT_EQ(g.middle.right, r.middle_right) << r.right;
    EXPECT_EQ(g.last.left, r.middle_right + 8);
    EXPECT_EQ(g.last.right, r.right - 4);
  }
}

}  // namespace
