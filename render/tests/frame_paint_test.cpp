#include "render/frame/frame_paint.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using picture = std::vector<uint32_t>;

TEST(FramePaint, DigitOffsets) {
  struct row {
    int32_t count, span, pitch, cell;
    std::vector<int32_t> expected;
  } rows[] = {
      {4, 100, 0, 9, {0, 33, 67, 100}},  // rounded to the nearest
      {3, 0, 12, 9, {0, 12, 24}},
      {3, 0, 0, 9, {0, 9, 18}},   // pitch below 1: the cell width
      {1, 50, 7, 9, {0}},         // one digit with a span: no division by zero
      {2, 31, 0, 9, {0, 31}},
  };
  for (const auto& r : rows) {
    std::vector<int32_t> got;
    for (int32_t i = 0; i < r.count; i++) got.push_back(frame_digit_offset(i, r.count, r.span, r.pitch, r.cell));
    EXPECT_EQ(got, r.expected) << r.count << " digits, span " << r.span;
  }
}

TEST(FramePaint, StoreAndFillClip) {
  picture f(4 * 3, 0);
  frame_store_pixel(f.data(), 4, 3, 3, 2, 0x12345678);
  frame_store_pixel(f.data(), 4, 3, 4, 0, 1);
  frame_store_pixel(f.data(), 4, 3, -1, 0, 1);
  EXPECT_EQ(f[11], 0x12345678u);
  EXPECT_EQ(std::count(f.begin(), f.end(), 1u), 0);
  frame_fill_rect(f.data(), 4, 3, -2, 1, 3, 5, 7);
  EXPECT_EQ(f, (picture{0, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0x12345678}));
}

TEST(FramePaint, AnnunciatorPixelsByDarknessAndAlpha) {
  // Image pixels, their RGB read as one number: just above 0x7F7F7F, exactly
  // 0x7F7F7F, red 0x7F with green and blue 0xFF (0x7FFFFF, above), then half
  // alpha and alpha 0.
  const picture image = {0xFF7F7F80, 0xFF7F7F7F, 0xFF7FFFFF, 0x80000000, 0x00000000};
  struct row {
    bool bitmap;
    picture expected;
  } rows[] = {
      {true, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF7F7F7F, 0xFFFFFFFF}},
      {false, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF}},  // face skins use every pixel
  };
  for (const auto& r : rows) {
    picture f(5, 0xFFFFFFFF);
    frame_draw_annunciator(f.data(), 5, 1, image.data(), 5, 1, 0, 0, 5, 1, 0, 0, 0xFF000000, r.bitmap);
    EXPECT_EQ(f, r.expected) << r.bitmap;
  }
  // Rectangle and display corner place it; reads stay inside the image.
  picture f(3 * 2, 0xFFFFFFFF);
  frame_draw_annunciator(f.data(), 3, 2, image.data(), 5, 1, 1, 0, 9, 9, 1, 1, 0xFF00FF00, false);
  EXPECT_EQ(f, (picture{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF00FF00}));
}

TEST(FramePaint, SwitchThresholdAndTheme) {
  const picture image = {0x80FFFFFF, 0x81000000, 0xFF123456};
  picture f(3, 0xFF0000FF);
  frame_draw_switch(f.data(), 3, 1, image.data(), 3, 1, 0, 0);
  EXPECT_EQ(f, (picture{0xFF0000FF, 0x81000000, 0xFF123456}));  // alpha 128 skipped, 129 copied unchanged
  f.assign(3, 0xFF0000FF);
  frame_draw_switch(f.data(), 3, 1, image.data(), 3, 1, 1, 0);  // clipped at the right
  EXPECT_EQ(f, (picture{0xFF0000FF, 0xFF0000FF, 0x81000000}));

  picture t = {0x00000000, 0x80FF0000, 0xFF000000};
  frame_apply_theme(t.data(), 3, 0xFFFFFFFF);
  EXPECT_EQ(t, (picture{0xFFFFFFFF, 0xFFFF7F7F, 0xFF000000}));  // (255 * 127 + 127) / 255 = 127
  picture none = {0x00000000};
  frame_apply_theme(none.data(), 1, 0);
  EXPECT_EQ(none[0], 0u);
}

TEST(FramePaint, PressedKeys) {
  picture f = {0xFF808080, 0xFFFFFFFF, 0x00FF00FF, 0xFF010203};
  frame_darken_rect(f.data(), 2, 2, 0, 0, 5, 1);
  frame_darken_rect(f.data(), 2, 2, 0, 1, 1, 1);
  EXPECT_EQ(f, (picture{0xFF404040, 0xFF7F7F7F, 0xFF7F007F, 0xFF010203}));

  const picture base = {1, 2, 3, 4};
  picture frame = {9, 9, 9, 9};
  const picture key = {2, 5};  // 2 x 1 at (1, 0): pixel 2 equals the base, 5 differs
  frame_draw_pressed_picture(frame.data(), base.data(), 2, 2, key.data(), 0, 0, 2, 1);
  EXPECT_EQ(frame, (picture{2, 5, 9, 9}));
  frame_draw_pressed_picture(frame.data(), base.data(), 2, 2, key.data(), 1, 1, 2, 1);
  EXPECT_EQ(frame, (picture{2, 5, 9, 2}));  // clipped to its first column
}

}  // namespace
