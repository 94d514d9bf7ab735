// The paper window's logic: following new print, keeping the top when the
// window widens, the scroll and wheel steps, clicks on the print, the dots'
// rectangles and the popup menu.
#include <gtest/gtest.h>

#include <string>

#include "instance/calc.h"
#include "native/paper_window.h"

namespace {

const int A = 1, B = 2;  // two calculators, by address
const void* const calc_a = &A;
const void* const calc_b = &B;

TEST(PaperWindow, HeightAndLargestPosition) {
  // ((10 rows + 10) W + 84) / 168
  EXPECT_EQ(paper_window_height(0, 168), 10);
  EXPECT_EQ(paper_window_height(1, 168), 20);
  EXPECT_EQ(paper_window_height(1, 380), 45);  // 7600 + 84 = 7684, / 168 = 45
  EXPECT_EQ(paper_window_height(5, 0), 0);
  EXPECT_EQ(paper_scroll_max(1, 168, 20), 0);
  EXPECT_EQ(paper_scroll_max(1, 168, 19), 1);
  EXPECT_EQ(paper_scroll_max(1, 168, 30), 0);
}

TEST(PaperWindow, AtTheBottomTheWindowFollowsNewPrint) {
  paper_scroll_t s{};
  paper_scroll_update(&s, calc_a, 10, 1, 168, 50);  // a new calculator starts at the bottom
  EXPECT_EQ(s.position, 60);
  paper_scroll_update(&s, calc_a, 20, 2, 168, 50);
  EXPECT_EQ(s.position, 160);
  // Scrolled up, new print leaves it where it is and only the range grows.
  paper_scroll_apply(&s, 20, PAPER_SCROLL_TRACK, 40);
  EXPECT_EQ(s.position, 40);
  paper_scroll_update(&s, calc_a, 30, 3, 168, 50);
  EXPECT_EQ(s.position, 40);
  EXPECT_EQ(paper_scroll_max(30, 168, 50), 260);
  // Another calculator starts again at its bottom.
  paper_scroll_update(&s, calc_b, 2, 1, 168, 50);
  EXPECT_EQ(s.position, 0);
  paper_scroll_update(&s, calc_b, 12, 2, 168, 50);
  EXPECT_EQ(s.position, 80);
  // Without a calculator there is nothing to scroll.
  paper_scroll_update(&s, nullptr, 12, 2, 168, 50);
  EXPECT_EQ(s.position, 0);
}

TEST(PaperWindow, WideningKeepsTheSameTop) {
  paper_scroll_t s{};
  paper_scroll_update(&s, calc_a, 100, 1, 168, 200);
  paper_scroll_apply(&s, 100, PAPER_SCROLL_TRACK, 300);
  paper_scroll_update(&s, calc_a, 100, 1, 336, 200);  // twice as wide: the same paper row at the top
  EXPECT_EQ(s.position, 600);
  paper_scroll_update(&s, calc_a, 100, 1, 252, 200);
  EXPECT_EQ(s.position, 450);
  // Widened while at the bottom: still at the bottom.
  paper_scroll_apply(&s, 100, PAPER_SCROLL_BOTTOM, 0);
  paper_scroll_update(&s, calc_a, 100, 1, 336, 200);
  EXPECT_EQ(s.position, paper_scroll_max(100, 336, 200));
}

TEST(PaperWindow, ScrollStepsAndTheWheel) {
  paper_scroll_t s{};
  paper_scroll_update(&s, calc_a, 100, 1, 168, 100);  // height 1010, largest 910
  struct row_t {
    paper_scroll_action_t action;
    int track, position;
  } rows[] = {
      {PAPER_SCROLL_TOP, 0, 0},          {PAPER_SCROLL_LINE_UP, 0, 0},       {PAPER_SCROLL_LINE_DOWN, 0, 10},
      {PAPER_SCROLL_PAGE_DOWN, 0, 110},  {PAPER_SCROLL_PAGE_UP, 0, 10},      {PAPER_SCROLL_BOTTOM, 0, 910},
      {PAPER_SCROLL_LINE_DOWN, 0, 910},  {PAPER_SCROLL_TRACK, 5000, 910},    {PAPER_SCROLL_TRACK, -3, 0},
  };
  for (const row_t& r : rows) {
    paper_scroll_apply(&s, 100, r.action, r.track);
    EXPECT_EQ(s.position, r.position) << r.action;
  }
  paper_scroll_wheel(&s, 100, -120);  // one notch down: 40 pixels
  EXPECT_EQ(s.position, 40);
  paper_scroll_wheel(&s, 100, -60);  // half a notch: 20 pixels, nothing kept over
  EXPECT_EQ(s.position, 60);
  EXPECT_EQ(s.wheel, 0);
  paper_scroll_wheel(&s, 100, 1);  // 40 / 120: nothing yet, kept
  EXPECT_EQ(s.position, 60);
  EXPECT_EQ(s.wheel, 40);
}

TEST(PaperWindow, ClicksTearOffOnlyOnThePrint) {
  paper_scroll_t s{};
  paper_scroll_update(&s, calc_a, 0, 0, 168, 100);
  EXPECT_FALSE(paper_window_on_print(&s, 0, 10, 5));  // no lines: a click does nothing
  paper_scroll_update(&s, calc_a, 2, 1, 168, 100);   // paper 30 pixels high
  EXPECT_TRUE(paper_window_on_print(&s, 2, 10, 29));
  EXPECT_FALSE(paper_window_on_print(&s, 2, 10, 30));
  EXPECT_FALSE(paper_window_on_print(&s, 2, -1, 10));
  EXPECT_FALSE(paper_window_on_print(&s, 2, 168, 10));
}

TEST(PaperWindow, DotsAndVisibleLines) {
  paper_scroll_t s{};
  paper_scroll_update(&s, calc_a, 10, 1, 336, 40);  // 2 pixels a dot; height 220, at the bottom: 180
  const paper_dot_rect_t d = paper_window_dot(&s, 9, 167, 7);
  // Line 9, row 7 is paper row 109: pixels 218 and 219, less the position.
  EXPECT_EQ(d.left, 334);
  EXPECT_EQ(d.right, 336);
  EXPECT_EQ(d.top, 218 - 180);
  EXPECT_EQ(d.bottom, 220 - 180);
  int first, end;
  paper_window_lines(&s, 10, &first, &end);
  EXPECT_EQ(first, 8);  // line 7 ends at paper row 90 = pixel 180
  EXPECT_EQ(end, 10);
}

TEST(PaperWindow, PopupMenu) {
  std::string items;
  for (const paper_popup_item_t* i = paper_popup_items(); i->text; i++) items += std::to_string(i->id) + " " + i->text + ";";
  EXPECT_EQ(items, "115 Copy as Text;116 Save as Text...;0 -;113 Export Image...;114 Tear Off Paper;");
}

TEST(PaperWindow, OnlyTheFaceStripIsInvalidated) {
  calc_t* calc = calc_alloc();
  const int fit[4] = {10, 20, 410, 820};  // a 200 x 400 picture drawn twice as large
  int rect[4];
  EXPECT_FALSE(paper_strip_client_rect(calc, fit, 200, 400, rect));  // no face paper area
  calc->faces.paper.present = true;
  calc->faces.paper.strip = {30, 50, 100, 60};
  ASSERT_TRUE(paper_strip_client_rect(calc, fit, 200, 400, rect));
  EXPECT_EQ(rect[0], 10 + 60 - 1);
  EXPECT_EQ(rect[1], 20 + 100 - 1);
  EXPECT_EQ(rect[2], 10 + 260 + 1);
  EXPECT_EQ(rect[3], 20 + 220 + 1);
  EXPECT_FALSE(paper_strip_client_rect(calc, fit, 0, 400, rect));
  calc->faces.paper.present = false;
  calc_free(calc);
}

}  // namespace
