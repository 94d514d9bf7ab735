/*
 * Runs tables of worked pixels through four blend functions and compares whole 32-bit words, so a
 * rounding change of one step in any channel fails. The products are rounded as (value * weight +
 * 127) / 255, which lets each expected word be checked by hand. The functions differ in what
 * weights the colour and in the alpha they leave behind.
 */
#include "render/pixel_blend.h"

#include <gtest/gtest.h>

namespace {

TEST(PixelBlend, BlendColorsRoundsAndIsOpaque) {
  struct row {
    uint32_t dst, src, coverage, expected;
  } rows[] = {
      {0xFFFFFFFF, 0xFFFF0000, 128, 0xFFFF7F7F},  // (255*127 + 127) / 255 = 127
      {0x00000000, 0x00FFFFFF, 255, 0xFFFFFFFF},  // alphas play no part
      {0x12345678, 0xFF000000, 0, 0xFF345678},
      {0xFF000000, 0xFF010101, 128, 0xFF010101},  // (128 + 127) / 255 = 1, not 128 >> 8 = 0
      {0xFF0000FF, 0xFF000000, 0x1FF, 0xFF000000},  // only the low byte of the coverage counts
  };
  for (const auto& r : rows) EXPECT_EQ(blend_colors(r.dst, r.src, r.coverage), r.expected) << std::hex << r.expected;
}

// Between the two extremes the colour's own alpha is ignored and the result is opaque: 255 * 51 /
// 255 = 51 = 0x33.
TEST(PixelBlend, CoveragePixel) {
  struct row {
    uint32_t pixel, color, coverage, expected;
  } rows[] = {
      {0x11223344, 0x80FF0000, 0, 0x11223344},
      {0x11223344, 0x80FF0000, 255, 0x80FF0000},  // the colour word unchanged, its alpha too
      {0x00000000, 0x80FFFFFF, 51, 0xFF333333},
  };
  for (const auto& r : rows) {
    uint32_t p = r.pixel;
    blend_coverage_pixel(&p, r.color, r.coverage);
    EXPECT_EQ(p, r.expected);
  }
}

// Alpha and coverage are first joined into e = (alpha * coverage + 127) / 255, which is also the
// return value.
TEST(PixelBlend, ColorPixelUsesTheColourAlpha) {
  struct row {
    uint32_t pixel, color, coverage, expected, effective;
  } rows[] = {
      {0xFF000000, 0x7FFFFFFF, 1, 0xFF000000, 0},      // 127 + 127 < 255: untouched
      {0x00000000, 0x80FFFFFF, 1, 0x01010101, 1},      // 128 + 127 = 255: e = 1
      {0x00000000, 0xFFFF0000, 255, 0xFFFF0000, 255},  // full: the colour, opaque
      {0x40000000, 0x80FFFFFF, 255, 0xA0808080, 128},  // alpha 128 + (64 * 127 + 127) / 255 = 160
  };
  for (const auto& r : rows) {
    uint32_t p = r.pixel;
    EXPECT_EQ(blend_color_pixel(&p, r.color, r.coverage), r.effective);
    EXPECT_EQ(p, r.expected) << std::hex << r.expected;
  }
}

// The colour is added as it stands to the pixel weighted by 255 - alpha; only the pixel is
// multiplied.
TEST(PixelBlend, Premultiplied) {
  struct row {
    uint32_t pixel, color, expected;
  } rows[] = {
      {0xFF123456, 0x00FFFFFF, 0xFF123456},
      {0xFF123456, 0xFF00FF00, 0xFF00FF00},
      {0xFFFFFFFF, 0x80800000, 0xFFFF7F7F},  // 127 + 128 = 255 red; 127 green and blue
      {0xFFFFFFFF, 0x80FF0000, 0xFFFF7F7F},  // a colour above its alpha clamps at 255
      {0xFF646464, 0x40202020, 0xFF6B6B6B},  // (100*191+127)/255 = 75, + 32
  };
  for (const auto& r : rows) {
    uint32_t p = r.pixel;
    blend_premultiplied(&p, r.color);
    EXPECT_EQ(p, r.expected) << std::hex << r.expected;
  }
}

}  // namespace
