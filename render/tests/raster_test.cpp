// The polygon scan converter, compact paths, thick lines, arcs and the
// glyph and text painters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/fonts/builtin_fonts.h"
#include "render/raster/glyph_draw.h"
#include "render/raster/line_draw.h"
#include "render/raster/path_fill.h"
#include "render/raster/polygon_fill.h"
#include "render/text/text_measure.h"

namespace {

// Owns its pixels, so it can be returned and compared by value. The default fill 0 suits the mask
// tests, and the blending tests pass opaque white. at() does not check its coordinates.
struct picture_t {
  int32_t w, h;
  std::vector<uint32_t> px;
  picture_t(int32_t width, int32_t height, uint32_t fill = 0) : w(width), h(height), px(size_t(width) * height, fill) {}
  uint32_t at(int32_t x, int32_t y) const { return px[size_t(y) * w + x]; }
};

// Each contour is a flat list of x, y pairs. All contours go into one edge list before the fill,
// because the fill rule can only see a hole if both outlines are scanned together.
bool fill_contours(picture_t* p, std::initializer_list<std::vector<double>> contours, bool even_odd,
                   polygon_output_t out, uint32_t color = 0xFF000000u) {
  edge_list_t list;
  for (const std::vector<double>& c : contours) {
    std::vector<double> xs, ys;
    // Takes whole pairs only, so an odd number at the end is dropped.
    for (size_t i = 0; i + 1 < c.size(); i += 2) {
      xs.push_back(c[i]);
      ys.push_back(c[i + 1]);
    }
    if (!polygon_edges(&list, xs.data(), ys.data(), int32_t(xs.size()), 0, 0, 1, 1)) return false;
  }
  return polygon_fill(list.items, list.count, p->px.data(), p->w, p->h, color, even_odd, out);
}

TEST(PolygonFill, HoleUnderEvenOddAndNonZero) {
  // a square with a square hole wound the same way
  for (bool even_odd : {true, false}) {
    picture_t p(20, 20);
    ASSERT_TRUE(fill_contours(&p, {{2, 2, 18, 2, 18, 18, 2, 18}, {6, 6, 14, 6, 14, 14, 6, 14}}, even_odd, polygon_mask));
    EXPECT_EQ(p.at(3, 3), 0xFF000000u);
    // Inside the inner square the winding number is 2, as both outlines run the same way. That is
    // even, so even-odd leaves a hole, but it is not zero, so the other rule fills it.
    EXPECT_EQ(p.at(10, 10), even_odd ? 0u : 0xFF000000u) << even_odd;
    EXPECT_EQ(p.at(1, 1), 0u);
  }
}

TEST(PolygonFill, CoverageAtEdges) {
  picture_t p(20, 4);
  // edges exactly on pixel boundaries: 0 or 1, never a half
  ASSERT_TRUE(fill_contours(&p, {{5, 0, 9, 0, 9, 4, 5, 4}}, false, polygon_mask));
  // The span from 5 to 9 covers columns 5 to 8; column 9 begins exactly at the right edge and gets
  // nothing.
  for (int x : {4, 9}) EXPECT_EQ(p.at(x, 1), 0u) << x;
  for (int x : {5, 8}) EXPECT_EQ(p.at(x, 1), 0xFF000000u) << x;
  // a half-pixel band inside column 10
  picture_t band(20, 4);
  ASSERT_TRUE(fill_contours(&band, {{10.25, 0, 10.75, 0, 10.75, 4, 10.25, 4}}, false, polygon_mask));
  // Mask mode stores the coverage as alpha: the band is 0.5 wide, and lround(255 * 0.5) = 128.
  EXPECT_EQ(band.at(10, 2), 128u << 24);
  EXPECT_EQ(band.at(11, 2), 0u);
  // blend mode: half coverage mixes, pixels outside stay
  picture_t blend(20, 4, 0xFFFFFFFFu);
  ASSERT_TRUE(fill_contours(&blend, {{10.25, 0, 10.75, 0, 10.75, 4, 10.25, 4}}, false, polygon_blend, 0xFF000000u));
  EXPECT_EQ(blend.at(10, 2), 0xFF808080u);  // lround(255 x 0.5) = 128
  EXPECT_EQ(blend.at(9, 2), 0xFFFFFFFFu);
}

TEST(PolygonFill, RowsAndColumnsOutsideThePicture) {
  picture_t p(8, 8);
  // A polygon wholly outside the picture is a success, not an error. The next one overlaps the
  // picture on all sides and must be cut to fill exactly its 64 pixels.
  EXPECT_TRUE(fill_contours(&p, {{-50, -50, -10, -50, -10, -10}}, false, polygon_mask));
  EXPECT_TRUE(fill_contours(&p, {{-4, -4, 12, -4, 12, 12, -4, 12}}, false, polygon_mask));
  for (uint32_t v : p.px) EXPECT_EQ(v, 0xFF000000u);
  edge_list_t none;
  // An edge list that was never pushed to can be filled with count 0 and also succeeds.
  EXPECT_TRUE(polygon_fill(none.items, 0, p.px.data(), 8, 8, 0, false, polygon_blend));
}

TEST(PolygonFill, EdgeListSkipsHorizontalEdgesAndOrients) {
  edge_list_t list;
  // A horizontal edge crosses no scan line, so it is accepted but not stored.
  ASSERT_TRUE(edge_list_push(&list, 0, 5, 3, 5));
  EXPECT_EQ(list.count, 0u);
  // The edge runs upwards from y 9 to y 3. It is stored with the smaller y first, and dir -1 keeps
  // the original direction, which the non-zero rule needs for its winding count.
  ASSERT_TRUE(edge_list_push(&list, 1, 9, 2, 3));
  ASSERT_EQ(list.count, 1u);
  EXPECT_EQ(list.items[0].y0, 3);
  EXPECT_EQ(list.items[0].dir, -1);
  // With the edge from before this makes 301 entries, so the list has to grow while it is being
  // filled.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(edge_list_push(&list, 0, 0, 1, 1));
  EXPECT_EQ(list.capacity, 512u);
  EXPECT_EQ(compare_doubles(1, 2), -1);
  EXPECT_EQ(compare_doubles(2, 2), 0);
  EXPECT_EQ(compare_doubles(3, 2), 1);
}

TEST(ShapeFill, HoleStaysEmpty) {
  const double ox[] = {0, 10, 10, 0}, oy[] = {0, 0, 10, 10};
  const double hx[] = {3, 7, 7, 3}, hy[] = {3, 3, 7, 7};
  // The hole is wound the same way as the outline, so a plain non-zero fill would paint it over.
  // Scaled by 2 it covers pixels 6 to 14, around the probe at (10, 10).
  const raster_contour_t hole{hx, hy, 4};
  const raster_shape_t shape{{ox, oy, 4}, &hole, 1};
  picture_t p(20, 20);
  ASSERT_TRUE(shape_fill(p.px.data(), 20, 20, &shape, 0, 0, 2, 2));
  EXPECT_EQ(p.at(2, 2), 0xFF000000u);
  EXPECT_EQ(p.at(10, 10), 0u);
}

TEST(PathFill, CommandsAndFailures) {
  // a 4 x 4 pixel square (coordinates in 1/64) at scale 1, moved by (2, 1)
  const uint8_t square[] = {path_move, path_line, path_line, path_line, path_close};
  // 4 * 64 is 4 pixels. Moved by (2, 1) the square covers columns 2 to 5 and rows 1 to 4. The move
  // and the three lines use up all eight numbers, and the close takes none.
  const int16_t coords[] = {0, 0, 4 * 64, 0, 4 * 64, 4 * 64, 0, 4 * 64};
  picture_t p(10, 10);
  ASSERT_TRUE(path_fill(p.px.data(), 10, 10, square, 5, coords, 8, 1, 2, 1, 0xFF112233u, false));
  EXPECT_EQ(p.at(2, 1), 0xFF112233u);
  EXPECT_EQ(p.at(5, 4), 0xFF112233u);
  EXPECT_EQ(p.at(6, 4), 0u);
  EXPECT_EQ(p.at(1, 1), 0u);
  // an open subpath is closed at the end as well
  picture_t open(10, 10);
  // Passing 4 commands leaves out the closing one.
  ASSERT_TRUE(path_fill(open.px.data(), 10, 10, square, 4, coords, 8, 1, 2, 1, 0xFF112233u, false));
  EXPECT_EQ(open.px, p.px);
  // an unknown command or missing coordinates fail and draw nothing
  const uint8_t bad[] = {path_move, path_line, 7};
  picture_t none(10, 10);
  EXPECT_FALSE(path_fill(none.px.data(), 10, 10, bad, 3, coords, 8, 1, 0, 0, 0xFFFFFFFFu, false));
  EXPECT_FALSE(path_fill(none.px.data(), 10, 10, square, 5, coords, 7, 1, 0, 0, 0xFFFFFFFFu, false));
  for (uint32_t v : none.px) EXPECT_EQ(v, 0u);
}

TEST(PathFill, CubicBulges) {
  // a cubic from (0, 8) to (8, 8) with both control points at y 0 bulges up to y 2
  const uint8_t cmds[] = {path_move, path_cubic, path_close};
  // At the middle of the curve x is 8 * 3/8 + 8 * 1/8 = 4 and y is 8 * 1/8 + 8 * 1/8 = 2. So (4,
  // 3) is inside and (4, 1) above the curve.
  const int16_t c[] = {0, 8 * 64, 0, 0, 8 * 64, 0, 8 * 64, 8 * 64};
  picture_t p(10, 10);
  ASSERT_TRUE(path_fill(p.px.data(), 10, 10, cmds, 3, c, 8, 1, 0, 0, 0xFF000000u, false));
  EXPECT_EQ(p.at(4, 3), 0xFF000000u);
  EXPECT_EQ(p.at(4, 1), 0u);
  EXPECT_EQ(p.at(0, 2), 0u);
}

TEST(LineDraw, WidthOneAndRoundCap) {
  picture_t p(16, 3, 0xFFFFFFFFu);
  raster_target_t t = raster_target_whole(p.px.data(), 16, 3);
  t.origin_y = -1;  // item row 0 is picture row 1, so that rows -1 and 1 can be looked at
  const raster_line_t line{0, 0.5, 10, 0, 1, 0xFF000000u};
  line_draw(&t, &line);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(p.at(x, 1), 0xFF000000u) << x;
  // coverage 128 at x 10: 0xFF mixed with 0x00 at 128/255
  const uint32_t half = (255 * 127 + 127) / 255;
  // half is 127, so the pixel is 0xFF7F7F7F. A cap of radius 0.5 ends at x 10.5 and cannot reach
  // column 11.
  EXPECT_EQ(p.at(10, 1), 0xFF000000u | half << 16 | half << 8 | half);
  EXPECT_EQ(p.at(11, 1), 0xFFFFFFFFu);
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(p.at(x, 0), 0xFFFFFFFFu) << x;
    EXPECT_EQ(p.at(x, 2), 0xFFFFFFFFu) << x;
  }
}

