// The legend markup typesetter: measures of its constructs, the shapes it
// draws for arrows and symbols, and the path texts behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/fonts/builtin_fonts.h"
#include "render/markup/markup.h"

namespace {

// With no canvas, markup_glyph still returns the advance, so this reads a width without drawing.
// The expected widths of the tests are sums of these, which ties them to the loaded font instead
// of to fixed numbers.
double glyph_width(uint32_t c, double s, bool variable = false) { return markup_glyph(nullptr, c, 0, 0, s, 0, variable); }

// An opaque white picture with a canvas over it. c.pixels points into px and c.bounds into b, so a
// copy's canvas would still refer to the original object. b holds left, top, right and bottom and
// starts inside out, so the first point taken in by minimum and maximum sets all four.
struct canvas_t {
  std::vector<uint32_t> px;
  picture_canvas_t c;
  double b[4] = {1e9, 1e9, -1e9, -1e9};
  // unit_width equals the width, so on the 100 pixel canvases path coordinate 300 lands at pixel
  // 3. With measure set, the extents of what is drawn can be read back from b.
  canvas_t(int32_t w, int32_t h, bool measure = false) : px(size_t(w) * h, 0xFFFFFFFFu) {
    c.pixels = px.data();
    c.width = w;
    c.height = h;
    c.unit_width = w;
    if (measure) c.bounds = b;
  }
  uint32_t at(int x, int y) const { return px[size_t(y) * c.width + x]; }
};

// The two settings reset in TearDown are made without a canvas and so outlive a test. The arrow
// test ends with card pictures on and a scale of 0.5, which would change the widths in whichever
// test runs next.
struct markup_fixture_t : testing::Test {
  void SetUp() override { ASSERT_TRUE(fonts_load_builtin()); }
  void TearDown() override {
    markup_set_card_pictures(false);
    markup_set_horizontal_scale(1);
  }
};

TEST_F(markup_fixture_t, MeasureTable) {
  const double s = 10;
  // At size 10 the parts of a fraction are set at 7.2, and the fraction is 1 wider than its wider
  // part.
  const double digit = glyph_width('1', 7.2), digit2 = glyph_width('2', 7.2);
  const double a = glyph_width('A', s);
  const double i = glyph_width('i', s);
  struct measure_case_t {
    const char* text;
    double width;
  };
  // At size 10, scripts are set at 7.4, stacks at 8 and the big group at 16, whether or not its
  // brace is closed. A box has margins of at least 7.2 and a total width of at least 21. Accents
  // add no width: the long sum with -3 and +2 times x comes down to a + A + 3x. A variable letter
  // that is not accepted, and an unknown command, are measured as their literal characters,
  // backslash and braces included.
  const measure_case_t cases[] = {
      {"x^{2}", glyph_width('x', s) + glyph_width('2', 7.4)},
      {"x_{2}", glyph_width('x', s) + glyph_width('2', 7.4)},
      {"\\frac{1}{2}", std::max(digit, digit2) + 1},
      {"\\frac{1}", digit + 1},  // the second group is optional
      {"\\stack{1}{2}", std::max(glyph_width('1', 8), glyph_width('2', 8)) + 1},
      {"\\var{q}", glyph_width('\\', s) + glyph_width('v', s) + glyph_width('a', s) + glyph_width('r', s) +
                       glyph_width('{', s) + glyph_width('q', s) + glyph_width('}', s)},
      {"\\var{x}", glyph_width('x', 12, true)},
      {"\\var{E}", glyph_width('E', 10, true)},
      {"\\key{}", 4.4},
      {"\\box{A}", a + 2 * std::max(7.2, (21 - a) / 2)},
      {"\\box{i}", 21},  // narrow: margin (21 - w) / 2 on each side
      {"\\big{abc", glyph_width('a', 16) + glyph_width('b', 16) + glyph_width('c', 16)},
      {"\\big{abc}", glyph_width('a', 16) + glyph_width('b', 16) + glyph_width('c', 16)},
      {"\\large{a}\\small{a}\\raise{a}", glyph_width('a', 12.5) + glyph_width('a', 8.4) + glyph_width('a', 7.4)},
      {"\\dot{a}\\ddot{A}\\bar{x}\\vec{x}\\hat{x}", 4 * glyph_width('x', s) + glyph_width('a', s) + a - 3 * glyph_width('x', s) + 2 * glyph_width('x', s)},
      {"\\nothing", glyph_width('\\', s) + glyph_width('n', s) + glyph_width('o', s) * 1 + glyph_width('t', s) +
                        glyph_width('h', s) + glyph_width('i', s) + glyph_width('n', s) + glyph_width('g', s)},
  };
  (void)i;
  for (const measure_case_t& c : cases) EXPECT_NEAR(markup_width(c.text, s, 0), c.width, 1e-9) << c.text;
  // spacing applies to characters, not to groups, and markup_width leaves the last one out
  EXPECT_NEAR(markup_width("ab", s, 0.1), glyph_width('a', s) + glyph_width('b', s) + 1, 1e-9);
  // inside a group the characters keep their spacing
  EXPECT_NEAR(markup_width("\\box{WW}", s, 0.1), 2 * glyph_width('W', s) + 2 + 2 * 7.2 - 1, 1e-9);
}

// Draws the text once as a whole and once glyph by glyph, then compares every pixel. The
// superscript must land exactly where a 7.4 glyph does with its baseline 5 higher, at 25 instead
// of 30.
TEST_F(markup_fixture_t, SuperscriptIsDrawnSmallerAndHigher) {
  canvas_t whole(80, 40), parts(80, 40);
  const double w = markup_draw(&whole.c, "x^{2}", 5, 30, 10, 0, 0xFF000000u);
  const double wx = markup_glyph(&parts.c, 'x', 5, 30, 10, 0xFF000000u, false);
  markup_glyph(&parts.c, '2', 5 + wx, 25, 7.4, 0xFF000000u, false);
  EXPECT_EQ(whole.px, parts.px);
  EXPECT_NEAR(w, wx + glyph_width('2', 7.4), 1e-9);
}

TEST_F(markup_fixture_t, FractionBarAndAccentHeights) {
  // measuring canvases at 0.01 pixel per path unit
  canvas_t bar(100, 100, true);
  // With both groups empty only the bar is left to measure: 1 wide and 0.7 thick, from 3.6 to 4.3
  // above the baseline. The tolerance of 0.011 is just over one path unit.
  markup_draw(&bar.c, "\\frac{}{}", 0, 50, 10, 0, 0xFF000000u);
  EXPECT_NEAR(bar.b[1], 50 - 4.3, 0.011);
  EXPECT_NEAR(bar.b[3], 50 - 3.6, 0.011);
  EXPECT_NEAR(bar.b[2] - bar.b[0], 1, 0.011);
  struct hat_case_t {
    const char* text;
    double base;  // base line of the hat above the baseline
  };
  // The hat sits lower over x than over a capital, and a variable letter follows its plain form.
  // For x the base is 7.696 + 1.4 = 9.096, so the apex is at 50 - 9.096 - 2.2 = 38.704; for A it
  // is at 50 - 11.8 - 2.2 = 36.
  const hat_case_t hats[] = {{"\\hat{x}", 1.04 * 0.74 * 10 + 1.4}, {"\\hat{A}", 1.04 * 10 + 1.4},
                             {"\\hat{\\var{x}}", 1.04 * 0.74 * 10 + 1.4}, {"\\hat{\\var{E}}", 1.04 * 10 + 1.4}};
  for (const hat_case_t& h : hats) {
    canvas_t m(100, 100, true);
    markup_draw(&m.c, h.text, 0, 50, 10, 0, 0xFF000000u);
    EXPECT_NEAR(m.b[1], 50 - h.base - 2.2, 0.011) << h.text;  // the apex, 0.22 s above the base line
  }
  canvas_t bar_x(100, 100, true);
  markup_draw(&bar_x.c, "\\bar{x}", 0, 50, 10, 0, 0xFF000000u);
  // The bar's height leaves out the factor 1.04 of the hat: 7.4 + 1.4 = 8.8, and its top is 0.85
  // higher, at 40.35.
  EXPECT_NEAR(bar_x.b[1], 50 - (0.74 * 10 + 1.4) - 0.85, 0.011);
}

TEST_F(markup_fixture_t, KeycapAndBoxFrames) {
  canvas_t key(100, 100, true);
  // An empty key has a frame 3 wide that starts 0.6 after the pen. With the advance of 4.4 from
  // the measure table this leaves 0.8 behind it.
  markup_draw(&key.c, "\\key{}", 10, 50, 10, 0, 0xFF000000u);
  EXPECT_NEAR(key.b[0], 10.6, 0.011);
  EXPECT_NEAR(key.b[2], 10.6 + 3, 0.011);
  EXPECT_NEAR(key.b[1], 50.3 - 8, 0.011);
  EXPECT_NEAR(key.b[3], 50.3, 0.011);
  canvas_t box(100, 100, true);
  // A narrow letter gives the smallest box, a square of 21: x from 10 to 31 and y from 33.8 to
  // 54.8.
  markup_draw(&box.c, "\\box{i}", 10, 50, 10, 0, 0xFF000000u);
  EXPECT_NEAR(box.b[0], 10, 0.011);
  EXPECT_NEAR(box.b[2], 31, 0.011);
  EXPECT_NEAR(box.b[1], 50 - 16.2, 0.011);
  EXPECT_NEAR(box.b[3], 50 + 4.8, 0.011);
}

TEST_F(markup_fixture_t, GroupsAndVariableCodes) {
  struct end_case_t {
    const char* text;
    size_t at;
  };
  // The text begins just behind an opening brace. Nested pairs are skipped, so in "a{b}c}d" the
  // brace at 5 is found and not the one at 3. Without a matching brace the answer is the end of
  // the text, as for "a{b".
  const end_case_t ends[] = {{"ab}c", 2}, {"a{b}c}d", 5}, {"a{b", 3}, {"}", 0}, {"", 0}};
  for (const end_case_t& e : ends) {
    const char* end = e.text + std::strlen(e.text);
    EXPECT_EQ(size_t(markup_group_end(e.text, end) - e.text), e.at) << e.text;
  }
  struct var_case_t {
    const char* text;
    char code;
  };
  // A code needs one accepted letter and the closing brace straight after it; text behind the
  // brace does not matter. Code 0 is what makes \var{q} come out as literal text in the measure
  // table.
  const var_case_t vars[] = {{"\\var{E}", 'E'}, {"\\var{x}", 'x'}, {"\\var{y}+", 'y'}, {"\\var{z}", 'z'},
                             {"\\var{q}", 0},   {"\\var{xy}", 0},  {"\\var{x", 0},     {"\\vaR{x}", 0}};
  for (const var_case_t& v : vars) EXPECT_EQ(markup_var_code(v.text, v.text + std::strlen(v.text)), v.code) << v.text;
}

TEST_F(markup_fixture_t, PathTexts) {
  canvas_t m(100, 100, true);
  // A malformed number is not a failure: the points before it are kept and the call still
  // succeeds. Had parsing gone on, 5000 would have widened the bounds to 50.
  ASSERT_TRUE(fill_path(&m.c, "M 0 0 L 100 0 L 100 100 L 12 x L 5000 5000", 0xFF000000u, false));
  EXPECT_NEAR(m.b[2], 1, 1e-9);  // stopped at "12 x"
  canvas_t half(100, 100, true);
  ASSERT_TRUE(fill_path(&half.c, "M 0 0 L 300 0 L 300 1", 0xFF000000u, false));
  EXPECT_NEAR(half.b[2], 3, 1e-9);
  canvas_t range(100, 100, true);
  // 32767 is the largest signed 16-bit value. The bottom stays at 0 because the point after the
  // bad one, which would reach 0.5, is not read either.
  ASSERT_TRUE(fill_path(&range.c, "M 0 0 L 32767 0 L 0 32768 L 0 50", 0xFF000000u, false));
  EXPECT_NEAR(range.b[2], 327.67, 1e-9);  // 32768 does not fit 16 bits: parsing stops
  EXPECT_NEAR(range.b[3], 0, 1e-9);
  // drawing: a 10 x 10 square in a 100 pixel picture, even-odd hole
  canvas_t d(100, 100);
  // The outer square spans pixels 10 to 30 and the inner one 15 to 25, so (12, 12) lies on the
  // ring and (20, 20) in the hole.
  ASSERT_TRUE(fill_path(&d.c, "M 1000 1000 L 3000 1000 L 3000 3000 L 1000 3000 Z M 1500 1500 L 2500 1500 L 2500 2500 L 1500 2500 Z",
                        0xFF102030u, true));
  EXPECT_EQ(d.at(12, 12), 0xFF102030u);
  EXPECT_EQ(d.at(20, 20), 0xFFFFFFFFu);
  // origin offsets move drawn paths
  canvas_t o(100, 100);
  // The square moves from 10..30 to 15..35, so column 12 is left empty and column 16 is painted.
  o.c.origin_x = 5;
  ASSERT_TRUE(fill_path(&o.c, "M 1000 1000 L 3000 1000 L 3000 3000 L 1000 3000 Z", 0xFF102030u, false));
  EXPECT_EQ(o.at(12, 12), 0xFFFFFFFFu);
  EXPECT_EQ(o.at(16, 12), 0xFF102030u);
}

TEST_F(markup_fixture_t, NotchRaisesShapesAndGlyphsBelowItsLine) {
  canvas_t raised(60, 60), plain(60, 60);
  raised.c.notch_line = 20;
  raised.c.notch_shift = 3;
  markup_glyph(&raised.c, 'A', 10, 50, 20, 0xFF000000u, false);
  markup_glyph(&plain.c, 'A', 10, 47, 20, 0xFF000000u, false);
  EXPECT_EQ(raised.px, plain.px);
  canvas_t above(60, 60), above_plain(60, 60);
  // With the line at 55 the baseline 50 is above it, and the shift must have no effect.
  above.c.notch_line = 55;
  above.c.notch_shift = 3;
  markup_glyph(&above.c, 'A', 10, 50, 20, 0xFF000000u, false);
  markup_glyph(&above_plain.c, 'A', 10, 50, 20, 0xFF000000u, false);
  EXPECT_EQ(above.px, above_plain.px);
  canvas_t rect(100, 100, true);
  rect.c.notch_line = 20;
  rect.c.notch_shift = 3;
  fill_rect(&rect.c, 10, 40, 20, 50, 0xFF000000u);
  EXPECT_NEAR(rect.b[1], 37, 1e-9);
}

TEST_F(markup_fixture_t, ArrowsAreShapesOnCardPictures) {
  const double s = 20;
  EXPECT_NEAR(glyph_width(0x2192, s), glyph_width(0xE108, s), 1e-12);  // the legend font's own arrow
  EXPECT_NEAR(glyph_width(0x2794, s), 1.12 * s, 1e-12);                 // always a shape
  EXPECT_NEAR(glyph_width(0x2B06, s), 0.94 * s, 1e-12);
  // The checks above need card pictures off: there 0x2192 takes its advance from the font, while
  // from here on it is a shape 1.12 times the size.
  markup_set_card_pictures(true);
  struct arrow_case_t {
    uint32_t c;
    double advance;
  };
  const arrow_case_t arrows[] = {{0x2190, 1.12}, {0x2192, 1.12}, {0x2193, 0.82}, {0x2191, 0.82}, {0x2B06, 0.94},
                                 {0x25B8, 0.1 + 0.72}, {0x25BC, 0.1 + 0.84}};
  for (const arrow_case_t& a : arrows) EXPECT_NEAR(glyph_width(a.c, s), a.advance * s, 1e-12) << std::hex << a.c;
  // The scale acts on both parts of the triangle's advance: 0.1 x 20 + 0.72 x 20 = 16.4 becomes 1
  // + 7.2 = 8.2.
  markup_set_horizontal_scale(0.5);
  EXPECT_NEAR(glyph_width(0x25B8, s), 0.05 * s + 0.5 * 0.72 * s, 1e-12);
}

TEST_F(markup_fixture_t, FixedShapes) {
  const double s = 40;
  EXPECT_NEAR(glyph_width(0x21C6, s), 0.86 * s, 1e-12);
  EXPECT_NEAR(glyph_width(0x21D4, s), 1.14 * s, 1e-12);
  EXPECT_NEAR(glyph_width(0x25B5, s), 1.2 * s, 1e-12);
  // the hollow triangle: its middle stays empty under the non-zero rule
  canvas_t tri(80, 80);
  markup_glyph(&tri.c, 0x25B5, 10, 60, s, 0xFF000000u, false);
  // Probes (34, 48), inside the triangle, and then (34, 58), on its lower side.
  EXPECT_EQ(tri.at(int(10 + 0.6 * s), int(60 - 0.3 * s)), 0xFFFFFFFFu);
  EXPECT_EQ(tri.at(int(10 + 0.6 * s), 58), 0xFF000000u);  // the base
  // the exchange arrows: the upper one in gold on the light card colour
  canvas_t swap(80, 80);
  // Only this text colour turns the upper arrow gold, compared with the black drawing below. The
  // probes fall on (29, 28) in the upper arrow and (25, 51) in the lower one, which keeps the text
  // colour.
  markup_glyph(&swap.c, 0x21C6, 10, 60, s, 0xFFF3F1EAu, false);
  EXPECT_EQ(swap.at(int(10 + 0.08 * s + 0.4 * s), int(60 - 0.78 * s)), 0xFFD0BF1Bu);
  EXPECT_EQ(swap.at(int(10 + 0.08 * s + 0.3 * s), int(60 - 0.22 * s)), 0xFFF3F1EAu);
  canvas_t swap_dark(80, 80);
  markup_glyph(&swap_dark.c, 0x21C6, 10, 60, s, 0xFF000000u, false);
  EXPECT_EQ(swap_dark.at(int(10 + 0.08 * s + 0.4 * s), int(60 - 0.78 * s)), 0xFF000000u);
  // the double arrow: its bar and the diamond's left corner, hollow between
  canvas_t dbl(80, 80);
  markup_glyph(&dbl.c, 0x21D4, 10, 60, s, 0xFF000000u, false);
  // The centre is (31, 40). The left corner lies 0.48 x 40 = 19.2 further left, near x 12, so the
  // last probe steps one pixel inwards to meet solid colour.
  const int cx = int(10 + 0.53 * s), cy = int(60 - 0.49 * s);
  EXPECT_EQ(dbl.at(cx, cy), 0xFF000000u);
  EXPECT_EQ(dbl.at(cx - 8, cy), 0xFFFFFFFFu);
  EXPECT_EQ(dbl.at(int(10 + 0.53 * s - 0.48 * s) + 1, cy), 0xFF000000u);
}

// XOR and multiply over whole pixel words, wrapping at 64 bits, so the order of the pixels counts
// as well as their values. The golden number below depends on both constants.
uint64_t picture_hash(const std::vector<uint32_t>& px) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t v : px) h = (h ^ v) * 1099511628211ull;
  return h;
}

