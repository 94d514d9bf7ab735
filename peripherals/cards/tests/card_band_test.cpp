// The card band of a face: computed from the keys A to E, placed by a KML
// card rectangle or a face's card window, and the coverage masks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "peripherals/cards/card_band.h"
#include "skins/face/face.h"
#include "skins/kml_skin.h"
#include "skins/face/face_layout.h"

namespace {

// Five regular keys: A at x, pitch apart, at row y.
struct keys_t {
  render_rect_t k[CARD_BAND_KEYS];
};
keys_t regular_keys(int32_t x, int32_t y, int32_t pitch, int32_t w, int32_t h) {
  keys_t keys;
  for (int i = 0; i < CARD_BAND_KEYS; i++) keys.k[i] = {x + i * pitch, y, w, h};
  return keys;
}

// Keys A to E start at 100, 150, 200, 250 and 300, with their tops at 200. The expected band
// covers x 91 to 347 and y 149 to 196.
TEST(CardBandLayout, Hp67PitchFiftyGivesTheBandAboveKeyA) {
  const keys_t keys = regular_keys(100, 200, 50, 36, 30);
  card_band_layout_t l;
  ASSERT_TRUE(card_band_layout("67", 600, 800, keys.k, false, &l));
  // The integer division drops the fraction: 12324 / 48 is 256.75, so 256.
  EXPECT_EQ(l.band[2], 256);                 // (246 x 50 + 24) / 48
  EXPECT_EQ(l.band[3], 47);
  EXPECT_EQ(l.band[1] + l.band[3], 200 - 4);  // its bottom 4 pixels above key A
  EXPECT_EQ(l.band[0], 100 - 9);
  EXPECT_EQ(l.polygon_count, 0);
  // Title: inset ceil(0.061 x 256) = 16, height (3 x 47 + 5) / 10 = 14.
  EXPECT_EQ(l.title[0], 91 + 16);
  EXPECT_EQ(l.title[1], l.band[1] + 1);
  EXPECT_EQ(l.title[2], 256 - 16 - 2);
  EXPECT_EQ(l.title[3], 14);
  for (int k = 0; k < CARD_BAND_KEYS; k++) {
    EXPECT_EQ(l.labels[k][2], 48) << k;  // pitch - 2
    // Both sides are doubled to compare centres without halves. For key A, 2 x 94 + 48 equals 2 x
    // 100 + 36.
    EXPECT_EQ(l.labels[k][0] * 2 + l.labels[k][2], 2 * keys.k[k].x + keys.k[k].w) << k;  // centred on the key
    // The label boxes start at 149 + 14 + 2 = 165 and are 30 high, so they end at 195, one pixel
    // above the band's bottom.
    EXPECT_EQ(l.labels[k][1], l.band[1] + 14 + 2);
    EXPECT_EQ(l.labels[k][3], 47 - 14 - 3);
  }
}

// Each row changes one thing in a set of keys that is accepted as given, so a refusal can be
// traced to that change. The rows allow one pixel of difference in pitch and in width, but none in
// the height of the row.
TEST(CardBandLayout, RefusesIrregularOrOutOfRangeKeys) {
  const keys_t good = regular_keys(100, 200, 50, 36, 30);
  card_band_layout_t l;
  struct row_t {
    const char* what;
    const char* model;
    int32_t width, height;
    // field counts from x: 0 is x, 1 is y, 2 is the width. Key -2 sets the field in all five keys.
    int key, field, value;  // key -1: unchanged
    bool clipped, ok;
  } rows[] = {
      {"as given", "67", 600, 800, -1, 0, 0, false, true},
      {"HP-65", "65", 600, 800, -1, 0, 0, false, true},
      {"HP-97", "97", 600, 800, -1, 0, 0, false, true},
      {"other model", "41", 600, 800, -1, 0, 0, false, false},
      {"width 0", "67", 0, 800, -1, 0, 0, false, false},
      {"width 16385", "67", 16385, 800, -1, 0, 0, false, false},
      {"key B one pixel lower", "67", 600, 800, 1, 1, 201, false, false},
      {"key C one pixel right", "67", 600, 800, 2, 0, 201, false, true},
      {"key C two pixels right", "67", 600, 800, 2, 0, 202, false, false},
      {"key A wider by one", "67", 600, 800, 0, 2, 37, false, true},
      {"key B wider by two", "67", 600, 800, 1, 2, 38, false, false},
      {"key E past the picture", "67", 305, 800, -1, 0, 0, false, false},
      {"key A 0.57 pitch wide", "67", 600, 800, -2, 2, 28, false, false},
      {"key A 0.58 pitch wide", "67", 600, 800, -2, 2, 29, false, true},
      {"key A 0.86 pitch wide", "67", 600, 800, -2, 2, 43, false, false},
      {"clipped skips the width check", "67", 600, 800, -2, 2, 43, true, true},
  };
  for (const row_t& r : rows) {
    keys_t keys = good;
    if (r.key >= 0) (&keys.k[r.key].x)[r.field] = r.value;
    // Changing all five keys keeps them equal, so the ratio of width to pitch decides alone. At
    // pitch 50, width 28 is 0.56 and refused, 29 is 0.58 and accepted, 43 is 0.86 and refused.
    if (r.key == -2)
      for (auto& k : keys.k) (&k.x)[r.field] = r.value;
    EXPECT_EQ(card_band_layout(r.model, r.width, r.height, keys.k, r.clipped, &l), r.ok) << r.what;
  }
  EXPECT_FALSE(card_band_layout("67", 600, 800, nullptr, false, &l));
  EXPECT_FALSE(card_band_layout(nullptr, 600, 800, good.k, false, &l));
  // Keys too close to the top leave no room for the band.
  const keys_t high = regular_keys(100, 50, 50, 36, 30);
  // The band's bottom would be at 50 - 4 = 46, and its height of 47 would put the top at -1.
  EXPECT_FALSE(card_band_layout("67", 600, 800, high.k, false, &l));
  // A span of 29 pixels is too short.
  const keys_t narrow = regular_keys(100, 200, 7, 5, 5);
  // clipped is true here, so the width check cannot be the reason for the refusal.
  EXPECT_FALSE(card_band_layout("67", 600, 800, narrow.k, true, &l));
}

TEST(CardBandLabels, TitleHeightAtTheBandHeights) {
  const keys_t keys = regular_keys(100, 200, 50, 36, 30);
  // The rounded three tenths, (3h + 5) / 10, would be 4 for height 12 and 6 for 21, yet both get
  // 7. Height 22 reaches 7 by itself and 30 gives 9. Height 11 keeps its plain 3, so the minimum
  // of 7 does not apply there.
  for (auto [h, t] : {std::pair{12, 7}, {21, 7}, {22, 7}, {30, 9}, {11, 3}}) {
    card_band_layout_t l{};
    l.band[0] = 91;
    l.band[1] = 100;
    l.band[2] = 256;
    l.band[3] = h;
    const bool ok = card_band_labels(&l, keys.k, 50, 91);
    // What remains under the title is the label height: for a band of 12 it is 12 - 7 - 3 = 2,
    // which is still enough.
    if (h - t - 3 > 0) {
      ASSERT_TRUE(ok) << h;
      EXPECT_EQ(l.title[3], t) << h;
    } else {
      EXPECT_FALSE(ok) << h;
    }
  }
}

TEST(CardBandLabels, SkinInsetsNarrowTheTitle) {
  const keys_t keys = regular_keys(100, 200, 50, 36, 30);
  card_band_layout_t l{};
  l.band[0] = 91;
  l.band[1] = 100;
  l.band[2] = 256;
  l.band[3] = 47;
  l.settings[0] = 15;  // below the inset of 16: 16 stays
  l.settings[1] = 4;
  l.settings[2] = 9;   // the larger right inset counts
  ASSERT_TRUE(card_band_labels(&l, keys.k, 50, 91));
  EXPECT_EQ(l.title[0], 91 + 16);
  // The right side takes the larger of settings 1 and 2, not their sum: 256 - 16 - 9 - 2 = 229.
  EXPECT_EQ(l.title[2], 256 - 16 - 9 - 2);
  // The left inset behaves as the larger of 16 and settings[0] + 1: 15 gives 16, and 16 gives 17.
  l.settings[0] = 16;  // at the inset: one more
  ASSERT_TRUE(card_band_labels(&l, keys.k, 50, 91));
  EXPECT_EQ(l.title[0], 91 + 17);
  l.settings[1] = 300;  // no room for the title
  EXPECT_FALSE(card_band_labels(&l, keys.k, 50, 91));
}

// Key A is 6 wide at x 100, so its centre is 103 and a box of 8 covers 99 to 107. The cases shrink
// that box through the pitch and then through the band's left edge, with 8 as the smallest
// accepted width.
TEST(CardBandLabels, LabelBoxesStayInsideTheBandAndKeepEightPixels) {
  const keys_t keys = regular_keys(100, 200, 10, 6, 10);  // pitch 10: boxes of 8
  card_band_layout_t l{};
  l.band[0] = 90;
  l.band[1] = 100;
  l.band[2] = 80;
  l.band[3] = 30;
  ASSERT_TRUE(card_band_labels(&l, keys.k, 10, 90));
  EXPECT_EQ(l.labels[0][2], 8);
  EXPECT_FALSE(card_band_labels(&l, keys.k, 9, 90));  // 7 wide
  // The box stays one pixel inside the band and centred on the key. From 101 to the centre 103 is
  // 2, hence a width of 4.
  l.band[0] = 100;  // key A at the band's left edge: its box would be 4 wide
  l.band[2] = 70;
  EXPECT_FALSE(card_band_labels(&l, keys.k, 10, 100));
  // From 99 to 103 is 4, hence 8. The width of 72 keeps the band's right edge at 170.
  l.band[0] = 98;  // 8 wide again
  l.band[2] = 72;
  ASSERT_TRUE(card_band_labels(&l, keys.k, 10, 98));
  EXPECT_EQ(l.labels[0][0], 99);
  EXPECT_EQ(l.labels[0][2], 8);
}

// Points are x, y pairs and the count is in points. The mask has one byte per pixel, row by row,
// from 0 for uncovered to 255 for fully covered.
TEST(PolygonCoverage, ExactAndHalfPixelsAndWinding) {
  uint8_t mask[16];
  const double square[] = {0, 0, 1, 0, 1, 1, 0, 1};
  ASSERT_TRUE(polygon_coverage(square, 4, 2, 1, mask));
  EXPECT_EQ(mask[0], 255);
  EXPECT_EQ(mask[1], 0);
  const double half[] = {0, 0, 0.5, 0, 0.5, 1, 0, 1};
  ASSERT_TRUE(polygon_coverage(half, 4, 1, 1, mask));
  EXPECT_EQ(mask[0], 128);  // 127.5 away from zero
  // The square traced twice is covered once.
  const double twice[] = {0, 0, 2, 0, 2, 2, 0, 2, 0, 0, 2, 0, 2, 2, 0, 2};
  ASSERT_TRUE(polygon_coverage(twice, 8, 3, 3, mask));
  // An even-odd rule would leave the doubly traced area empty, so 255 pins the nonzero winding
  // rule. In this mask of width 3, index 4 is the centre pixel, and 2 and 8 lie outside the
  // square.
  EXPECT_EQ(mask[0], 255);
  EXPECT_EQ(mask[4], 255);
  EXPECT_EQ(mask[2], 0);
  EXPECT_EQ(mask[8], 0);
  // A triangle: the diagonal pixel half covered.
  const double tri[] = {0, 0, 1, 0, 0, 1};
  ASSERT_TRUE(polygon_coverage(tri, 3, 1, 1, mask));
  EXPECT_EQ(mask[0], 128);
  EXPECT_FALSE(polygon_coverage(square, 2, 2, 1, mask));
  // 66 numbers make 33 points, one of the counts that must be refused, as are the 2 points above.
  std::vector<double> many(66, 0.5);
  EXPECT_FALSE(polygon_coverage(many.data(), 33, 2, 1, mask));
  EXPECT_FALSE(polygon_coverage(square, 4, 0, 1, mask));
  EXPECT_FALSE(polygon_coverage(square, 4, 2, 16385, mask));
  EXPECT_FALSE(polygon_coverage(square, 4, 2, 1, nullptr));
}

// The first pair shares the pixel at 9, 9. The others just touch, because a rectangle of width 10
// from 0 ends before 10.
TEST(RectsOverlap, SharedInteriorOnly) {
  EXPECT_TRUE(rects_overlap({0, 0, 10, 10}, {9, 9, 5, 5}));
  EXPECT_FALSE(rects_overlap({0, 0, 10, 10}, {10, 0, 5, 5}));
  EXPECT_FALSE(rects_overlap({0, 0, 10, 10}, {0, 10, 5, 5}));
}

// A KML skin with a card rectangle and HP-67 keys.
TEST(CardBandForSkin, KmlCardRectangle) {
  const keys_t keys = regular_keys(100, 200, 50, 36, 30);
  kml_skin_t skin{};
  // The first member marks the rectangle as given; x, y, width and height follow. The card
  // therefore covers y 150 to 190, above the keys at 200.
  skin.card = {1, 90, 150, 260, 40};
  skin.card_clip[1] = 5;
  card_band_layout_t l;
  ASSERT_TRUE(card_band_for_skin("67", &skin, nullptr, 600, 800, keys.k, &l));
  EXPECT_EQ(l.band[0], 90);
  EXPECT_EQ(l.band[3], 40);
  EXPECT_EQ(l.settings[1], 5);
  // The left inset is ceil(0.061 x 260) = 16 and the clip of 5 comes off the right, leaving 237.
  EXPECT_EQ(l.title[2], 260 - 16 - 5 - 2);
  skin.card.h = 16;
  EXPECT_TRUE(card_band_for_skin("67", &skin, nullptr, 600, 800, keys.k, &l));
  skin.card.h = 15;  // too low
  EXPECT_FALSE(card_band_for_skin("67", &skin, nullptr, 600, 800, keys.k, &l));
  // A given rectangle may touch the keys, while a band computed from them stays 4 pixels away.
  skin.card = {1, 90, 150, 260, 50};  // its bottom at key A's top
  EXPECT_TRUE(card_band_for_skin("67", &skin, nullptr, 600, 800, keys.k, &l));
  skin.card.h = 51;  // reaches below it
  EXPECT_FALSE(card_band_for_skin("67", &skin, nullptr, 600, 800, keys.k, &l));
  // A valid height again, so the next refusal comes from the model alone.
  skin.card.h = 40;
  EXPECT_FALSE(card_band_for_skin("41", &skin, nullptr, 600, 800, keys.k, &l));
  // Without a card rectangle the keys decide.
  skin.card.given = 0;
  ASSERT_TRUE(card_band_for_skin("67", &skin, nullptr, 600, 800, keys.k, &l));
  // 256 is the width computed from the keys; the rectangle would have given 260.
  EXPECT_EQ(l.band[2], 256);
}

// Faces of 600 x 400 design units laid out at 600 x 400 pixels, with keys
// 11 to 15 of the HP-67 band example.
class CardBandFace : public ::testing::Test {
 protected:
  // The directory carries the test's name, so tests that run at the same time do not overwrite
  // each other's files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              (std::string("vl_card_band_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  keys_t keys = regular_keys(100, 200, 50, 36, 30);
  std::string write(const char* name, const std::string& data) {
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // its path is used.
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }
  // extra goes in ahead of the display and the keys, and the key lines repeat the positions of
  // regular_keys. The caller owns the returned face and must destroy it.
  face_t* load(const std::string& extra) {
    write("f.ttf", "0123456789abcdef");
    std::string text = "face 1\nsize 600 400\nfont regular \"f.ttf\"\n" + extra +
                       "display 10 10 200 50 #000000 #ffffff\ndigits 2 20 20 20 30\n";
    for (int i = 0; i < 5; i++)
      text += "key " + std::to_string(11 + i) + " " + std::to_string(100 + 50 * i) + " 200 36 30\n";
    char error[512] = "";
    face_t* face = face_load(write("t.face", text).c_str(), error, sizeof error);
    EXPECT_NE(face, nullptr) << error;
    return face;
  }
};

TEST_F(CardBandFace, WithoutWindowTheKeysPlaceTheBand) {
  face_t* face = load("");
  card_band_layout_t l;
  ASSERT_TRUE(card_band_for_face("67", 600, 400, face, keys.k, &l));
  EXPECT_EQ(l.band[0], 91);
  EXPECT_EQ(l.band[1], 149);
  EXPECT_EQ(l.band[3], 47);
  face_destroy(face);
}

TEST_F(CardBandFace, DisplayAboveTheBandPushesItsTop) {
  face_t* face = load("");
  card_band_layout_t l;
  // The display ends at y 60; move key row up so the band would start above it.
  const keys_t high = regular_keys(100, 100, 50, 36, 30);
  // Band top would be 100 - 4 - 47 = 49: pushed to 61, 35 high.
  ASSERT_TRUE(card_band_for_face("67", 600, 400, face, high.k, &l));
  EXPECT_EQ(l.band[1], 61);
  // The bottom stays at 100 - 4 = 96, so the push costs height: 35 instead of 47.
  EXPECT_EQ(l.band[3], 96 - 61);
  face_destroy(face);
}

TEST_F(CardBandFace, WindowRectangleShapesTheBand) {
  face_t* face = load("color window #202020\nrect 80 140 300 56 fill window\n");
  card_band_layout_t l;
  ASSERT_TRUE(card_band_for_face("67", 600, 400, face, keys.k, &l));
  // k = 300 / 300 = 1: x 80 + 2, width 300 - 4, bottom min(196, 196 - 2).
  EXPECT_EQ(l.band[0], 82);
  EXPECT_EQ(l.band[2], 296);
  EXPECT_EQ(l.band[1] + l.band[3], 194);
  // The window opens at 140, but the top stays at 149, which leaves a height of 194 - 149 = 45.
  EXPECT_EQ(l.band[1], 149);  // not above the band computed from the keys
  face_destroy(face);
}

TEST_F(CardBandFace, NarrowWindowIsNotAppliedButLimitsTheTop) {
  // This window spans x 80 to 280 and so ends before key E, which starts at 300.
  face_t* face = load("color window #202020\nrect 80 160 200 36 fill window\n");
  card_band_layout_t l;
  ASSERT_TRUE(card_band_for_face("67", 600, 400, face, keys.k, &l));
  EXPECT_EQ(l.band[0], 91);   // the keys' band
  EXPECT_EQ(l.band[1], 160);  // but not above the window's top
  EXPECT_EQ(l.band[3], 196 - 160);
  face_destroy(face);
}

TEST_F(CardBandFace, Hp97ClipPolygonNeedsTheCardSlot) {
  const std::string clip = "color card_clip #40404000\npath card_clip M 90 150 L 360 150 L 350 190 L 100 190\n";
  face_t* face = load(clip);
  card_band_layout_t l;
  // The same keys alone would give an HP-97 a band, so the refusal shows that a clip path without
  // its slot does not fall back to them.
  EXPECT_FALSE(card_band_for_face("97", 600, 400, face, keys.k, &l));
  face_destroy(face);
  face = load(clip + "color card_slot #101010\nrect 85 145 280 50 fill card_slot\n");
  ASSERT_TRUE(card_band_for_face("97", 600, 400, face, keys.k, &l));
  EXPECT_EQ(l.polygon_count, 4);
  // The band is the slot's rectangle, not the extent of the clip path, which starts at x 90 and y
  // 150.
  EXPECT_EQ(l.band[0], 85);
  EXPECT_EQ(l.band[2], 280);
  EXPECT_EQ(l.band[1], 145);
  EXPECT_DOUBLE_EQ(l.polygon[2], 360);
  face_destroy(face);
}

// A clip path counts when its colour is transparent and it has at least three points that enclose
// an area. The third row's points all lie on y 150. In the last row the two-point path is passed
// over and the next one supplies the 3 points.
TEST_F(CardBandFace, ClipPolygonRules) {
  card_band_layout_t l{};
  struct row_t {
    const char* what;
    std::string text;
    int count;
  } rows[] = {
      {"two points", "color card_clip #40404000\npath card_clip M 90 150 L 360 150\n", 0},
      {"opaque colour", "color card_clip #404040\npath card_clip M 90 150 L 360 150 L 350 190\n", 0},
      {"no area", "color card_clip #40404000\npath card_clip M 90 150 L 200 150 L 360 150\n", 0},
      {"first usable path", "color card_clip #40404000\npath card_clip M 1 1 L 2 1\n"
                            "path card_clip M 90 150 L 360 150 L 350 190\n", 3},
  };
  for (const row_t& r : rows) {
    face_t* face = load(r.text);
    face_layout_t layout{};
    ASSERT_TRUE(face_layout(face, 600, 400, &layout));
    // Cleared for each row, so a count left by an earlier face cannot satisfy the check.
    l.polygon_count = 0;
    card_band_clip(face, &layout, &l);
    EXPECT_EQ(l.polygon_count, r.count) << r.what;
    face_drop_layout_data(&layout);
    face_destroy(face);
  }
}

}  // namespace

