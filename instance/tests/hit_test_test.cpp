#include "instance/hit_test.h"

#include <gtest/gtest.h>

#include <string>

#include "core/sim/sim.h"
#include "instance/paper_area.h"
#include "instance/testsupport/calc_scene.h"
#include "skins/kml_skin.h"
#include "skins/tests/switch_sim.h"

namespace {

// Keys 1 [70, 100) and 2 [131, 161) in one row (y 0..19); key 3 below key 1
// at y 60..79; a display over x 100..119 of the lower rows; a virtual key
// and the paper button over the gap's middle, which are never hit.
const std::string keys_kml =
    "global model \"t\" end\n"
    "display size 20 20 offset 100 40 digits 1 offset 0 0 size 1 1 end segment 'a' rect offset 0 0 size 1 1 end end\n"
    "button 1 size 30 20 offset 70 0 end\n"
    "button 2 size 30 20 offset 131 0 end\n"
    "button 3 size 30 20 offset 70 60 end\n"
    "button 4 size 10 10 offset 110 5 virtual end\n"
    "button 5 size 10 10 offset 110 5 end\n"
    "button 6 size 0 10 offset 110 5 end\n";

int32_t code_at(calc_t* calc, int32_t x, int32_t y) {
  const kml_button_t* b = skin_button_at(calc, x, y);
  return b ? b->scancode : 0;
}

TEST(HitTest, RectContainsEdges) {
  EXPECT_TRUE(rect_contains(10, 20, 10, 20, 5, 5));
  EXPECT_FALSE(rect_contains(15, 20, 10, 20, 5, 5));  // the right edge is outside
  EXPECT_FALSE(rect_contains(10, 25, 10, 20, 5, 5));
  EXPECT_FALSE(rect_contains(10, 20, 10, 20, 0, 5));
  EXPECT_TRUE(rect_contains(2147483647, 0, 2147483640, 0, 100, 1));  // sums in 64 bits
}

TEST(HitTest, ButtonsAndTheGapRule) {
  calc_scene s(keys_kml, 200, 100, 0xFFFFFFFF);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  calc->skin->paper_button_key = 5;
  struct row {
    bool gap;
    int32_t x, y, code;
  } rows[] = {
      {false, 70, 0, 1},   {false, 99, 19, 1}, {false, 100, 10, 0},  // right edge outside
      {false, 110, 5, 0},                                           // virtual and paper buttons skipped
      {true, 100, 10, 1},  {true, 115, 10, 0}, {true, 130, 10, 2},  // thirds of the gap
      {true, 85, 20, 1},   {true, 85, 59, 3},  {true, 85, 40, 0},   // vertically too
      {true, 105, 45, 0},                                           // inside the display
      {true, 300, 10, 0},                                           // outside the picture: no gap rule
  };
  for (const auto& r : rows) {
    calc->gap_option = r.gap;
    EXPECT_EQ(code_at(calc, r.x, r.y), r.code) << r.gap << " " << r.x << "," << r.y;
  }
  calc->gap_option = 1;
  EXPECT_TRUE(skin_button_hit(calc, 100, 10));
  EXPECT_FALSE(skin_button_hit(calc, 115, 10));
  EXPECT_TRUE(skin_point_in_control(calc->skin, 110, 5));  // the paper button is a control
  EXPECT_FALSE(skin_point_in_control(calc->skin, 115, 50));
}

TEST(HitTest, BothGapsTheNearerWinsEqualGivesNone) {
  // Key 1 [0, 8) and key 2 [20, 28) on rows 10..13; key 3 above (rows 0..7)
  // and key 4 below (rows 28..35) over columns 8..19.
  calc_scene s(
      "global model \"t\" end\n"
      "button 1 size 8 4 offset 0 10 end\nbutton 2 size 8 4 offset 20 10 end\n"
      "button 3 size 12 8 offset 8 0 end\nbutton 4 size 12 8 offset 8 28 end\n",
      40, 40, 0);
  ASSERT_TRUE(s.ok()) << s.error();
  s.calc()->gap_option = 1;
  EXPECT_EQ(code_at(s.calc(), 10, 10), 0);  // 2 from key 1 and 2 from key 3
  EXPECT_EQ(code_at(s.calc(), 9, 10), 1);   // nearer key 1
  EXPECT_EQ(code_at(s.calc(), 10, 9), 3);   // only the vertical gap
}

// Two left neighbours whose right edges tie (both end at x = 10 and cover
// row 7): the first slot is kept, whichever of the two rectangles it has.
TEST(HitTest, GapNeighboursWithTheSameEdgeKeepTheFirst) {
  const char* const shapes[2] = {"size 10 10 offset 0 0", "size 5 10 offset 5 5"};
  for (int first = 0; first < 2; first++) {
    std::string kml = "global model \"t\" end\n";
    kml += std::string("button 1 ") + shapes[first] + " end\n";
    kml += std::string("button 2 ") + shapes[1 - first] + " end\n";
    kml += "button 3 size 10 10 offset 25 2 end\n";
    calc_scene s(kml, 40, 40, 0);
    ASSERT_TRUE(s.ok()) << s.error();
    s.calc()->gap_option = 1;
    EXPECT_EQ(code_at(s.calc(), 10, 7), 1) << first;  // the left third of the gap [10, 25)
    EXPECT_EQ(code_at(s.calc(), 24, 7), 3) << first;
  }
}

const std::string switch_kml =
    "global model \"35\" end\n"
    "switch 0 size 10 4 offset 50 50\n"
    "  position 0 flag 0 #@switchlabel 40 60 5 5\n end\n"
    "  position 1 flag 1 #@switchlabel 50 60 5 5\n end\n"
    "  position 2 flag 2 #@switchlabel 60 60 5 5\n end\n"
    "end\n"
    "paperbutton offset 80 80 size 5 5 end\n"
    "card offset 0 90 size 100 10 end\n";

TEST(HitTest, SwitchLabelsAndAreas) {
  calc_scene s(switch_kml, 100, 100, 0);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  calc->sim = classic_with_switches();
  ASSERT_NE(calc->sim, nullptr);
  calc->sim->switches[0] = 1;
  EXPECT_EQ(switch_rect_hit(calc, 55, 51), 0);
  EXPECT_EQ(switch_rect_hit(calc, 60, 51), -1);
  EXPECT_EQ(switch_at_point(calc, 55, 51), 0);
  // The label of the position the switch is in (1) has nothing to move.
  EXPECT_EQ(switch_hit(calc, 51, 61, true), 1);
  EXPECT_EQ(calc->sim->switches[0], 1);
  // Another label: 2, and the switch moves only when asked.
  EXPECT_EQ(switch_hit(calc, 61, 61, false), 2);
  EXPECT_EQ(calc->sim->switches[0], 1);
  calc->repaint = 0;
  EXPECT_EQ(switch_hit(calc, 61, 61, true), 2);
  EXPECT_EQ(calc->sim->switches[0], 2);
  EXPECT_EQ(calc->repaint, 1);
  // The set position's label moves the switch there as well.
  EXPECT_EQ(switch_hit(calc, 41, 61, true), 2);
  EXPECT_EQ(calc->sim->switches[0], 0);
  calc->sim->switches[0] = 1;
  EXPECT_EQ(switch_hit(calc, 0, 0, true), 0);
  // Activity and areas.
  EXPECT_FALSE(skin_point_is_active(calc, 51, 61));  // the label of the position it is in
  EXPECT_TRUE(skin_point_is_active(calc, 41, 61));
  EXPECT_TRUE(skin_point_is_active(calc, 61, 61));
  EXPECT_TRUE(skin_point_is_active(calc, 55, 51));
  EXPECT_TRUE(skin_area_hit(calc, 41, 61));
  EXPECT_TRUE(skin_area_hit(calc, 55, 51));
  EXPECT_TRUE(skin_button_or_area_at(calc, 55, 51));
  EXPECT_FALSE(skin_area_hit(calc, 20, 20));
  // The paper button counts only on a topcat with a printer.
  EXPECT_FALSE(paper_area_hit(calc, 81, 81));
  calc->sim->platform = PLATFORM_TOPCAT;
  EXPECT_FALSE(paper_area_hit(calc, 81, 81)) << "a topcat without a printer chip";
  calc->printer_chip = calc->sim->first_chip;
  ASSERT_NE(calc->printer_chip, nullptr);
  EXPECT_TRUE(paper_area_hit(calc, 81, 81));
  EXPECT_TRUE(skin_point_is_active(calc, 81, 81));
  EXPECT_FALSE(paper_area_hit(calc, 85, 81));
  // The card band.
  EXPECT_TRUE(skin_card_hit(calc, 0, 90));
  EXPECT_TRUE(skin_card_hit(calc, 99, 99));
  EXPECT_FALSE(skin_card_hit(calc, 50, 89));
  EXPECT_FALSE(skin_card_hit(nullptr, 0, 90));
}

}  // namespace
