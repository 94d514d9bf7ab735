// The mouse on the face of the sample calculator: keys, sliding off a key,
// latched keys, and dragging and clicking slide switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/calc_run.h"
#include "native/face_mouse.h"
#include "native/tests/native_test_files.h"
#include "skins/kml_skin.h"

namespace {

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The sample's definition and skin, each optionally edited (the first
// occurrence of a text replaced by another).
struct face_fixture_t : ::testing::Test {
  test_folder_t dir{"face-mouse"};
  calc_t* calc = nullptr;

  void open(const std::string& vcd_from = "", const std::string& vcd_to = "", const std::string& kml_from = "",
            const std::string& kml_to = "") {
    std::string built = test_path(test_build_dir(), "vantrel");
    std::string vcd = text_of(read_test_file(test_path(built, "calculators/sample/sample.vcd")));
    std::string kml = text_of(read_test_file(test_path(built, "faceplates/sample/sample.kml")));
    ASSERT_FALSE(vcd.empty());
    ASSERT_FALSE(kml.empty());
    if (!vcd_from.empty()) vcd.replace(vcd.find(vcd_from), vcd_from.size(), vcd_to);
    if (!kml_from.empty()) kml.replace(kml.find(kml_from), kml_from.size(), kml_to);
    ASSERT_TRUE(write_test_text(dir.path("sample.vcd"), vcd));
    calc = calc_open_definition(dir.path("sample.vcd").c_str());
    ASSERT_NE(calc, nullptr) << calc_open_error();
    face_drag_reset();  // a new calculator in the window
    calc->skin = kml_load_memory(kml.data(), kml.size());
    ASSERT_NE(calc->skin, nullptr);
    for (int j = 0; j < KML_SWITCHES; j++)  // as an open from the skin does
      if (calc->skin->switches[j]) sim_set_switch(calc->sim, j, (uint8_t)calc->skin->switches[j]->default_position);
    run(0.2);
  }
  void TearDown() override { calc_free(calc); }
  void run(double seconds) {
    for (double t = 0; t < seconds; t += 0.016) calc_run_for(calc, 0.016);
  }
  uint8_t switch_position(int n) {
    uint8_t p = 9;
    sim_get_switch(calc->sim, n, &p);
    return p;
  }
};

// Centres of keys 7 and 8 and a point on the face away from keys and switches.
const int32_t KEY7_X = 76, KEY7_Y = 226, KEY8_X = 200, BARE_X = 140, BARE_Y = 260;

using FaceMouse = face_fixture_t;

TEST_F(FaceMouse, KeyPressAndRelease) {
  open();
  face_mouse_event(calc, KEY7_X, KEY7_Y, true);
  ASSERT_EQ(calc->key_queue_length, 1);
  EXPECT_EQ(calc->key_queue[0].id, -1) << "the mouse is pointer 0, id ~0";
  EXPECT_EQ(calc->key_queue[0].code, 11);
  EXPECT_EQ(calc->mouse_key, 11);
  run(0.1);
  face_mouse_event(calc, KEY7_X, KEY7_Y, false);
  EXPECT_EQ(calc->key_queue_length, 0);
  EXPECT_EQ(calc->mouse_key, CALC_NO_KEY);
  run(0.1);
  EXPECT_NE(calc->display_words[1], 0x3Fu) << "the display left 0.";
  EXPECT_EQ(calc->display_words[1], 0x07u) << "and shows 7.";

  face_mouse_event(calc, BARE_X, BARE_Y, true);
  EXPECT_EQ(calc->key_queue_length, 0) << "no key there";
  face_pointer_event(calc, 32, KEY7_X, KEY7_Y, true);
  EXPECT_EQ(calc->key_queue_length, 0) << "pointers go up to 31";
}

TEST_F(FaceMouse, SlidingOffLatchesTheKeyUntilARightClick) {
  open();
  face_mouse_event(calc, KEY7_X, KEY7_Y, true);
  face_pointer_move(calc, 0, KEY7_X + 10, KEY7_Y + 5);  // still on the key
  EXPECT_EQ(face_latched_key_count(calc), 0);
  face_pointer_move(calc, 0, BARE_X, BARE_Y);
  EXPECT_EQ(face_latched_key_count(calc), 1);
  face_mouse_event(calc, BARE_X, BARE_Y, false);
  ASSERT_EQ(calc->key_queue_length, 1) << "the key stays down";
  EXPECT_EQ(calc->key_queue[0].id, 11 - 1000000);
  EXPECT_TRUE(face_key_latch_toggle(calc, KEY7_X, KEY7_Y));
  EXPECT_EQ(calc->key_queue_length, 0);

  EXPECT_TRUE(face_key_latch_toggle(calc, KEY8_X, KEY7_Y));
  EXPECT_EQ(face_latched_key_count(calc), 1);
  EXPECT_TRUE(face_key_latch_toggle(calc, KEY8_X, KEY7_Y));
  EXPECT_EQ(face_latched_key_count(calc), 0);
  EXPECT_FALSE(face_key_latch_toggle(calc, BARE_X, BARE_Y));
}

TEST_F(FaceMouse, KeyCodesBeyondAThousandCannotBeLatched) {
  open("", "", "keycode 11", "keycode 1001");
  EXPECT_FALSE(face_key_latch_toggle(calc, KEY7_X, KEY7_Y));
  EXPECT_EQ(calc->key_queue_length, 0);
}

TEST_F(FaceMouse, TwoPositionSwitchDragNeedsTheMiddleAndAQuarter) {
  open();  // the power switch: 100 pixels wide at x 150, ON (position 1) at the right
  ASSERT_EQ(switch_position(0), 1);
  const int32_t y = 140;
  face_mouse_event(calc, 240, y, true);  // offset 90: target 1
  EXPECT_EQ(face_drag()->dragged_switch, 0);
  face_pointer_move(calc, 0, 205, y);  // offset 55: still the right half
  EXPECT_EQ(switch_position(0), 1);
  face_pointer_move(calc, 0, 199, y);  // crossed the middle, moved 41 >= 25
  EXPECT_EQ(switch_position(0), 0) << "OFF, the position that sets the power flag";
  face_pointer_move(calc, 0, 210, y);  // the right half again, but only 11 pixels on
  EXPECT_EQ(switch_position(0), 0);
  face_pointer_move(calc, 0, 226, y);  // 27 pixels since the change
  EXPECT_EQ(switch_position(0), 1);
  face_mouse_event(calc, 226, y, false);
  EXPECT_EQ(face_drag()->dragged_switch, -1);
  face_pointer_move(calc, 0, 160, y);
  EXPECT_EQ(switch_position(0), 1) << "the drag ended";
}

TEST_F(FaceMouse, ThreePositionSwitchFollowsThePointer) {
  // A third position on both sides: the machine stays on in it.
  open("    </switch>",
       "      <switch_pos position=\"2\">\n        <flag chip_id=\"ctc\" number=\"power_off\" value=\"0\"/>\n"
       "      </switch_pos>\n    </switch>",
       "  position 1\n", "  position 2\n    image \"switch-on.png\"\n  end\n  position 1\n");
  const int32_t y = 140;
  face_mouse_event(calc, 190, y, true);  // between the position rectangles: the drag starts at the current position, 1
  EXPECT_EQ(face_drag()->target, 1);
  face_pointer_move(calc, 0, 248, y);  // round(98 x 2 / 100) = 2
  EXPECT_EQ(switch_position(0), 2);
  face_pointer_move(calc, 0, 175, y);  // round(25 x 2 / 100) = round(0.5) = 1, half up
  EXPECT_EQ(switch_position(0), 1);
  face_pointer_move(calc, 0, 140, y);  // left of the switch: 0
  EXPECT_EQ(switch_position(0), 0);
}

TEST_F(FaceMouse, SampleSwitchPositionsTakeAClick) {
  open();  // ON; OFF's rectangle is x 104 to 179, ON's 220 to 295, rows 126 to 153
  struct row_t {
    int32_t x, y;
    uint8_t after;
    const char* what;
  } rows[] = {
      {110, 140, 0, "the word OFF"},       {179, 153, 0, "OFF's last pixel on the switch"},
      {295, 140, 1, "the word ON"},        {170, 130, 0, "the left end of the switch"},
      {220, 126, 1, "ON's first pixel"},   {180, 140, 1, "past OFF's rectangle: a drag starts, nothing moves"},
      {103, 140, 1, "left of OFF's rectangle"}, {150, 125, 1, "above the switch"},
      {150, 154, 1, "below the switch"},
  };
  for (const row_t& r : rows) {
    sim_set_switch(calc->sim, 0, 1);
    face_mouse_event(calc, r.x, r.y, true);
    EXPECT_EQ(switch_position(0), r.after) << r.what;
    face_mouse_event(calc, r.x, r.y, false);
  }
  sim_set_switch(calc->sim, 0, 0);
  face_mouse_event(calc, 230, 140, true);
  EXPECT_EQ(switch_position(0), 1) << "from OFF back to ON";
  EXPECT_EQ(face_drag()->dragged_switch, -1);
  face_mouse_event(calc, 230, 140, false);
  face_mouse_event(calc, 240, 140, true);
  EXPECT_EQ(face_drag()->dragged_switch, 0) << "a press on ON's rectangle while ON still drags the knob";
  face_mouse_event(calc, 240, 140, false);
}

TEST_F(FaceMouse, SwitchWithoutExtFlagPositionsStepsAndLabelsJump) {
  // Switch 0 without switch actions in the definition, with three positions
  // and labels.
  open("<switch number=\"0\">", "<switch number=\"3\">",
       "  position 1\n", "  position 2\n    image \"switch-on.png\"\n    #@switchlabel 300 170 20 20\n  end\n"
                         "  position 1\n");
  ASSERT_EQ(switch_position(0), 1);
  face_mouse_event(calc, 200, 140, true);
  EXPECT_EQ(switch_position(0), 2) << "a click steps to the next position";
  EXPECT_EQ(face_drag()->dragged_switch, -1);
  face_mouse_event(calc, 200, 140, false);
  face_mouse_event(calc, 200, 140, true);
  EXPECT_EQ(switch_position(0), 0) << "cyclically";
  face_mouse_event(calc, 200, 140, false);
  face_mouse_event(calc, 305, 175, true);  // the label of position 2
  EXPECT_EQ(switch_position(0), 2);
}

}  // namespace
