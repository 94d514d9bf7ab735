#include "instance/frame/display_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "instance/hit_test.h"
#include "instance/testsupport/calc_scene.h"
#include "render/frame/render_state.h"
#include "render/render_rect.h"
#include "render/segments/segment_atlas.h"
#include "skins/kml_skin.h"

namespace {

std::string skin_text(const char* model, int digits, const std::string& segments) {
  return std::string("global model \"") + model + "\" end\n" + "display size 120 30 offset 0 0 digits " +
         std::to_string(digits) + " offset 10 10 size 9 7 end\n" + segments + "end\n";
}

const std::string full_rect = "segment 'a' rect offset 0 0 size 9 7 end\n";

TEST(RectHalve, Cases) {
  struct row {
    render_rect_t in;
    int32_t count;
    render_rect_t out;
    int32_t span;
  } rows[] = {
      {{10, 10, 9, 7}, 1, {12, 11, 5, 4}, 0},
      {{10, 10, 9, 7}, 3, {10, 11, 5, 4}, 22},
      {{0, 0, 1, 1}, 2, {0, 0, 1, 1}, 1},
  };
  for (const auto& r : rows) {
    render_rect_t rect = r.in;
    EXPECT_EQ(rect_halve(&rect, r.count), r.span);
    EXPECT_EQ(rect.x, r.out.x);
    EXPECT_EQ(rect.y, r.out.y);
    EXPECT_EQ(rect.w, r.out.w);
    EXPECT_EQ(rect.h, r.out.h);
  }
}

TEST(DisplayLayout, HalvedCellsOfTheHp10) {
  struct row {
    const char* model;
    int digits;
    int32_t x, y, w, h, pitch, span;
  } rows[] = {
      // Halved and spread: the last digit ends at 10 + 3 x 9, as unhalved.
      {"10", 3, 10, 11, 5, 4, 11, 22},
      {"10", 1, 12, 11, 5, 4, 5, 0},  // one digit: centred
      {"25", 3, 10, 10, 9, 7, 9, 0},
  };
  for (const auto& r : rows) {
    calc_scene s(skin_text(r.model, r.digits, full_rect), 120, 30, 0xFFFFFFFF);
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_TRUE(display_prepare(s.calc()));
    const kml_skin_t* skin = s.calc()->skin;
    EXPECT_EQ(skin->digit_offset.x, r.x) << r.model << " " << r.digits;
    EXPECT_EQ(skin->digit_offset.y, r.y);
    EXPECT_EQ(skin->digit_size.w, r.w);
    EXPECT_EQ(skin->digit_size.h, r.h);
    EXPECT_EQ(skin->digit_pitch, r.pitch);
    EXPECT_EQ(skin->digit_span, r.span);
    if (r.span != 0) {
      EXPECT_EQ(skin->digit_offset.x + skin->digit_span + skin->digit_size.w, 10 + r.digits * 9);
    }
    ASSERT_NE(s.calc()->render.atlas, nullptr);
    EXPECT_EQ(s.calc()->render.atlas->cell_width, r.w);
  }
}

TEST(DisplayLayout, AtlasSources) {
  // Rectangle segments: the space is the extent of the rectangles.
  {
    calc_scene s(skin_text("25", 1,
                           "segment 'a' rect offset 0 0 size 9 1 end\n"
                           "segment 'd' rect offset 0 6 size 9 1 end\n"),
                 120, 30, 0);
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_TRUE(display_prepare(s.calc()));
    const segment_atlas_t* a = s.calc()->render.atlas;
    ASSERT_EQ(a->plane_count, 2u);
    EXPECT_EQ(a->plane_segments[1], 1u << 3);
    EXPECT_EQ(a->coverage[0], 255);
    EXPECT_EQ(a->coverage[9], 0);
    EXPECT_EQ(a->coverage[63 + 6 * 9], 255);
  }
  // A negative rectangle gives no atlas.
  {
    calc_scene s(skin_text("25", 1, "segment 'a' rect offset 0 0 size 9 1 end\n"), 120, 30, 0);
    ASSERT_TRUE(s.ok());
    s.calc()->skin->segments[0]->x = -1;
    EXPECT_FALSE(display_prepare(s.calc()));
    EXPECT_EQ(s.calc()->render.atlas, nullptr);
  }
  // A segment picture: colours pick the planes out of the region.
  {
    calc_scene s(skin_text("25", 1,
                           "segments image \"s.png\" offset 1 0 size 9 7 segment 'a' color 255 0 0 end "
                           "segment 'b' color 0 255 0 end end\n"),
                 120, 30, 0);
    ASSERT_TRUE(s.ok()) << s.error();
    std::vector<uint32_t> pic(10 * 7, 0xFFFFFFFF);
    pic[1] = 0xFFFF0000;       // region (0, 0): a
    pic[10 + 2] = 0xFF00FF00;  // region (1, 1): b
    s.calc()->render.images.segments = scene_picture(10, 7, pic);
    ASSERT_TRUE(display_prepare(s.calc()));
    const segment_atlas_t* a = s.calc()->render.atlas;
    ASSERT_EQ(a->plane_count, 2u);
    EXPECT_EQ(a->coverage[0], 255);
    EXPECT_EQ(a->coverage[63 + 9 + 1], 255);
    EXPECT_EQ(a->coverage[1], 0);
  }
}

TEST(DisplayLayout, MagnifiedFitFallsBackAndNarrows) {
  // A display no larger than its digits leaves no fit: the plain layout
  // stays; magnified, a cell whose segments fill it is narrowed while its
  // lit columns reach the pitch, never below five sixths of the declared
  // width.
  calc_scene s(skin_text("25", 3, "segment 'a' rect offset 0 0 size 12 7 end\n"), 120, 30, 0);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  calc->skin->display_size = {36, 7};
  calc->skin->digit_offset = {0, 0};
  calc->skin->digit_size = {12, 7};
  ASSERT_TRUE(display_prepare(calc));
  calc->repaint = 0;
  calc->render.magnify = 1;
  display_fit_segments(calc);
  EXPECT_EQ(calc->repaint, 1);
  EXPECT_EQ(calc->skin->digit_size.w, 11);
  EXPECT_EQ(calc->skin->digit_size.h, 7);
  EXPECT_EQ(calc->skin->digit_offset.x, 1);  // moved right when the width became odd
  EXPECT_NE(calc->render.atlas, nullptr);
  calc->render.magnify = 0;
  display_fit_segments(calc);
  EXPECT_EQ(calc->skin->digit_size.w, 12);
  EXPECT_EQ(calc->skin->digit_offset.x, 0);
  // Nothing happens for a face skin or a zero saved cell.
  calc->render.saved_digits.w = 0;
  calc->skin->digit_size.w = 99;
  display_fit_segments(calc);
  EXPECT_EQ(calc->skin->digit_size.w, 99);
}

TEST(DisplayLayout, MagnifiedFitEnlargesTheDigits) {
  // Digits 2 pixels high in a display 30 high: the fit scales the cells up
  // (the columns limit it to 112 / 36 of their size).
  calc_scene s(skin_text("25", 3, "segment 'a' rect offset 0 0 size 12 2 end\n"), 120, 30, 0);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  calc->skin->digit_size = {12, 7};
  ASSERT_TRUE(display_prepare(calc));
  calc->render.magnify = 1;
  display_fit_segments(calc);
  EXPECT_GT(calc->skin->digit_size.h, 7);
  EXPECT_LE(calc->skin->digit_size.w, 38);
  EXPECT_GE(calc->skin->digit_offset.x, 0);
  calc->render.magnify = 0;
  display_fit_segments(calc);
  EXPECT_EQ(calc->skin->digit_size.w, 12);
  EXPECT_EQ(calc->skin->digit_size.h, 7);
}

}  // namespace