TEST(LineDraw, ClippedToTheTarget) {
  picture_t p(8, 8);
  raster_target_t t = raster_target_whole(p.px.data(), 8, 8);
  // The clip keeps columns 2, 3 and 4. The line starts at -20 and runs past the right side, so the
  // clip alone decides which columns are painted.
  t.clip_x = 2;
  t.clip_w = 3;
  const raster_line_t line{-20, 4, 60, 0, 3, 0xFF0000FFu};
  line_draw(&t, &line);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(p.at(x, 4) != 0, x >= 2 && x < 5) << x;
}

TEST(ArcPoints, CountsAndSteps) {
  struct arc_case_t {
    int32_t a, b, count;
    double step;
  };
  // Both ends are included, so n points make n - 1 equal steps: 0 to 10 gives 3 points, 5 degrees
  // apart. An empty span still gives two points, which coincide. The full circle takes 37 steps of
  // about 9.73 degrees, not 40 of 9.
  const arc_case_t cases[] = {{0, 90, 11, 9}, {0, 9, 2, 9}, {0, 10, 3, 5}, {0, 0, 2, 0}, {-45, 45, 11, 9}, {0, 360, 38, 360.0 / 37}};
  for (const arc_case_t& c : cases) {
    // arc_points is not told the size of the array, so the caller must provide the room; the
    // largest case here writes 38 points.
    raster_point_t pts[64];
    ASSERT_EQ(arc_points(pts, 10, 20, 5, c.a, c.b), c.count) << c.a << ".." << c.b;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < c.count; ++i) {
      EXPECT_NEAR(pts[i].x, 10 + 5 * std::cos((c.a + c.step * i) * pi / 180), 1e-9);
      EXPECT_NEAR(pts[i].y, 20 + 5 * std::sin((c.a + c.step * i) * pi / 180), 1e-9);
    }
  }
  raster_point_t pts[11];
  EXPECT_EQ(arc_points(pts, 0, 0, 1, 0, 90), 11) << "first point";
  EXPECT_NEAR(pts[0].x, 1, 1e-12);
}

