// The pixel passes of the card in the face, and fitting its texts.
#include <gtest/gtest.h>

#include <cstring>

#include "peripherals/cards/card_face_pixels.h"
#include "peripherals/cards/card_text_fit.h"

namespace {

TEST(CardFacePixels, PremultiplyByCoverage) {
  struct row_t {
    uint32_t pixel;
    uint8_t coverage;
    bool text;
    uint32_t want;
  } rows[] = {
      {0xFF393836, 255, false, 0xFF393836},  // full coverage of an opaque pixel keeps it
      {0xFF393836, 128, false, 0x801D1C1B},  // (128 x 0x39 + 127) / 255 = 0x1D
      {0x80FFFFFF, 255, false, 0x80808080},  // a half-transparent picture pixel
      {0x80FFFFFF, 128, false, 0x40404040},  // (128 x 128 + 127) / 255 = 64
      {0xFF123456, 0, false, 0x00000000},
      {0x00FFFFFF, 128, true, 0x80808080},   // text: the coverage alone is the alpha
      {0x00FFFFFF, 1, true, 0x01010101},
      {0x00000000, 255, true, 0xFF000000},   // the black band
  };
  for (const row_t& r : rows) {
    uint32_t p = r.pixel;
    card_face_premultiply(&p, &r.coverage, 1, r.text);
    EXPECT_EQ(p, r.want) << std::hex << r.pixel << " coverage " << std::dec << int(r.coverage);
  }
}

TEST(CardFacePixels, OneBitMaskCopiesEveryPixelThatIsNotClear) {
  const uint32_t picture[4] = {0x00FFFFFF, 0x01102030, 0xFF393836, 0x00000000};
  uint32_t mask[4], image[4];
  card_face_mask_split(picture, 4, mask, image);
  const uint32_t want_mask[4] = {0x00FFFFFF, 0, 0, 0x00FFFFFF};
  const uint32_t want_image[4] = {0, 0xFF102030, 0xFF393836, 0};
  const uint32_t window[4] = {0xFF445566, 0xFF445566, 0xFFFFFFFF, 0xFF0A0B0C};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(mask[i], want_mask[i]) << i;
    EXPECT_EQ(image[i], want_image[i]) << i;
    // AND then OR onto the window: transparent pixels keep the face.
    const uint32_t shown = ((window[i] & mask[i]) | image[i]) & 0xFFFFFF;
    EXPECT_EQ(shown, ((picture[i] >> 24) ? picture[i] : window[i]) & 0xFFFFFF) << i;
  }
}

// Line height 1.25 x the font height; 6 pixels a byte at height 10.
bool fake_font(void* calls, int32_t height, const char* text, int32_t* line, int32_t* width) {
  ++*static_cast<int*>(calls);
  *line = height * 5 / 4;
  *width = int32_t(strlen(text)) * height * 6 / 10;
  return true;
}

TEST(CardFontFit, LargestHeightThatFitsBothWays) {
  struct row_t {
    int32_t box_h, start, box_w;
    const char* text;
    int32_t want;
  } rows[] = {
      {20, 20, 1000, "[AB]", 16},  // line 20 at 16; 17 gives 21
      {19, 20, 1000, "[AB]", 15},
      {20, 20, 24, "[AB]", 10},   // 4 bytes: width 24 at 10 ..
      {20, 20, 23, "[AB]", 9},    // .. 21 at 9
      {20, 8, 1000, "[AB]", 8},   // never above the start height
      {0, 20, 1000, "", 0},       // nothing fits a row of no height
      {20, 20, 0, "WW", 0},       // nor a text in no width
  };
  for (const row_t& r : rows) {
    int calls = 0;
    EXPECT_EQ(card_font_fit(r.box_h, r.start, r.text, r.box_w, fake_font, &calls), r.want)
        << r.box_h << " " << r.box_w << " " << r.text;
  }
}

bool fake_label(void*, const char* text, double size, text_metrics_t* m) {
  m->advance = double(strlen(text)) * size * 0.6;
  m->ascent = size * 0.8;
  m->descent = size * 0.2;
  m->line_height = size * 1.2;
  return true;
}

TEST(CardLabelLayout, ShiftedPartFirstAndSizeKeptInRange) {
  const int32_t box[4] = {10, 20, 60, 40};
  text_fit_t fit;
  ASSERT_TRUE(card_label_layout(box, 12, "SIN; f: COS", fake_label, nullptr, &fit));
  ASSERT_EQ(fit.line_count, 2);
  EXPECT_STREQ(fit.lines[0].text, "COS");
  EXPECT_TRUE(fit.lines[0].shifted);
  EXPECT_STREQ(fit.lines[1].text, "SIN");
  EXPECT_FALSE(fit.lines[1].shifted);
  EXPECT_EQ(fit.size, 12);
  EXPECT_GE(fit.lines[0].line_top, 21);  // inside the box shrunk by one pixel
  // A maximum of 1 still tries size 8; one of 500 starts at 128.
  ASSERT_TRUE(card_label_layout(box, 1, "R/S", fake_label, nullptr, &fit));
  EXPECT_EQ(fit.size, 8);
  const int32_t big[4] = {0, 0, 2000, 2000};
  ASSERT_TRUE(card_label_layout(big, 500, "R/S", fake_label, nullptr, &fit));
  EXPECT_EQ(fit.size, 128);
  // A box too small for one line at size 8 keeps no line.
  const int32_t flat[4] = {0, 0, 60, 8};
  if (card_label_layout(flat, 12, "R/S", fake_label, nullptr, &fit)) {
    EXPECT_EQ(fit.line_count, 0);
  }
  const int32_t none[4] = {0, 0, 2, 2};
  EXPECT_FALSE(card_label_layout(none, 12, "R/S", fake_label, nullptr, &fit));
}

}  // namespace
