#include <gtest/gtest.h>

#include <vector>

#include "image/pixels/argb_composite.h"

namespace {

TEST(ArgbComposite, OverRule) {
  struct over_case {
    uint32_t dst, src, out;
  };
  const over_case cases[] = {
      {0xFF0000FF, 0xFFFF0000, 0xFFFF0000},  // opaque source replaces
      {0xFF0000FF, 0x00FF0000, 0xFF0000FF},  // transparent source keeps
      {0x00000000, 0x00FFFFFF, 0x00000000},  // nothing over nothing
      {0xFF0000FF, 0x80FF0000, 0xFF80007F},  // half red over blue
      {0x00123456, 0x80FF0000, 0x80FF0000},  // over a transparent pixel the source stays
      {0x80000000, 0x80FFFFFF, 0xC0AAAAAA},
  };
  for (const over_case& c : cases) EXPECT_EQ(argb_over(c.dst, c.src), c.out) << std::hex << c.dst << " " << c.src;
}

TEST(ArgbComposite, BlockIsClippedToTheDestination) {
  std::vector<uint32_t> dst(4 * 3, 0xFF000000);
  std::vector<uint32_t> src(3 * 2, 0xFFFFFFFF);
  // Hanging over the left and top edges: only its bottom-right 2 x 1 lands.
  EXPECT_EQ(composite_argb_over(dst.data(), 4, 3, src.data(), 3, 2, -1, -1), 1);
  EXPECT_EQ(dst[0], 0xFFFFFFFFu);
  EXPECT_EQ(dst[1], 0xFFFFFFFFu);
  EXPECT_EQ(dst[2], 0xFF000000u);
  EXPECT_EQ(dst[4], 0xFF000000u);
  // Over the right and bottom edges.
  EXPECT_EQ(composite_argb_over(dst.data(), 4, 3, src.data(), 3, 2, 2, 2), 1);
  EXPECT_EQ(dst[4 * 2 + 2], 0xFFFFFFFFu);
  EXPECT_EQ(dst[4 * 2 + 3], 0xFFFFFFFFu);
  EXPECT_EQ(dst[4 * 2 + 1], 0xFF000000u);
  // Entirely outside.
  EXPECT_EQ(composite_argb_over(dst.data(), 4, 3, src.data(), 3, 2, 4, 0), 0);
  EXPECT_EQ(composite_argb_over(dst.data(), 4, 3, src.data(), 3, 2, -3, 0), 0);
}

}  // namespace
