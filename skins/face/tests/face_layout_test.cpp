/*
 * Checks how a loaded face becomes pixel geometry for a given window size. Most tests append
 * directives to a shared 400 by 300 base face through load, pass face_layout a width and height,
 * and read the rectangles it leaves in the fixture's layout. The scaling, rounding and remapping
 * steps are also called directly, with numbers small enough to work out by hand. The fixture owns
 * one face and one layout at a time, so a test that reuses either must release the old one first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "image/pixels/pixel_rect.h"
#include "skins/face/face_layout.h"
#include "skins/face_services.h"
#include "skins/face/tests/face_test_util.h"

namespace {

class face_layout_test : public ::testing::Test {
 protected:
  face_test_files t;
  face_t* face = nullptr;
  face_layout_t layout{};
  // Leaves the new face in the fixture, which then owns it until TearDown. It overwrites the
  // pointer without destroying what was there, so call it once per test.
  void load(const std::string& extra) {
    std::string message;
    face = t.load(std::string(face_test_base()) + extra, &message);
    ASSERT_NE(face, nullptr) << message;
  }
  // Tests that drop the layout themselves reach this with it already dropped, and
  // rounding_of_rectangles arrives with a zeroed layout and a null face, so both calls must accept
  // those states.
  void TearDown() override {
    face_drop_layout_data(&layout);
    face_destroy(face);
  }
};

TEST_F(face_layout_test, scale_and_stretch) {
  load("");
  // With the aspect fixed, the smaller scale wins and the spare space is split evenly: 800x700
  // allows 2 and 2.33, so the face is 600 high and 100 / 2 = 50 goes above it. With limits 0.5 to
  // 1.5, 1600x300 would need sx = 4; it is held at 1.5, the face is 600 wide and ox is (1600 -
  // 600) / 2 = 500. At 401x300 the two scales differ slightly, which counts as stretched only
  // under "exact".
  struct {
    const char* aspect;
    int32_t w, h;
    double sx, sy, ox, oy;
    bool stretched;
  } cases[] = {
      {"", 800, 600, 2, 2, 0, 0, false},
      {"", 800, 700, 2, 2, 0, 50, false},
      {"", 900, 600, 2, 2, 50, 0, false},
      {"free", 800, 700, 2, 700.0 / 300, 0, 0, true},
      {"free", 401, 300, 401.0 / 400, 1, 0, 0, false},
      {"exact", 401, 300, 401.0 / 400, 1, 0, 0, true},
      {"0.5 1.5", 1600, 300, 1.5, 1, 500, 0, true},
  };
  for (const auto& c : cases) {
    // All cases share one face, so each starts again from the fixed aspect; otherwise the limits
    // of the previous case would carry over.
    face->aspect_min = 1, face->aspect_max = 1, face->stretch_exact = 0;
    if (strcmp(c.aspect, "free") == 0 || strcmp(c.aspect, "exact") == 0) face->aspect_min = 0, face->aspect_max = INFINITY;
    if (strcmp(c.aspect, "exact") == 0) face->stretch_exact = 1;
    if (strcmp(c.aspect, "0.5 1.5") == 0) face->aspect_min = 0.5, face->aspect_max = 1.5;
    face_transform_t tr{};
    ASSERT_TRUE(face_layout_scale(face, c.w, c.h, &tr)) << c.aspect << " " << c.w;
    EXPECT_DOUBLE_EQ(tr.sx, c.sx) << c.aspect << " " << c.w;
    EXPECT_DOUBLE_EQ(tr.sy, c.sy) << c.aspect << " " << c.w;
    EXPECT_DOUBLE_EQ(tr.s, std::fmin(c.sx, c.sy));
    EXPECT_DOUBLE_EQ(tr.ox, c.ox) << c.aspect << " " << c.w;
    EXPECT_DOUBLE_EQ(tr.oy, c.oy) << c.aspect << " " << c.w;
    EXPECT_EQ(tr.stretched, c.stretched) << c.aspect << " " << c.w;
  }
}

TEST_F(face_layout_test, size_limits_and_cleared_record) {
  load("");
  // Width, height, and 1 if the layout must succeed. Each side may be 64 to 8192 inclusive, and
  // one bad side is enough to fail.
  const int32_t sides[][3] = {{63, 300, 0}, {64, 300, 1}, {400, 63, 0}, {8192, 8192, 1}, {8193, 300, 0}, {400, 8193, 0}};
  for (const auto& s : sides) {
    // Filling the record with a nonzero pattern proves that a failing call clears it, rather than
    // leaving zeros that were already there.
    memset(&layout, 0x5A, sizeof layout);
    EXPECT_EQ(face_layout(face, s[0], s[1], &layout), s[2] == 1) << s[0] << "x" << s[1];
    if (s[2] == 0) {
      face_layout_t zero{};
      EXPECT_EQ(memcmp(&layout, &zero, sizeof zero), 0) << "stale layout at " << s[0] << "x" << s[1];
    }
    face_drop_layout_data(&layout);
  }
}

TEST_F(face_layout_test, rounding_of_rectangles) {
  face_transform_t tr{2, 2, 2, 0, 0, false};
  // The left edge is 10.25 * 2 = 20.5, and the half rounds up to 21.
  face_px_rect_t r = face_rect_to_px(tr, 10.25, 0, 10, 1);
  EXPECT_EQ(r.x, 21);
  EXPECT_EQ(r.w, 20);
  tr.ox = -100;
  r = face_rect_to_px(tr, 10.25, 0, 10, 1);
  EXPECT_EQ(r.x, -80);  // nearest(-79.5) goes away from zero
  // Halves round away from zero on the negative side too, so this is -1 and not 0.
  EXPECT_EQ(face_nearest(-0.5), -1);
  EXPECT_EQ(face_nearest(0.49), 0);
}

TEST_F(face_layout_test, digit_cells_must_exceed_one_pixel) {
  std::string message;
  // The digits line is left out so that each half of the test can add its own cell width: 3 units
  // first, then 4.
  const char* base = "face 1\nsize 400 300\nfont regular \"f.ttf\"\ndisplay 10 10 200 50 #000000 #ffffff\nkey 1 10 100 40 30\n";
  face = t.load(std::string(base) + "digits 2 20 20 3 30\n", &message);
  ASSERT_NE(face, nullptr) << message;
  memset(&layout, 0x5A, sizeof layout);
  EXPECT_FALSE(face_layout(face, 200, 150, &layout));  // s = 0.5: floor(1.5) = 1
  EXPECT_EQ(layout.items, nullptr);
  EXPECT_EQ(layout.width, 0);
  EXPECT_TRUE(face_layout(face, 268, 201, &layout));  // s = 0.67: floor(2.01) = 2
  EXPECT_EQ(layout.digit_cell.w, 2);
  face_drop_layout_data(&layout);
  // The next load replaces the pointer, so the first face has to be destroyed here.
  face_destroy(face);
  face = t.load(std::string(base) + "digits 2 20 20 4 30\n", &message);
  ASSERT_NE(face, nullptr) << message;
  // The same window that failed for 3 units works for 4, as 4 * 0.5 is exactly 2 pixels.
  ASSERT_TRUE(face_layout(face, 200, 150, &layout));
  EXPECT_EQ(layout.digit_cell.w, 2);
  EXPECT_EQ(layout.digit_cell.h, 15);
}

TEST_F(face_layout_test, keys_covers_and_digits_at_twice_the_size) {
  load("rect 10.25 0 10 5 fill #000000\n");
  ASSERT_TRUE(face_layout(face, 800, 600, &layout));
  EXPECT_EQ(layout.key_count, 1);
  EXPECT_EQ(layout.keys[0].x, 20);
  EXPECT_EQ(layout.keys[0].y, 200);
  EXPECT_EQ(layout.keys[0].w, 80);
  // The cover (5 95 50 40) at scale 2, grown by one pixel.
  EXPECT_EQ(layout.key_covers[0].x, 9);
  EXPECT_EQ(layout.key_covers[0].y, 189);
  EXPECT_EQ(layout.key_covers[0].w, 102);
  EXPECT_EQ(layout.key_covers[0].h, 82);
  EXPECT_EQ(layout.display.x, 20);
  EXPECT_EQ(layout.display.w, 400);
  // The cell is measured from the frame, not from the display: 20 * 2 = 40, although the display
  // itself starts at 20.
  EXPECT_EQ(layout.digit_cell.x, 40);
  EXPECT_EQ(layout.digit_cell.w, 40);
  EXPECT_EQ(layout.digit_cell.h, 60);
  ASSERT_EQ(layout.item_count, 1u);
  // Items keep fractions, 10.25 * 2 = 20.5, while key and display rectangles are whole pixels.
  EXPECT_DOUBLE_EQ(layout.items[0].x, 20.5);
  EXPECT_EQ(layout.background, 0xFF000000u);
}

TEST_F(face_layout_test, compact_collapse_moves_keys_not_items) {
  load("compact 0 0 400 300\ncompact-collapse x 250 50\nkey 7 330 100 10 10\nrect 330 200 10 10 fill #000000\n"
       "compact-group gone\nrect 0 0 5 5 fill #000000\ncompact-hide gone\n");
  // Compact mode must be on before the sizes are asked for. The collapse removes the 50 columns
  // from x = 250, so the content is 400 - 50 = 350 wide, and a 350x300 window gives scale 1.
  face_set_compact(face, true);
  EXPECT_EQ(face_content_width(face), 350);
  EXPECT_EQ(face_content_height(face), 300);
  ASSERT_TRUE(face_layout(face, 350, 300, &layout));
  EXPECT_EQ(layout.keys[1].x, 280);  // 50 units further left
  EXPECT_EQ(layout.keys[0].x, 10);
  ASSERT_EQ(layout.item_count, 1u);  // the hidden group's item is left out
  // The item keeps its uncollapsed place at 330, unlike key 7; the layout carries the start of the
  // collapse separately.
  EXPECT_DOUBLE_EQ(layout.items[0].x, 330);
  EXPECT_EQ(layout.crop.w, 350);
  EXPECT_EQ(layout.collapse_x_start, 250);
}

TEST_F(face_layout_test, anchors_on_a_stretched_face) {
  load("aspect free\npath #000000 anchor 100 - M 90 10 L 110 10 L 110 30\n"
       "stretch-anchor 50 50\nrect 40 40 20 20 fill #000000\nstretch-anchor none\n"
       "rect 40 40 20 20 fill #000000 uniform 50 50\n");
  ASSERT_TRUE(face_layout(face, 800, 300, &layout));  // sx 2, sy 1, s 1
  ASSERT_TRUE(layout.stretched);
  ASSERT_EQ(layout.item_count, 3u);
  const face_layout_item_t& p = layout.items[0];
  // The anchored path must have its own commands, because the face's array has to stay unchanged
  // for later layouts.
  ASSERT_NE(p.cmds, face->items[0].cmds);
  // Horizontally the path keeps its shape about x = 100; vertically it stretches.
  auto px = [&](int c) { return p.cmds[c].x * p.path_sx + p.path_dx; };
  auto py = [&](int c) { return p.cmds[c].y * p.path_sy + p.path_dy; };
  // (90 - 100) * 1 + 100 * 2 = 190. The two points stay 20 apart, where plain stretching would put
  // them 40 apart.
  EXPECT_DOUBLE_EQ(px(0), 190);
  EXPECT_DOUBLE_EQ(px(1), 210);
  EXPECT_DOUBLE_EQ(py(2), 30);
  // One rectangle is anchored by the stretch-anchor line and the other by its own uniform option;
  // both must give the same result.
  for (int i = 1; i < 3; i++) {
    const face_layout_item_t& r = layout.items[i];
    EXPECT_TRUE(r.anchored);
    EXPECT_DOUBLE_EQ(r.x, 90);  // (40 - 50) * 1 + 50 * 2
    EXPECT_DOUBLE_EQ(r.w, 20);
    EXPECT_DOUBLE_EQ(r.h, 20);
  }
}

TEST_F(face_layout_test, pressed_artwork_moves_by_the_travel) {
  load("when key 1 1 rect 10 100 40 30 fill #000000\n");
  ASSERT_TRUE(face_layout(face, 800, 600, &layout));
  EXPECT_DOUBLE_EQ(layout.items[0].y, 190);  // 100 * 2 - 5 * 2
  EXPECT_TRUE(layout.items[0].when_key);
  EXPECT_EQ(layout.items[0].key_state, 1);
}

TEST_F(face_layout_test, touching_annunciators_share_a_centre) {
  // A ends at 30 and B starts at 30.5, close enough to count as touching, while C is far from
  // both.
  load("annunciator 0 20 52 10 6 5 \"A\"\nannunciator 1 30.5 52 10 6 5 \"B\"\nannunciator 2 100 52 10 6 5 \"C\"\n");
  ASSERT_TRUE(face_layout(face, 400, 300, &layout));
  ASSERT_EQ(layout.ann_count, 3);
  // At s = 1 the 5-unit text is grown to 7 pixels: t = 1.4 for all labels.
  EXPECT_DOUBLE_EQ(layout.ann_text_size[0], 7);
  // A and B grow about their shared centre (30.25), so they stay apart by
  // the grown gap; C grows about its own centre.
  int a_right = layout.ann_rect[0].x + layout.ann_rect[0].w;
  // About 30.25, A's right edge goes to 30.25 - 0.25 * 1.4 = 29.9 and B's left edge to 30.6. After
  // rounding they may meet but not overlap.
  EXPECT_LE(a_right, layout.ann_rect[1].x);
  EXPECT_EQ(layout.ann_rect[2].w, 14);
  EXPECT_EQ(layout.ann_rect[2].x + layout.display.x, 98);  // centre 105 kept
}

TEST_F(face_layout_test, annunciator_rectangles_in_the_frame) {
  load("annunciator 0 100 52 10 6 5 \"C\"\n");
  ASSERT_TRUE(face_layout(face, 800, 600, &layout));
  render_rect_t rect{};
  ASSERT_TRUE(face_layout_annunciator(&layout, 0, &rect));
  // The stored rectangle is relative to the display; the function adds the display's origin to
  // give frame coordinates.
  EXPECT_EQ(rect.x, layout.display.x + layout.ann_rect[0].x);
  EXPECT_EQ(rect.y, layout.display.y + layout.ann_rect[0].y);
  EXPECT_EQ(rect.w, layout.ann_rect[0].w);
  EXPECT_EQ(rect.h, layout.ann_rect[0].h);
  // The face has a single annunciator, so 1 is just past the end.
  EXPECT_FALSE(face_layout_annunciator(&layout, 1, &rect));
  EXPECT_FALSE(face_layout_annunciator(&layout, -1, &rect));
}

TEST(face_layout_remap, empty_boxes_are_dropped) {
  face_layout_item_t item{};
  item.kind = FACE_ITEM_RECT;
  item.x = 10, item.y = 10, item.w = 4, item.h = 4, item.width = 2;
  EXPECT_FALSE(face_layout_item_remap(&item, {0, 0, 0, 10}, {0, 0, 20, 20}));
  EXPECT_FALSE(face_layout_item_remap(&item, {0, 0, 10, 0}, {0, 0, 20, 20}));
  // A refused remap must leave the item as it was.
  EXPECT_DOUBLE_EQ(item.x, 10);
  // The boxes give scales 20 / 10 = 2 across and 20 / 20 = 1 down, so x becomes 100 + 10 * 2 = 120
  // and y stays 10. The line width stays 2 and does not follow the larger scale.
  ASSERT_TRUE(face_layout_item_remap(&item, {0, 0, 10, 20}, {100, 0, 20, 20}));
  EXPECT_DOUBLE_EQ(item.x, 120);
  EXPECT_DOUBLE_EQ(item.y, 10);
  EXPECT_DOUBLE_EQ(item.w, 8);
  EXPECT_DOUBLE_EQ(item.h, 4);
  EXPECT_DOUBLE_EQ(item.width, 2);
}

}  // namespace