TEST(RectValid, Bounds) {
  struct rect_case_t {
    raster_box_t r;
    bool ok;
  };
  const double inf = INFINITY;
  // Width and height must be above zero, and infinity and NaN are refused. The cases sit close to
  // the limits: a size of 999999.5 passes and 1000000 does not, a position of 9999999 passes and
  // -10000000 does not.
  const rect_case_t cases[] = {
      {{0, 0, 1, 1}, true},          {{0, 0, 0, 1}, false},           {{0, 0, 1, 0}, false},
      {{inf, 0, 1, 1}, false},       {{0, NAN, 1, 1}, false},         {{0, 0, 1, 1000000}, false},
      {{0, 0, 999999.5, 1}, true},   {{9999999, 0, 1, 1}, true},      {{-10000000, 0, 1, 1}, false},
      {{0, 0, -1, 1}, false},
  };
  for (const rect_case_t& c : cases) EXPECT_EQ(rect_valid(&c.r), c.ok) << c.r.x << " " << c.r.y << " " << c.r.w << " " << c.r.h;
}

// The glyph and text painters, on the built-in Heros font.
struct text_fixture_t : testing::Test {
  const font_info_t* font = builtin_font_info(builtin_font_heros_regular);
  // Draws one text on white with its baseline at y 40. The tests place single glyphs on the same
  // baseline and compare the pictures.
  picture_t draw(const char* text, double x, double size, text_align_t align = text_align_left) {
    picture_t p(160, 60, 0xFFFFFFFFu);
    raster_target_t t = raster_target_whole(p.px.data(), 160, 60);
    text_item_t item;
    item.text = text;
    item.x = x;
    item.y = 40;
    item.size = size;
    item.align = align;
    item.baseline = true;
    // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that
    // return void.
    EXPECT_TRUE(text_draw(&t, font, &item, 0xFF000000u));
    return p;
  }
};