#include "peripherals/cards/card_face_geometry.h"

namespace {

TEST(CardFaceGeometry, RectRoundsEachEdge) {
  const card_window_rect_t face{10, 20, 10 + 300, 20 + 150};  // picture 200 x 100 shown 1.5 times larger
  // The edges are scaled and rounded, not the size: x 3 to 10 becomes 4.5 to 15, so 5 to 15. The
  // width is then 10, although 7 x 1.5 is 10.5.
  const card_window_rect_t r = card_face_rect({3, 5, 7, 9}, face, 200, 100);
  EXPECT_EQ(r.left, 10 + 5);     // 4.5 away from zero
  EXPECT_EQ(r.top, 20 + 8);      // 7.5
  EXPECT_EQ(r.right, 10 + 15);   // 15
  EXPECT_EQ(r.bottom, 20 + 21);  // 21
  // At half size the edges 1.5 and 2 both round to 2, so a one-pixel rectangle can end up with no
  // width.
  const card_window_rect_t half = card_face_rect({3, 1, 1, 1}, {0, 0, 100, 50}, 200, 100);
  EXPECT_EQ(half.left, 2);  // 1.5
  EXPECT_EQ(half.right, 2);
  double out[6];
  const double poly[] = {0, 0, 200, 0, 100, 100};
  // The origin 10, 20 is the face's own corner, so the results are just the points times 1.5, and
  // they stay unrounded.
  card_band_polygon_scale(poly, 3, face, 200, 100, 10, 20, out);
  EXPECT_DOUBLE_EQ(out[2], 300);
  EXPECT_DOUBLE_EQ(out[5], 150);
}

TEST(CardFaceGeometry, HitInsideBandAndPolygon) {
  card_band_layout_t l{};
  l.band[0] = 10;
  l.band[1] = 10;
  l.band[2] = 100;
  l.band[3] = 20;
  EXPECT_TRUE(card_band_hit(&l, 10, 10));
  // The left and top edges belong to the band, the right edge 10 + 100 = 110 does not.
  EXPECT_FALSE(card_band_hit(&l, 110, 10));
  EXPECT_FALSE(card_band_hit(&l, 9, 10));
  // The slanted side runs from 100, 10 to 20.4, 29.6. Both refused points below lie inside the
  // band's rectangle, one beyond that side and one left of the triangle, so the polygon decides.
  const double tri[] = {20.4, 10, 100, 10, 20.4, 29.6};
  l.polygon_count = 3;
  std::copy(tri, tri + 6, l.polygon);
  EXPECT_TRUE(card_band_hit(&l, 30, 12));
  EXPECT_FALSE(card_band_hit(&l, 90, 28));
  EXPECT_FALSE(card_band_hit(&l, 15, 12));
  // This replaces the band with the polygon's extent, so it must follow the hit tests that use the
  // old band. The left edge 20.4 goes down to 20, and 100 - 20 gives the width 80.
  card_band_polygon_extent(&l);
  EXPECT_EQ(l.band[0], 20);
  EXPECT_EQ(l.band[2], 80);
}

}  // namespace
