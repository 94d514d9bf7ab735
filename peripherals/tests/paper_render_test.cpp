// The printer font and the paper rendering: the font's name, character map
// and dot metrics, the style choice, glyphs carrying the ink of their dots,
// and the exact dots of lines that cannot be read as characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/printer/helios_glyphs.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_render.h"
#include "peripherals/printer/printer_font.h"
#include "peripherals/printer/printer_kind.h"
#include "peripherals/tests/printer_fixture.h"

namespace {

const uint32_t WHITE = 0xFFFFFF, BLACK = 0x000000;

std::string family_name(const stbtt_fontinfo* tt) {
  int length = 0;
  const char* name = stbtt_GetFontNameString(tt, &length, STBTT_PLATFORM_ID_MICROSOFT, STBTT_MS_EID_UNICODE_BMP,
                                             STBTT_MS_LANG_ENGLISH, 1);
  std::string out;
  for (int i = 1; name && i < length; i += 2) out += name[i];  // UTF-16 big-endian, ASCII
  return out;
}

TEST(PrinterFont, FamilyCharacterMapAndDotMetrics) {
  ASSERT_TRUE(printer_font_load());
  const font_info_t* font = printer_font();
  EXPECT_EQ(family_name(&font->tt), "HPprinter");
  EXPECT_EQ(font->units_per_em, 1024u);
  for (int code : {32, 37, 42, 43, 45, 57, 60, 63, 65, 90, 97, 101, 102, 103, 105, 110, 114, 117, 120, 122})
    EXPECT_NE(printer_font_glyph(code), 0) << code;
  // Not in the font: plain ASCII it does not cover, and the PICK symbols
  // that the HP-41 glyph table does not hold (drawn as dots).
  for (int code : {33, 44, 58, 64, 91, 96, 104, 106, 108, 109, 113, 115, 118, 119, 136}) EXPECT_EQ(printer_font_glyph(code), 0) << code;
  // "I" is the three middle columns of seven rows: columns centred at
  // 53 + 107 c, rows at 37 + 86 (6 - r), each dot 92 x 74 units.
  int x0, y0, x1, y1;
  ASSERT_TRUE(stbtt_GetGlyphBox(&font->tt, printer_font_glyph('I'), &x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, 53 + 107 - 46);
  EXPECT_EQ(x1, 53 + 3 * 107 + 46);
  EXPECT_EQ(y0, 37 - 37);
  EXPECT_EQ(y1, 37 + 6 * 86 + 37);
  // "." (code 46) is one dot pair in the bottom rows of columns 1 and 2.
  ASSERT_TRUE(stbtt_GetGlyphBox(&font->tt, printer_font_glyph('.'), &x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, 53 + 107 - 46);
  EXPECT_EQ(y1, 37 + 86 + 37);
}

TEST(PaperStyle, FlagsChooseFontOrDotsByPrinterKind) {
  printer_fixture_t hp41("41cx"), hp10("10"), none("41cx", false);
  ASSERT_EQ(printer_kind(&hp41.view), PRINTER_KIND_DOTLINE);
  ASSERT_EQ(printer_kind(&hp10.view), PRINTER_KIND_HP10);
  struct row_t {
    printer_view_t* view;
    bool dot_matrix, printer_font, font;
  } rows[] = {
      {&hp41.view, false, false, false}, {&hp41.view, false, true, true},  {&hp41.view, true, true, true},
      {&hp10.view, false, false, true},  {&hp10.view, true, false, false}, {&hp10.view, true, true, false},
      {&none.view, false, true, false},  {nullptr, false, true, false},
  };
  for (const row_t& r : rows)
    EXPECT_EQ(paper_uses_font(r.view, r.dot_matrix, r.printer_font), r.font) << r.dot_matrix << r.printer_font;
}

// Ink of a region: the sum of 255 - blue over it, in dot units.
double ink(const std::vector<uint32_t>& px, int width, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) sum += (255 - (px[size_t(y) * width + x] & 0xFF)) / 255.0;
  return sum;
}

TEST(PaperRender, UnreadableLinesGetTheirExactDots) {
  printer_fixture_t f("41cx");
  std::vector<uint8_t> line(168, 0);
  line[0] = 0x01;    // column 0, dot row 0
  line[3] = 0x7F;    // a graphics column: no glyph
  line[167] = 0x80;  // dot row 7 of the last column
  f.append(line.data(), 168);
  const int W = 336, H = 40;
  std::vector<uint32_t> px(W * H, 0x12345678);
  const paper_view_t v{W, H, 2.0, 2.0, 0.0};
  ASSERT_TRUE(paper_render(&f.view, printer_kind(&f.view), &v, px.data(), WHITE, BLACK));
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const int column = x / 2, row = y / 2 - 12;  // dot row k of line 0 is paper row 12 + k
      const bool set = row >= 0 && row < 8 && (line[column] >> row & 1);
      ASSERT_EQ(px[size_t(y) * W + x], set ? BLACK : WHITE) << x << "," << y;
    }
}

TEST(PaperRender, GlyphsCarryTheInkOfTheirDots) {
  printer_fixture_t f("41cx");
  std::vector<uint8_t> line(168, 0);
  for (int c = 0; c < 4; c++) memcpy(&line[7 * c + 1], helios_glyphs[uint8_t("HP41"[c])], 5);
  f.append(line.data(), 168);
  const double scale = 3;
  const int W = 168 * 3, H = 60;
  std::vector<uint32_t> font(W * H), dots(W * H);
  const paper_view_t v{W, H, scale, scale, 0.0};
  ASSERT_TRUE(paper_render(&f.view, printer_kind(&f.view), &v, font.data(), WHITE, BLACK));
  // Each glyph's box holds as much ink as its dots (within the 1/2^24 of
  // the gain search), and the dots are drawn where no font is used.
  for (int c = 0; c < 4; c++) {
    int set = 0;
    for (int j = 0; j < 5; j++) set += __builtin_popcount(line[7 * c + 1 + j]);
    const int x = 7 * c + 1;
    EXPECT_NEAR(ink(font, W, int((x - 2) * scale), 36, int((x + 5) * scale), 60), set * scale * scale, 1.0) << c;
  }
  // At 8 pixels a dot the font's rounded dots leave paper inside the dots'
  // squares: the glyphs are drawn, not the dots.
  const int W8 = 168 * 8, H8 = 160;
  std::vector<uint32_t> big(W8 * H8);
  const paper_view_t v8{W8, H8, 8.0, 8.0, 0.0};
  ASSERT_TRUE(paper_render(&f.view, printer_kind(&f.view), &v8, big.data(), WHITE, BLACK));
  int paper_in_dots = 0;
  for (int y = 96; y < 160; y++)
    for (int x = 8; x < 48; x++) {
      const int row = y / 8 - 12;
      if (row >= 0 && row < 8 && (line[x / 8] >> row & 1)) paper_in_dots += big[size_t(y) * W8 + x] == WHITE;
    }
  EXPECT_GT(paper_in_dots, 0);
  // The gain stops at 8: glyphs this sparse carry less ink than their dots.
  EXPECT_LT(ink(big, W8, 0, 96, 6 * 8, 160), 17 * 64);  // "H": 17 dots
}

TEST(PaperRender, ScrollShowsTheLinesBelowAndRefusesBadViews) {
  printer_fixture_t f("41cx");
  std::vector<uint8_t> blank(168, 0), dot(168, 0);
  dot[10] = 0x01;
  f.append(blank.data(), 168);
  f.append(dot.data(), 168);  // line 1: its dot row 0 is paper row 22
  std::vector<uint32_t> px(168 * 10);
  const paper_view_t v{168, 10, 1.0, 1.0, 20.0};
  ASSERT_TRUE(paper_render(&f.view, printer_kind(&f.view), &v, px.data(), 0xFFFFF8, 0x202020));
  EXPECT_EQ(px[2 * 168 + 10], 0x202020u);
  EXPECT_EQ(px[2 * 168 + 11], 0xFFFFF8u);
  EXPECT_EQ(px[3 * 168 + 10], 0xFFFFF8u);
  const paper_view_t empty{0, 10, 1.0, 1.0, 0.0}, flat{168, 10, 0.0, 1.0, 0.0};
  EXPECT_FALSE(paper_render(&f.view, 3, &empty, px.data(), WHITE, BLACK));
  EXPECT_FALSE(paper_render(&f.view, 3, &flat, px.data(), WHITE, BLACK));
  EXPECT_FALSE(paper_render(&f.view, 3, &v, nullptr, WHITE, BLACK));
}

}  // namespace