TEST_F(text_fixture_t, PainterChoiceAt16Pixels) {
  EXPECT_TRUE(text_uses_small_painter(15.9));
  EXPECT_FALSE(text_uses_small_painter(16));
  ASSERT_NE(font, nullptr);
  const int glyph = stbtt_FindGlyphIndex(&font->tt, 'H');
  for (double size : {15.9, 16.0}) {
    const double s = size / font->units_per_em;
    picture_t direct(60, 60, 0xFFFFFFFFu), small(60, 60, 0xFFFFFFFFu), text = draw("H", 10, size);
    raster_target_t td = raster_target_whole(direct.px.data(), 60, 60), ts = raster_target_whole(small.px.data(), 60, 60);
    glyph_draw(&td, font, glyph, s, s, 10, 40, 0xFF000000u);
    glyph_draw_small(&ts, font, glyph, s, s, 10, 40, 0xFF000000u);
    // If both painters gave the same picture, the comparison below could not tell which one the
    // text used.
    EXPECT_NE(direct.px, small.px);
    picture_t& expected = size < 16 ? small : direct;
    // The text picture is 160 wide and the glyph pictures 60, so they are compared pixel by pixel
    // over the shared 60 x 60 corner instead of as whole vectors.
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) ASSERT_EQ(text.at(x, y), expected.at(x, y)) << size << " at " << x << "," << y;
  }
}