TEST_F(markup_fixture_t, ShapeGoldens) {
  // every shape drawn once at size 24 on a card picture
  markup_set_card_pictures(true);
  canvas_t c(400, 40);
  double x = 4;
  for (uint32_t ch : {0x2190u, 0x2192u, 0x2193u, 0x2191u, 0x2B06u, 0x25B8u, 0x25BCu, 0x21C6u, 0x21D4u, 0x25B5u}) {
    // Each returned advance places the next shape. The advances add up to 9.78 x 24 = 234.72, so
    // the row ends at 238.72 and fits the 400 pixels.
    x += markup_glyph(&c.c, ch, x, 32, 24, 0xFF202020u, false);
  }
  EXPECT_NEAR(x, 4 + 24 * (1.12 + 1.12 + 0.82 + 0.82 + 0.94 + 0.82 + 0.94 + 0.86 + 1.14 + 1.2), 1e-9);
  // A change of one pixel's rounding in any of the ten shapes changes this value. The message
  // prints the new hash in hexadecimal, while the constant is decimal.
  EXPECT_EQ(picture_hash(c.px), 10140164475306000673ull) << std::hex << picture_hash(c.px);
}

TEST_F(markup_fixture_t, RoundedRectAndLongPolygons) {
  canvas_t r(40, 40);
  // The call takes no colour; the fill is the fixed 0xFFFBFAF6. With radius 6 the straight part of
  // the top edge starts at 5 + 6 = 11.
  ASSERT_TRUE(fill_rounded_rect(&r.c, 5, 5, 30, 20, 6));
  EXPECT_EQ(r.at(20, 15), 0xFFFBFAF6u);
  EXPECT_EQ(r.at(5, 5), 0xFFFFFFFFu);    // the corner is cut
  EXPECT_EQ(r.at(11, 5), 0xFFFBFAF6u);   // where the top edge starts
  // a polygon of many points is cut at the path text's room and still drawn
  std::vector<picture_point_t> many;
  // 400 steps of 0.0157 radians make almost a full turn, a circle of radius 15 around (20, 20).
  for (int i = 0; i < 400; ++i) many.push_back({20 + 15 * std::cos(i * 0.0157), 20 + 15 * std::sin(i * 0.0157)});
  canvas_t p(40, 40);
  EXPECT_TRUE(fill_polygon(&p.c, many.data(), int32_t(many.size()), 0xFF000000u));
}

}  // namespace
