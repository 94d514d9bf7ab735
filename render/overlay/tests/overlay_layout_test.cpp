// Overlays laid onto a small HP-41-like face: which legends hide, which
// layers draw, where points land, the ring name and its band, the fitting
// of HP-41 legends and the board mode's keys.
#include "render/overlay/overlay_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/face/face_raster.h"
#include "render/fonts/builtin_fonts.h"

namespace {

namespace fs = std::filesystem;

// Frame with a band right of the wordmark, a panel, five keys with caps
// (11 with a key-legend, 12 with a printed legend above it, 13 with a
// front text, 14 tall) and one key (21) outside the HP-41 rows' rule test.
const char* kFace =
    "face 1\nsize 200 160\nfont regular \"f.ttf\"\nbackground #202020\n"
    "tag frame\nrect 0 0 200 160 fill #303030\nrect 60 3 136 6 fill #a08040\n"
    "tag panel\nrect 4 14 192 142 fill #101010\n"
    "tag wordmark\ntext 6 6 6 #ffffff left \"hp\"\n"
    "tag none\n"
    "key 11 10 30 30 20\nrect 10 30 30 20 fill #606060\n"
    "tag key-legend\ntext 25 40 8 #ffffff center \"A\"\n"
    "tag none\nkey 12 50 30 30 20\nrect 50 30 30 20 fill #606060\n"
    "tag legend\ntext 65 26 5 #d0a000 center \"SH\"\n"
    "tag none\nkey 13 90 30 30 20\nrect 90 30 30 20 fill #606060\n"
    "tag key-front\ntext 105 56 4 #ffffff center \"F\"\n"
    "tag none\nkey 14 130 30 30 60\nrect 130 30 30 60 fill #606060\n"
    "key 21 10 100 30 20\nrect 10 100 30 20 fill #606060\n"
    "display 60 100 120 30 #304030 #101810\ndigits 4 65 103 25 24\n";

// Owns one face, one layout and one overlay at a time. The pointers start null, and an ASSERT in
// load or parse leaves only that helper, so a caller goes on after a failure unless it checks for
// itself, as fresh_layout does.
class OverlayLayout : public testing::Test {
 protected:
  void SetUp() override {
    face_raster_install();
    dir_ = fs::temp_directory_path() / ("vl_overlay_layout_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
    const font_ref_t font = builtin_font_bytes(builtin_font_heros_regular);
    // kFace asks for its font as f.ttf, so the built-in font is written under that name, beside
    // the face file that load writes.
    std::ofstream(dir_ / "f.ttf", std::ios::binary) << std::string(reinterpret_cast<const char*>(font.data), font.length);
  }
  void TearDown() override {
    face_drop_layout_data(&layout_);
    face_destroy(face_);
    overlay_free(overlay_);
    fs::remove_all(dir_);
  }
  // Loads the face at 400 x 320 (two pixels a unit).
  void load(const std::string& text = kFace) {
    std::ofstream(dir_ / "t.face", std::ios::binary) << text;
    char error[512] = "";
    face_ = face_load((dir_ / "t.face").string().c_str(), error, sizeof error);
    ASSERT_NE(face_, nullptr) << error;
    ASSERT_TRUE(face_layout(face_, 400, 320, &layout_));
  }
  void parse(const std::string& body, const char* family = "41") {
    const std::string text = "overlay 1\nname \"T\"\nfamily " + std::string(family) + "\n" + body;
    char msg[400];
    overlay_ = overlay_parse(text.data(), text.size(), msg, sizeof msg);
    ASSERT_NE(overlay_, nullptr) << msg;
  }
  // The sample face laid out afresh with an overlay; the item count before
  // the overlay into *before.
  bool fresh_layout(const char* overlay, uint64_t* before) {
    // The rows of a table share one test, so the previous row's objects are freed before load and
    // parse overwrite the pointers to them.
    TearDown();
    SetUp();
    load();
    parse(overlay);
    if (!face_ || !overlay_) return false;
    if (before) *before = layout_.item_count;
    return overlay_layout(overlay_, face_, &layout_);
  }
  int32_t count_tag(int32_t tag) const {
    int32_t n = 0;
    for (uint64_t i = 0; i < layout_.item_count; i++) n += layout_.items[i].tag == tag;
    return n;
  }
  // kFace tags each of its own texts, so with that face the untagged ones are those the overlay
  // added.
  std::vector<std::string> texts_untagged() const {
    std::vector<std::string> out;
    for (uint64_t i = 0; i < layout_.item_count; i++)
      if (layout_.items[i].kind == FACE_ITEM_TEXT && layout_.items[i].tag == FACE_TAG_NONE) out.push_back(layout_.items[i].text);
    return out;
  }
  // Callers use the result as an index without checking for -1, so they may pass only codes the
  // face defines.
  int32_t key(int32_t code) const {
    for (int32_t k = 0; k < layout_.key_count; k++)
      if (layout_.key_codes[k] == code) return k;
    return -1;
  }
  fs::path dir_;
  face_t* face_ = nullptr;
  face_layout_t layout_{};
  overlay_t* overlay_ = nullptr;
};

// Without "keep legends", one relabel hides key-legends, printed legends and the wordmark across
// the whole face, not just on key 11, while front texts stay. Each later row keeps them and takes
// away one thing; a ring displaces the wordmark just as "unlabel wordmark" does.
TEST_F(OverlayLayout, HidesTheLegendsItReplaces) {
  const struct {
    const char* overlay;
    int32_t key_legends, legends, wordmarks, fronts;
  } rows[] = {
      {"relabel 11\n", 0, 0, 0, 1},
      {"keep legends\n", 1, 1, 1, 1},
      {"keep legends\nunlabel 12\n", 1, 0, 1, 1},
      {"keep legends\nunlabel wordmark\n", 1, 1, 0, 1},
      {"keep legends\nring 3 #ffffff \"R\"\n", 1, 1, 0, 1},
      {"keep legends\nrelabel 13 front\n", 1, 1, 1, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.overlay);
    uint64_t before = 0;
    ASSERT_TRUE(fresh_layout(r.overlay, &before));
    EXPECT_EQ(count_tag(FACE_TAG_KEY_LEGEND), r.key_legends);
    EXPECT_EQ(count_tag(FACE_TAG_LEGEND), r.legends);
    EXPECT_EQ(count_tag(FACE_TAG_WORDMARK), r.wordmarks);
    EXPECT_EQ(count_tag(FACE_TAG_KEY_FRONT), r.fronts);
    EXPECT_TRUE(layout_.overlay_applied);
    if (std::string(r.overlay) == "relabel 11\n") {
      EXPECT_EQ(layout_.item_count, before - 3);  // nothing added
    }
  }
}

// A relabelled key gets its fallback texts only if it has no key-legend (12), and its replaced or
// keys texts only if it has one (11). In the first row nothing is relabelled, so no fallback is
// drawn. In the last row, key 11 has no printed legend to give a height, so its text is dropped
// while the layout still succeeds.
TEST_F(OverlayLayout, LayersDrawByRelabelAndKeyLegend) {
  // Key 11 has a key-legend, key 12 has none.
  const struct {
    const char* overlay;
    std::vector<std::string> drawn;
  } rows[] = {
      {"layer fallback\ntext 11 0.5 0.5 4 #ffffff center \"f11\"\ntext 12 0.5 0.5 4 #ffffff center \"f12\"\n", {}},
      {"relabel 11\nrelabel 12\nlayer fallback\ntext 11 0.5 0.5 4 #ffffff center \"f11\"\n"
       "text 12 0.5 0.5 4 #ffffff center \"f12\"\n",
       {"f12"}},
      {"relabel 11\nrelabel 12\nlayer replaced\ntext 11 0.5 0.5 4 #ffffff center \"r11\"\n"
       "text 12 0.5 0.5 4 #ffffff center \"r12\"\n",
       {"r11"}},
      {"relabel 11\nrelabel 12\nlayer keys\ntext 11 0.5 0.5 4 #ffffff center \"k11\"\n"
       "text 12 0.5 0.5 4 #ffffff center \"k12\"\n",
       {"k11"}},
      {"relabel 12\ntext 12 0.5 0.5 4 #ffffff center \"p12\"\n", {"p12"}},
      {"text 12 0.5 legend 4 #ffffff center \"on legend\"\ntext 11 0.5 legend 4 #ffffff center \"none\"\n",
       {"on legend"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.overlay);
    ASSERT_TRUE(fresh_layout(r.overlay, nullptr));
    EXPECT_EQ(texts_untagged(), r.drawn);
  }
}

TEST_F(OverlayLayout, PlacesKeyPoints) {
  load();
  const face_px_rect_t k12 = layout_.keys[key(12)], k14 = layout_.keys[key(14)];
  // The last three rows need a tall key. Key 14 is 60 by 120 pixels at (260, 60). Up to 1, y
  // counts from the top in units of 0.85 of the width: 0.5 gives 60 + 25.5 = 85.5. Past 1, the
  // rest counts from the bottom: 1.5 gives 180 + 25.5 = 205.5.
  ASSERT_GT(k14.h, 1.5 * k14.w);
  const struct {
    overlay_point_t p;
    double x, y;
  } rows[] = {
      {{12, 0.5, 0.25, 0, 0, 0, 0, 0}, k12.x + 0.5 * k12.w, k12.y + 0.25 * k12.h},
      {{14, 0, 0.5, 0, 0, 0, 0, 0}, double(k14.x), k14.y + 0.5 * 0.85 * k14.w},                   // tall: width units
      {{14, 1, 1.5, 0, 0, 0, 0, 0}, double(k14.x + k14.w), k14.y + k14.h + 0.5 * 0.85 * k14.w},  // below its bottom
      {{14, 0, 1, 0, 0, 0, 0, 0}, double(k14.x), k14.y + 0.85 * k14.w},
  };
  for (const auto& r : rows) {
    double x = 0, y = 0;
    ASSERT_TRUE(overlay_point_to_pixels(&layout_, nullptr, r.p, &x, &y, nullptr));
    EXPECT_DOUBLE_EQ(x, r.x);
    EXPECT_DOUBLE_EQ(y, r.y);
  }
  // A legend point takes the y of the printed legend above its key.
  overlay_point_t legend{12, 0.5, -0.5, 0, 1, 0, 0, 0};
  // The point's own y of -0.5 would give 60 - 0.5 * 40 = 40, so 52 can only come from the text SH.
  double x = 0, y = 0;
  ASSERT_TRUE(overlay_point_to_pixels(&layout_, nullptr, legend, &x, &y, nullptr));
  EXPECT_DOUBLE_EQ(y, 52);  // 26 units at two pixels a unit
  // Key 11's letter is a key-legend on the cap, which doesn't count as a printed legend, so the
  // call fails.
  legend.key = 11;
  EXPECT_FALSE(overlay_point_to_pixels(&layout_, nullptr, legend, &x, &y, nullptr));
  const overlay_point_t missing{99, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(overlay_point_to_pixels(&layout_, nullptr, missing, &x, &y, nullptr));
}

TEST_F(OverlayLayout, TheRingShortensTheBand) {
  load();
  double band_left = 0;
  // The band is the frame item that is wider than tall and starts below y 0, which rules out the
  // frame rectangle itself. It begins at 60 units, so band_left becomes 120.
  for (uint64_t i = 0; i < layout_.item_count; i++)
    if (layout_.items[i].tag == FACE_TAG_FRAME && layout_.items[i].w > layout_.items[i].h && layout_.items[i].y > 0)
      band_left = layout_.items[i].x;
  parse("ring 5 #ffffff \"MATHEMATICS APPLICATION PAC\"\n");
  ASSERT_TRUE(overlay_layout(overlay_, face_, &layout_));
  double new_left = 0, ring_end = 0;
  for (uint64_t i = 0; i < layout_.item_count; i++) {
    const face_layout_item_t& it = layout_.items[i];
    if (it.tag == FACE_TAG_FRAME && it.kind == FACE_ITEM_RECT && it.y > 0) new_left = it.x;
    if (it.kind == FACE_ITEM_TEXT && it.text && std::string(it.text) == "MATHEMATICS APPLICATION PAC") {
      face_text_box_t b{};
      ASSERT_TRUE(face_measure_text(face_, &it, 1, &b));
      ring_end = b.x1;
    }
  }
  // Shows that the name was found; with ring_end still 0, the last check would prove nothing about
  // the gap.
  EXPECT_GT(ring_end, 0);
  EXPECT_GT(new_left, band_left);
  EXPECT_GT(new_left, ring_end);  // the band starts after the name and its gap
}

TEST_F(OverlayLayout, WithoutABandTheRingGoesIntoTheBottomStrip) {
  // A frame path 4 units below the panel, and no wordmark.
  std::string face = kFace;
  // Each search string must occur in kFace letter for letter, or find returns npos and replace
  // throws std::out_of_range. Change both together.
  face.replace(face.find("rect 0 0 200 160 fill #303030"), strlen("rect 0 0 200 160 fill #303030"),
               "path #303030 M 0 0 L 200 0 L 200 160 L 0 160");
  face.replace(face.find("tag wordmark\ntext 6 6 6 #ffffff left \"hp\"\n"), strlen("tag wordmark\ntext 6 6 6 #ffffff left \"hp\"\n"), "");
  load(face);
  parse("ring 2 #ffffff \"RING\"\n");
  ASSERT_TRUE(overlay_layout(overlay_, face_, &layout_));
  const face_layout_item_t* ring = nullptr;
  const face_layout_item_t* back = nullptr;
  for (uint64_t i = 0; i < layout_.item_count; i++) {
    const face_layout_item_t& it = layout_.items[i];
    if (it.kind == FACE_ITEM_TEXT && it.text && std::string(it.text) == "RING") ring = &it;
    // The tag rules out the panel, which has the same colour, and !ring accepts only a rectangle
    // that comes before the name in the item list.
    if (it.kind == FACE_ITEM_RECT && it.tag == FACE_TAG_NONE && it.fill == 0xFF101010u && !ring) back = &it;
  }
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(back, nullptr);  // behind the name, in the panel's colour
  face_text_box_t b{};
  ASSERT_TRUE(face_measure_text(face_, ring, 1, &b));
  EXPECT_NEAR((b.x0 + b.x1) / 2, 200, 1);
  EXPECT_NEAR(ring->y, 316, 1e-9);  // between the panel's bottom (312) and the frame's (320)
  EXPECT_LT(back->x, b.x0);
  EXPECT_GT(back->x + back->w, b.x1);
}

TEST_F(OverlayLayout, FittedLegendsClearTheKeysOrReachTheirMinimum) {
  load();
  // Large legends straddling the key caps' top edges, and two neighbours
  // that would meet.
  parse("text 11 0.5 0 9 #ffffff center \"BIGGER\"\ntext 12 0.5 -0.3 8 #ffffff center \"WIDE TEXT\"\n"
        "text 13 0.5 -0.3 8 #ffc000 center \"NEXT ONE\"\ntext 21 0 1.2 4 #ffffff left \"low\"\n");
  std::vector<face_box_t> caps;
  // Collected before the overlay is laid out, so that rectangles it might add aren't taken for
  // caps.
  for (uint64_t i = 0; i < layout_.item_count; i++)
    if (layout_.items[i].kind == FACE_ITEM_RECT && layout_.items[i].tag == FACE_TAG_NONE)
      caps.push_back(face_item_bounds(&layout_.items[i]));
  ASSERT_TRUE(overlay_layout(overlay_, face_, &layout_));
  const double F = layout_.s, S = layout_.overlay_scale;
  int32_t seen = 0;
  for (uint64_t i = 0; i < layout_.item_count; i++) {
    const face_layout_item_t& it = layout_.items[i];
    if (it.kind != FACE_ITEM_TEXT || it.tag != FACE_TAG_NONE) continue;
    const overlay_item_t* src = nullptr;
    for (const overlay_item_t& o : overlay_->items)
      if (o.text == it.text) src = &o;
    ASSERT_NE(src, nullptr);
    seen++;
    // The share of the requested size left after fitting. The floor is a text size of 4.5: size 9
    // may shrink to 0.5 and size 8 to 0.5625, while size 4 is already below it and must keep its
    // full size.
    const double scale = it.text_size / (src->text_size * S);
    const double minimum = std::min(4.5 / src->text_size, 1.0);
    EXPECT_GE(scale, minimum - 1e-9) << it.text;
    face_text_box_t b{};
    ASSERT_TRUE(face_measure_text(face_, &it, 1, &b));
    bool clear = true;
    for (const face_box_t& c : caps) {
      // A text touches a cap when it reaches more than 2 * F into it along one axis and comes
      // within a pixel of it on the other. A smaller overlap at a corner is let through.
      const bool across = b.x0 < c.x1 - 2 * F && c.x0 + 2 * F < b.x1 && b.y0 < c.y1 + 1 && c.y0 - 1 < b.y1;
      const bool along = b.x0 < c.x1 + 1 && c.x0 - 1 < b.x1 && b.y0 < c.y1 - 2 * F && c.y0 + 2 * F < b.y1;
      if (across || along) clear = false;
    }
    // Fitting may stop at the minimum, so a text still touching a cap passes only at that size.
    EXPECT_TRUE(clear || std::fabs(scale - minimum) < 1e-9) << it.text << " scale " << scale;
  }
  EXPECT_EQ(seen, 4);
}

TEST_F(OverlayLayout, ACentredTextOnAKeyEdgeMovesIntoTheGap) {
  load();
  // Centred on key 12's left edge (x 100), between key 11's cap (ending at
  // 80) and key 12's (from 100).
  parse("text 12 0 0.5 4 #ffffff center \"x\"\n");
  ASSERT_TRUE(overlay_layout(overlay_, face_, &layout_));
  const face_layout_item_t* x = nullptr;
  for (uint64_t i = 0; i < layout_.item_count; i++)
    if (layout_.items[i].kind == FACE_ITEM_TEXT && layout_.items[i].text && std::string(layout_.items[i].text) == "x")
      x = &layout_.items[i];
  ASSERT_NE(x, nullptr);
  face_text_box_t b{};
  ASSERT_TRUE(face_measure_text(face_, x, 1, &b));
  // The gap from 80 to 100 has its middle at 90, so the text has moved 10 pixels left of the point
  // it was given.
  EXPECT_NEAR((b.x0 + b.x1) / 2, 90, 0.5);
  EXPECT_GE(b.x0, 80);
  EXPECT_LE(b.x1, 100);
}

TEST_F(OverlayLayout, BoardButtonsTakeTheKeysOver) {
  load();
  parse("board 100 70\nbutton 11 board 0 0 50 35 key \"a\"\ntext board 25 17 6 #ffffff center \"A\"\n"
        "button 12 board 50 0 50 35\n");
  ASSERT_TRUE(overlay_layout(overlay_, face_, &layout_));
  // Buttons in pixels: the panel (8..392 x 28..312) holds the board.
  overlay_board_map_t m{};
  // The map is worked out on a second, untouched layout, because overlay_layout has already
  // changed layout_. A result of 1 means the board fitted at the first try.
  face_layout_t fresh{};
  ASSERT_TRUE(face_layout(face_, 400, 320, &fresh));
  ASSERT_EQ(overlay_board_place(overlay_, &fresh, &m, nullptr, nullptr), 1);
  face_drop_layout_data(&fresh);
  const face_px_rect_t k11 = layout_.keys[key(11)];
  EXPECT_EQ(k11.x, int32_t(std::lround(m.u)));
  EXPECT_EQ(k11.y, int32_t(std::lround(m.v)));
  // The right edge is rounded by itself, not built from a rounded width, so that button 12, which
  // starts at board x 50, can meet it exactly.
  EXPECT_EQ(k11.x + k11.w, int32_t(std::lround(m.u + 50 * m.sx)));
  EXPECT_TRUE(layout_.key_taken[key(11)] && layout_.key_taken[key(12)]);
  // A pressed button sinks by 5% of its height, rounded but at least one pixel: a height of 8
  // gives 1, not 0. The cover is taller than the key by that and one pixel more.
  const int32_t depth = std::max(int32_t(std::lround(0.05 * k11.h)), 1);
  EXPECT_EQ(layout_.key_covers[key(11)].h, k11.h + depth + 1);
  // Keyboard keys without a button can no longer be hit.
  for (int32_t code : {13, 14, 21}) EXPECT_EQ(layout_.keys[key(code)].w, 0) << code;
  // The button's text is drawn twice: up, and darkened and lower while down.
  std::vector<const face_layout_item_t*> a;
  // The face has its own key-legend A on key 11; the tag check keeps it out of the count.
  for (uint64_t i = 0; i < layout_.item_count; i++)
    if (layout_.items[i].kind == FACE_ITEM_TEXT && layout_.items[i].text && std::string(layout_.items[i].text) == "A" &&
        layout_.items[i].tag == FACE_TAG_NONE)
      a.push_back(&layout_.items[i]);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_TRUE(a[0]->when_key && a[0]->key_code == 11 && a[0]->key_state == 0);
  EXPECT_EQ(a[1]->key_state, 1);
  EXPECT_EQ(a[1]->fill, color_darken(0xFFFFFFFFu));
  EXPECT_DOUBLE_EQ(a[1]->y, a[0]->y + depth);
}

TEST_F(OverlayLayout, ABoardShrinksIntoARoundedPanel) {
  // The panel is a path with cut corners: a board filling the area must
  // shrink until its content clears the corners.
  std::string face = kFace;
  face.replace(face.find("rect 4 14 192 142 fill #101010"), strlen("rect 4 14 192 142 fill #101010"),
               "path #101010 M 24 14 L 176 14 L 196 34 L 196 136 L 176 156 L 24 156 L 4 136 L 4 34");
  load(face);
  parse("board 192 142\nbutton 11 board 0 0 192 142\n");
  overlay_board_map_t m{};
  face_box_t area{};
  // Each corner of the panel is cut by 20 units, so the first try can't fit and smaller ones must
  // follow.
  const int32_t tries = overlay_board_place(overlay_, &layout_, &m, &area, nullptr);
  EXPECT_GT(tries, 1);
  EXPECT_LE(tries, 200);
  EXPECT_LT(m.sx, (area.x1 - area.x0) / 192);
  ASSERT_TRUE(overlay_layout(overlay_, face_, &layout_));
}

TEST_F(OverlayLayout, FailsWithoutFrameOrPanel) {
  // This face has a key and a display but nothing tagged frame or panel, so it loads and lays out
  // and only overlay_layout refuses, leaving the item count as it was.
  load("face 1\nsize 200 160\nfont regular \"f.ttf\"\nkey 11 10 30 30 20\n"
       "display 60 100 120 30 #304030 #101810\ndigits 4 65 103 25 24\n");
  parse("relabel 11\n");
  const uint64_t before = layout_.item_count;
  EXPECT_FALSE(overlay_layout(overlay_, face_, &layout_));
  EXPECT_EQ(layout_.item_count, before);
  EXPECT_FALSE(layout_.overlay_applied);
}

TEST(OverlayColors, DarkenRoundsEachChannel) {
  // These values tell rounding from cutting off, which would give 0x08 and 0x00 in the last two
  // channels. Alpha passes through unchanged.
  EXPECT_EQ(color_darken(0x80FF0A01u), 0x80E00901u);  // 224.4, 8.8, 0.88
  EXPECT_EQ(color_darken(0x30000000u), 0x30000000u);
}

}  // namespace