TEST_F(text_fixture_t, MissingGlyphAdvancesByTheMissingGlyph) {
  ASSERT_NE(font, nullptr);
  const double size = 20, s = size / font->units_per_em;
  int advance = 0, bearing = 0;
  // Glyph 0 is the font's missing glyph. Its advance says where the X has to start when it is
  // drawn by a separate call.
  stbtt_GetGlyphHMetrics(&font->tt, 0, &advance, &bearing);
  picture_t both = draw("\xEE\xA6\x99X", 10, size);  // U+E999 has no glyph
  picture_t parts = draw("\xEE\xA6\x99", 10, size);
  raster_target_t t = raster_target_whole(parts.px.data(), 160, 60);
  text_item_t x_item;
  x_item.text = "X";
  x_item.x = 10 + advance * s;
  x_item.y = 40;
  x_item.size = size;
  x_item.baseline = true;
  ASSERT_TRUE(text_draw(&t, font, &x_item, 0xFF000000u));
  EXPECT_EQ(both.px, parts.px);
}

TEST_F(text_fixture_t, GreaterLessDrawsTwoGlyphsInItsOwnAdvance) {
  ASSERT_NE(font, nullptr);
  const double size = 24, s = size / font->units_per_em;
  const int x_glyph = stbtt_FindGlyphIndex(&font->tt, 'x'), gl = stbtt_FindGlyphIndex(&font->tt, 0x2277);
  ASSERT_NE(gl, 0);
  // The y is placed at the plain sum of two advances, which is right only if there is no kerning
  // between the x and the sign.
  ASSERT_EQ(stbtt_GetGlyphKernAdvance(&font->tt, x_glyph, gl), 0);
  int ax = 0, agl = 0, b = 0;
  stbtt_GetGlyphHMetrics(&font->tt, x_glyph, &ax, &b);
  stbtt_GetGlyphHMetrics(&font->tt, gl, &agl, &b);
  picture_t whole = draw("x\xE2\x89\xB7y", 10, size);
  picture_t parts = draw("x\xE2\x89\xB7", 10, size);
  raster_target_t t = raster_target_whole(parts.px.data(), 160, 60);
  text_item_t y_item;
  y_item.text = "y";
  // agl is the advance of the font's own glyph for the sign, although two other glyphs are drawn
  // in its place.
  y_item.x = 10 + (ax + agl) * s;
  y_item.y = 40;
  y_item.size = size;
  y_item.baseline = true;
  ASSERT_TRUE(text_draw(&t, font, &y_item, 0xFF000000u));
  EXPECT_EQ(whole.px, parts.px);
  // the composed sign is not the font's own glyph: > above <
  picture_t sign = draw("\xE2\x89\xB7", 10, size);
  picture_t own(160, 60, 0xFFFFFFFFu);
  raster_target_t to = raster_target_whole(own.px.data(), 160, 60);
  glyph_draw(&to, font, gl, s, s, 10, 40, 0xFF000000u);
  EXPECT_NE(sign.px, own.px);
}

TEST_F(text_fixture_t, AlignmentMovesByTheAdvance) {
  ASSERT_NE(font, nullptr);
  const double size = 20, s = size / font->units_per_em;
  // The width includes kerning, as the drawn text does; a plain sum of advances could shift the
  // expected start. Right alignment ends at x 80 and so starts at 80 - w, centred text at 80 - w /
  // 2.
  const double w = text_advance_kerned(font, s, "AB");
  EXPECT_EQ(draw("AB", 80, size, text_align_right).px, draw("AB", 80 - w, size).px);
  EXPECT_EQ(draw("AB", 80, size, text_align_center).px, draw("AB", 80 - w / 2, size).px);
}

}  // namespace
