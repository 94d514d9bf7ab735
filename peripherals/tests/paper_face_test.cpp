// The paper in the calculator's picture: the animation on simulated ticks,
// the face paper area drawn under the moving head, a skin's paper
// rectangle, the after-print flag and the hit tests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/printer/printed_line.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_face.h"
#include "render/face/face_raster.h"
#include "render/frame/render_state.h"
#include "skins/kml_skin.h"

namespace {

struct paper_fixture_t {
  paper_t paper{};
  explicit paper_fixture_t(bool face_area) {
    EXPECT_TRUE(paper_alloc(&paper));
    paper.face_area = face_area;
  }
  ~paper_fixture_t() { paper_free(&paper); }
  void append(const std::vector<uint8_t>& dots) {
    printed_line_t* line = printed_line_new(uint32_t(dots.size()));
    memcpy(printed_line_dots(line), dots.data(), dots.size());
    paper_append_line_cb(nullptr, nullptr, &paper, line);
  }
};

std::vector<uint8_t> full_line() { return std::vector<uint8_t>(168, 0xFF); }

TEST(PaperFace, ThreeLinesAdvanceOneAfterTheOther) {
  paper_fixture_t f(true);
  for (int i = 0; i < 3; i++) f.append(full_line());
  EXPECT_EQ(f.paper.advancing, 3);
  struct step_t {
    double seconds;
    int advancing;
  } steps[] = {{0.54, 3}, {0.02, 2}, {0.53, 2}, {0.02, 1}, {0.55, 0}};
  for (const step_t& s : steps) {
    f.paper.redraw = 0;
    paper_tick(&f.paper, s.seconds);
    EXPECT_EQ(f.paper.advancing, s.advancing) << s.seconds;
    EXPECT_EQ(f.paper.redraw, 1);
  }
  EXPECT_EQ(f.paper.advance_time, 0.0);  // nothing left: the step starts afresh
  f.paper.redraw = 0;
  paper_tick(&f.paper, 1.0);  // nothing pending: nothing to draw
  EXPECT_EQ(f.paper.redraw, 0);
}

TEST(PaperFace, LinesAdvanceOnlyInAFacePaperArea) {
  paper_fixture_t skin_paper(false);
  skin_paper.append(full_line());
  EXPECT_EQ(skin_paper.paper.advancing, 0);
  EXPECT_EQ(skin_paper.paper.repaint, 1);
  EXPECT_EQ(skin_paper.paper.redraw, 0);
}

TEST(PaperFace, TearingOffStopsTheAnimation) {
  paper_fixture_t f(true);
  f.append(full_line());
  f.append(full_line());
  paper_tick(&f.paper, 0.3);
  paper_clear(&f.paper);
  EXPECT_EQ(f.paper.row_count, 0);
  EXPECT_EQ(f.paper.advancing, 0);
  EXPECT_EQ(f.paper.advance_time, 0.0);
  EXPECT_EQ(f.paper.redraw, 1);
}

TEST(PaperFace, HeadSweepsThenThePaperAdvances) {
  struct row_t {
    double s, l, m;
  } rows[] = {{0, 0, 1}, {0.22, 0, 0.5}, {0.44, 0, 0}, {0.495, 0.5, 0.5}, {0.55, 1, 1}};
  for (const row_t& r : rows) {
    double l, m;
    paper_motion_phases(r.s, &l, &m);
    EXPECT_NEAR(l, r.l, 1e-9) << r.s;
    EXPECT_NEAR(m, r.m, 1e-9) << r.s;
  }
}

// A face of 400 x 200 with a paper area: paper at x 100, 168 columns at one
// pixel per dot row, leaving the printer at y 150; the line under the head
// prints between 140 and 150, below the paper rectangle.
struct face_scene_t {
  kml_skin_t skin{};
  face_paper_layers_t area{};
  render_state_t render{};
  std::vector<uint32_t> frame, under, over, head;
  face_scene_t() {
    frame.assign(400 * 200, 0xFF0000FF);
    render.frame = frame.data();
    render.images.base.width = 400;
    render.images.base.height = 200;
    skin.paper = {1, 100, 0, 168, 140};
    area.present = true;
    area.strip = {90, 0, 200, 180};
    area.head = {100, 150, 10, 10};
    area.paper_x = 100;
    area.paper_width = 168;
    area.exit_y = 150;
    area.row_height = 1;
    under.assign(200 * 180, 0xFF00FF00);
    over.assign(200 * 180, 0);
    head.assign(10 * 10, 0xFF808080);
    area.under = under.data();
    area.over = over.data();
    area.head_layer = head.data();
  }
  uint32_t at(int x, int y) const { return frame[size_t(y) * 400 + x]; }
};

TEST(PaperFace, TheNewLineIsRevealedBehindTheHead) {
  paper_fixture_t f(true);
  face_scene_t s;
  std::vector<uint8_t> line(168, 0);
  line[10] = 0x01;   // dot row 0 at the left
  line[160] = 0x01;  // and at the right
  f.append(line);
  // The line being printed sits between C = 140 and B = 150; its dot row 0
  // is row 2 of its ten.
  const int row = 142;
  ASSERT_TRUE(paper_render_in_face(&f.paper, &s.skin, &s.render, &s.area));
  EXPECT_EQ(f.paper.redraw, 0);
  // The head stands at the right edge: nothing printed yet, and no paper
  // above the exit before the first line has advanced.
  const uint32_t FACE = 0xFF00FF00u;
  EXPECT_EQ(s.at(110, row), FACE);
  EXPECT_EQ(s.at(260, row), FACE);
  EXPECT_EQ(s.at(95, row), FACE);
  paper_tick(&f.paper, 0.22);  // halfway: the right half is printed
  ASSERT_TRUE(paper_render_in_face(&f.paper, &s.skin, &s.render, &s.area));
  EXPECT_EQ(s.at(110, row), FACE);
  EXPECT_EQ(s.at(260, row), PAPER_FACE_INK);
  EXPECT_EQ(s.at(100 + 84 + 5, 155), 0xFF808080u);  // the head, moved by half the paper width
  paper_tick(&f.paper, 0.22);
  ASSERT_TRUE(paper_render_in_face(&f.paper, &s.skin, &s.render, &s.area));
  EXPECT_EQ(s.at(110, row), PAPER_FACE_INK);
  paper_tick(&f.paper, 0.11);  // advanced: the line settled one line higher, on paper
  ASSERT_TRUE(paper_render_in_face(&f.paper, &s.skin, &s.render, &s.area));
  EXPECT_EQ(f.paper.advancing, 0);
  EXPECT_EQ(s.at(110, row - 10), PAPER_FACE_INK);
  EXPECT_EQ(s.at(111, row - 10), PAPER_FACE_PAPER);
  EXPECT_EQ(s.at(110, row), FACE);  // the printing slot under the head is empty again
  EXPECT_EQ(s.at(110, 129), FACE);  // above the paper's top edge
  EXPECT_EQ(s.at(110, 130), PAPER_FACE_PAPER);
  f.paper.face_blue = 1;
  ASSERT_TRUE(paper_render_in_face(&f.paper, &s.skin, &s.render, &s.area));
  EXPECT_EQ(s.at(110, row - 10), PAPER_FACE_BLUE_INK);
}

TEST(PaperFace, FaceHitsLieBetweenThePaperTopAndTheExit) {
  paper_fixture_t f(true);
  face_scene_t s;
  EXPECT_FALSE(paper_face_hit(&f.paper, &s.skin, &s.area, 150, 145));  // no lines
  f.append(full_line());
  paper_tick(&f.paper, 0.6);  // settled: top at 140 - 10 = 130
  struct row_t {
    int x, y;
    bool hit;
  } rows[] = {{150, 129, false}, {150, 130, true}, {150, 149, true}, {150, 150, false},
              {99, 145, false},  {100, 145, true}, {267, 145, true}, {268, 145, false}};
  for (const row_t& r : rows) EXPECT_EQ(paper_face_hit(&f.paper, &s.skin, &s.area, r.x, r.y), r.hit) << r.x << "," << r.y;
}

// A KML skin's paper rectangle at (10, 20) of a 200 x 200 picture.
struct skin_scene_t {
  kml_skin_t skin{};
  render_state_t render{};
  std::vector<uint32_t> frame;
  skin_scene_t(int w, int h, bool after_print) {
    frame.assign(200 * 200, 0xFF0000FF);
    render.frame = frame.data();
    render.images.base.width = 200;
    render.images.base.height = 200;
    skin.paper = {1, 10, 20, w, h};
    skin.paper_after_print = after_print;
  }
  uint32_t at(int x, int y) const { return frame[size_t(y) * 200 + x]; }
};

TEST(PaperFace, An84PixelRectangleShowsEverySecondColumn) {
  paper_fixture_t f(false);
  std::vector<uint8_t> even(168, 0), odd(168, 0);
  for (int j = 0; j < 168; j += 2) even[j] = 0xFF, odd[j + 1] = 0xFF;
  skin_scene_t s(84, 50, false);
  EXPECT_EQ(paper_area_rows(&s.skin), 100);  // ceil(168 x 50 / 84)
  f.append(even);
  ASSERT_TRUE(paper_render_in_face(&f.paper, &s.skin, &s.render, nullptr));
  // 20 paper rows shown (10 blank, then the line), two per picture row, in
  // the bottom ten rows: rectangle row i shows paper row 19 - 2 (49 - i) and
  // column 2j, so rows 46 to 49 hold the line's odd dot rows.
  for (int j = 0; j < 84; j++) {
    EXPECT_EQ(s.at(10 + j, 20 + 49), PAPER_FACE_INK) << j;
    EXPECT_EQ(s.at(10 + j, 20 + 46), PAPER_FACE_INK) << j;
    EXPECT_EQ(s.at(10 + j, 20 + 45), PAPER_FACE_PAPER) << j;  // paper row 11: the line's blank rows
    EXPECT_EQ(s.at(10 + j, 20 + 40), PAPER_FACE_PAPER) << j;
  }
  EXPECT_EQ(s.at(10, 20 + 39), 0xFF0000FFu);  // above the paper's top: the picture stays
  EXPECT_EQ(paper_top_offset(&s.skin, 20), 40);
  paper_clear(&f.paper);
  f.append(odd);
  std::fill(s.frame.begin(), s.frame.end(), 0xFF0000FFu);
  ASSERT_TRUE(paper_render_in_face(&f.paper, &s.skin, &s.render, nullptr));
  for (int j = 0; j < 84; j++) EXPECT_EQ(s.at(10 + j, 20 + 49), PAPER_FACE_PAPER) << j;
}

TEST(PaperFace, AfterPrintShowsNothingBeforeTheFirstLine) {
  paper_fixture_t f(false);
  skin_scene_t plain(168, 100, false), after(168, 100, true);
  EXPECT_EQ(paper_visible_rows(&f.paper, &plain.skin), 10);  // the blank top rows
  EXPECT_EQ(paper_visible_rows(&f.paper, &after.skin), 0);
  ASSERT_TRUE(paper_render_in_face(&f.paper, &after.skin, &after.render, nullptr));
  EXPECT_EQ(after.at(50, 119), 0xFF0000FFu);
  f.append(full_line());
  EXPECT_EQ(paper_visible_rows(&f.paper, &after.skin), 20);
  ASSERT_TRUE(paper_render_in_face(&f.paper, &after.skin, &after.render, nullptr));
  EXPECT_EQ(after.at(50, 119), PAPER_FACE_INK);
  EXPECT_EQ(after.at(50, 100), PAPER_FACE_PAPER);
  EXPECT_EQ(after.at(50, 99), 0xFF0000FFu);
}

TEST(PaperFace, SkinPaperHitsAndRowLimits) {
  paper_fixture_t f(false);
  skin_scene_t s(168, 100, false);
  f.append(full_line());
  struct row_t {
    int x, y;
    bool hit;
  } rows[] = {{10, 100, true}, {9, 100, false}, {177, 119, true}, {178, 119, false}, {50, 99, false}, {50, 120, false}};
  for (const row_t& r : rows) EXPECT_EQ(paper_face_hit(&f.paper, &s.skin, nullptr, r.x, r.y), r.hit) << r.x << "," << r.y;
  std::vector<uint32_t> px(168 * 101);
  EXPECT_TRUE(paper_rows_argb(&f.paper, &s.skin, px.data(), 100));
  EXPECT_FALSE(paper_rows_argb(&f.paper, &s.skin, px.data(), 101));
  EXPECT_FALSE(paper_rows_argb(&f.paper, &s.skin, px.data(), 0));
  EXPECT_EQ(paper_dot_pixel(&f.paper, 11, 0), PAPER_FACE_PAPER);
  EXPECT_EQ(paper_dot_pixel(&f.paper, 12, 0), PAPER_FACE_INK);
  EXPECT_EQ(paper_dot_pixel(&f.paper, 19, 167), PAPER_FACE_INK);
  EXPECT_EQ(paper_dot_pixel(&f.paper, 20, 0), PAPER_FACE_PAPER);  // past the last line
}

TEST(PaperFace, WindowScalePaintingOfASkinPaper) {
  paper_fixture_t f(false);
  f.append(full_line());
  paper_window_plan_t plan;
  // A 168 x 100 rectangle at (10, 20) of a 200 x 200 picture drawn twice as
  // large at (5, 5): 20 rows shown, 40 pixels at the bottom.
  skin_scene_t s(168, 100, false);
  ASSERT_TRUE(paper_window_plan(&f.paper, &s.skin, false, 200, 200, 5, 5, 400, 400, &plan));
  EXPECT_EQ(plan.rows_fit, 100);
  EXPECT_EQ(plan.rows_shown, 20);
  EXPECT_EQ(plan.left, 25);
  EXPECT_EQ(plan.top, 45);
  EXPECT_EQ(plan.right, 361);
  EXPECT_EQ(plan.bottom, 245);
  EXPECT_EQ(plan.shown_height, 40);
  EXPECT_FALSE(paper_window_plan(&f.paper, &s.skin, true, 200, 200, 5, 5, 400, 400, &plan));  // a face paper area
  EXPECT_FALSE(paper_window_plan(&f.paper, &s.skin, false, 0, 200, 5, 5, 400, 400, &plan));
  // 4096 dot rows fitting the rectangle still paint; 4097 paint nothing.
  skin_scene_t tall(168, 4096, false), taller(168, 4097, false);
  EXPECT_TRUE(paper_window_plan(&f.paper, &tall.skin, false, 200, 5000, 0, 0, 200, 5000, &plan));
  EXPECT_EQ(plan.rows_fit, 4096);
  EXPECT_FALSE(paper_window_plan(&f.paper, &taller.skin, false, 200, 5000, 0, 0, 200, 5000, &plan));
  skin_scene_t after(168, 100, true);
  paper_clear(&f.paper);
  EXPECT_FALSE(paper_window_plan(&f.paper, &after.skin, false, 200, 200, 0, 0, 200, 200, &plan));
}

}  // namespace
