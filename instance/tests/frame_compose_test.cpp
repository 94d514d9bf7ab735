#include "instance/frame/frame_compose.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instance/frame/display_layout.h"
#include "instance/machine_services.h"
#include "instance/testsupport/calc_scene.h"
#include "render/frame/render_state.h"
#include "render/segments/segment_atlas.h"
#include "skins/face/face.h"
#include "skins/face/face_layout.h"
#include "programs/keymap/keymap.h"
#include "skins/kml_skin.h"

namespace {

const uint32_t GREY = 0xFF808080, BG = 0xFFA5AF91, BLACK = 0xFF000000;

// A 40 x 20 picture with a 30 x 10 display at (2, 2) holding three 5 x 8
// digit cells side by side from (1, 1), drawn from rectangle segments:
// a (top row), g (middle row) and c (right column of the lower half).
const std::string display_kml =
    "global model \"t\" end\n"
    "display size 30 10 offset 2 2\n"
    "  digits 3 offset 1 1 size 5 8 end\n"
    "  segment 'a' rect offset 0 0 size 5 1 end\n"
    "  segment 'g' rect offset 0 4 size 5 1 end\n"
    "  segment 'c' rect offset 4 4 size 1 4 end\n";

std::string with_display(const std::string& rest, const std::string& display_extra = "") {
  return display_kml + display_extra + "end\n" + rest;
}

uint32_t seg(char letter) { return 1u << (letter - 'a'); }

TEST(FrameCompose, NothingToDoAndPaperOnly) {
  calc_scene s(with_display(""), 40, 20, GREY);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  ASSERT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(calc->repaint, 0);
  const uint64_t version = calc->render.frame_version;
  EXPECT_NE(version, 0u);
  // Nothing changed: nothing drawn, false.
  calc->render.frame[0] = 0x12345678;
  EXPECT_FALSE(render_compose_frame(calc));
  EXPECT_EQ(calc->render.frame[0], 0x12345678u);
  EXPECT_EQ(calc->render.frame_version, version);
  // Only the paper changed: the paper alone is drawn over the frame as it is.
  calc->paper.redraw = 1;
  EXPECT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(calc->paper.redraw, 0);
  EXPECT_EQ(calc->render.frame[0], 0x12345678u);
  EXPECT_NE(calc->render.frame_version, version);
  // A repaint starts again from the base picture.
  calc->repaint = 1;
  EXPECT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(calc->render.frame[0], GREY);
}

TEST(FrameCompose, DisplayBackgroundColoursAndTransparency) {
  struct row {
    std::string extra;
    uint32_t inside, corner;
  } rows[] = {
      {"", BG, GREY},
      {"color 0 10 20 30\n", 0xFF0A141E, GREY},
      {"transparent\n", GREY, GREY},
  };
  for (const auto& r : rows) {
    calc_scene s(with_display("", r.extra), 40, 20, GREY);
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_TRUE(render_compose_frame(s.calc()));
    EXPECT_EQ(s.pixel(2, 2), r.inside) << r.extra;
    EXPECT_EQ(s.pixel(31, 11), r.inside) << r.extra;
    EXPECT_EQ(s.pixel(32, 12), r.corner) << r.extra;
    EXPECT_EQ(s.pixel(1, 1), r.corner) << r.extra;
  }
}

TEST(FrameCompose, DigitsFromDisplayWordsWithSignSegment) {
  calc_scene s(with_display("", "color 2 0 0 255\nsegments sign 'c' end\n"), 40, 20, GREY);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  ASSERT_TRUE(display_prepare(calc));
  calc->display_words[0] = seg('a') | seg('g');  // g on digit 0 is the sign: c is drawn instead
  calc->display_words[2] = seg('g');
  calc->display_words[3] = seg('a');  // beyond the digit count
  ASSERT_TRUE(render_compose_frame(calc));
  const uint32_t FG = 0xFF0000FF;
  // Digit 0's cell starts at display (2, 2) + digit offset (1, 1).
  EXPECT_EQ(s.pixel(3, 3), FG);   // a
  EXPECT_EQ(s.pixel(7, 3), FG);
  EXPECT_EQ(s.pixel(3, 7), BG);   // no g on digit 0
  EXPECT_EQ(s.pixel(7, 7), FG);   // c instead
  EXPECT_EQ(s.pixel(7, 10), FG);
  EXPECT_EQ(s.pixel(3, 3 + 4), BG);
  // Digit 2, two cells on: only g.
  EXPECT_EQ(s.pixel(3 + 10, 7), FG);
  EXPECT_EQ(s.pixel(3 + 10 + 4, 7), FG);
  EXPECT_EQ(s.pixel(3 + 10, 3), BG);
  EXPECT_EQ(s.pixel(3 + 10 + 4, 9), BG);  // g on another digit is no sign
  // Digit 1 is blank, and nothing of a fourth digit appears.
  for (int x = 8; x < 13; x++) EXPECT_EQ(s.pixel(x, 3), BG);
  for (int x = 18; x < 32; x++) EXPECT_EQ(s.pixel(x, 3), BG);
}

TEST(FrameCompose, AnnunciatorsOnlyForShownDigits) {
  // Ten digits; annunciators 3 and 10 exist, both lit through bit 17.
  std::string kml =
      "global model \"t\" end\n"
      "display size 30 10 offset 2 2 digits 10 offset 0 0 size 3 3 end\n"
      "  segment 'a' rect offset 0 0 size 1 1 end\n"
      "  annunciator 3 size 2 2 offset 4 6 end\n"
      "  annunciator 10 size 2 2 offset 8 6 end\n"
      "end\n";
  calc_scene s(kml, 40, 20, GREY);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  ASSERT_TRUE(display_prepare(calc));
  // The annunciator image in display coordinates: dark opaque pixels.
  calc->render.images.annunciators = scene_picture(30, 10, 0xFF101010);
  calc->display_words[3] = 1ull << 17;
  calc->display_words[10] = 1ull << 17;
  ASSERT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(s.pixel(2 + 4, 2 + 6), BLACK);
  EXPECT_EQ(s.pixel(2 + 5, 2 + 7), BLACK);
  EXPECT_EQ(s.pixel(2 + 6, 2 + 6), BG);
  EXPECT_EQ(s.pixel(2 + 8, 2 + 6), BG);  // slot 10 is past the ten digits (0..9)
}

TEST(FrameCompose, SwitchPositionPictures) {
  calc_scene s(with_display("switch 0 size 3 1 offset 30 15 position 0 flag 0 end position 1 flag 1 end end\n"), 40, 20, GREY);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  calc->render.images.switch_positions[1] = scene_picture(3, 1, {0x80FFFFFF, 0x81000000, 0xFFFF0000});
  calc->render.switch_offset_x[0] = 2;
  sim_t* sim = s.add_sim();
  sim->switches[0] = 1;
  ASSERT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(s.pixel(32, 15), GREY);         // alpha 128: skipped
  EXPECT_EQ(s.pixel(33, 15), 0x81000000u);  // alpha 129: copied as it is
  EXPECT_EQ(s.pixel(34, 15), 0xFFFF0000u);
  sim->switches[0] = 0;  // no picture for position 0
  calc->repaint = 1;
  ASSERT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(s.pixel(34, 15), GREY);
}

TEST(FrameCompose, PressedKeysAreDarkened) {
  const std::string buttons =
      "button 5 size 4 2 offset 0 14 end\n"
      "button 6 size 2 2 offset 10 14 end\n"
      "button 7 size 2 2 offset 20 14 end\n"
      "button 8 size 2 2 offset 30 14 end\n";
  calc_scene s(with_display(buttons), 40, 20, GREY);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  calc->skin->buttons[1]->cover_x = 9;  // a cover rectangle one pixel larger
  calc->skin->buttons[1]->cover_y = 13;
  calc->skin->buttons[1]->cover_w = 4;
  calc->skin->buttons[1]->cover_h = 4;
  calc->skin->paper_button_key = 4;  // slot 3 is the printer's key
  calc->mouse_key = 6;
  s.add_sim();
  s.hold_key(7);
  s.hold_key(8);  // the paper button's code, but it follows the printer key only
  ASSERT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(s.pixel(0, 14), GREY);
  EXPECT_EQ(s.pixel(9, 13), 0xFF404040u);  // half of 0x80 in every channel, opaque
  EXPECT_EQ(s.pixel(12, 16), 0xFF404040u);
  EXPECT_EQ(s.pixel(20, 14), 0xFF404040u);
  EXPECT_EQ(s.pixel(30, 14), GREY);
  calc->printer_pending = 1;
  calc->repaint = 1;
  ASSERT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(s.pixel(30, 14), 0xFF404040u);
}

// A key the machine holds (here a PC key held on the HP-75) is darkened
// although no mouse or queued key holds it; without the machine's table the
// same row shows nothing.
TEST(FrameCompose, KeysTheMachineHoldsAreDarkened) {
  calc_scene s(with_display("button 5 size 2 2 offset 0 14 end\nbutton 6 size 2 2 offset 10 14 end\n"), 40, 20,
               GREY);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  s.add_sim();
  calc->hp75_held[0] = {PC_KEY_ID_BASE + 0x1E, 6, -1, 0};
  calc->hp75_held_count = 1;
  ASSERT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(s.pixel(10, 14), GREY);
  calc->machine = hp75_machine_services();
  calc->repaint = 1;
  ASSERT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(s.pixel(10, 14), 0xFF404040u);
  EXPECT_EQ(s.pixel(0, 14), GREY);
}

TEST(FrameCompose, FaceKeyPictureThatCannotBeMadeIsNotKept) {
  calc_scene s(with_display("button 5 size 2 2 offset 0 14 end\nbutton 6 size 2 2 offset 4 14 end\n"), 40, 20, GREY);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  // A face whose rasteriser cannot render the key (an empty face laid out
  // with no keys), and a key too large for any picture buffer.
  static const face_t face_stand_in{};
  static const face_layout_t layout_stand_in{};
  calc->render.face = &face_stand_in;
  calc->render.layout = &layout_stand_in;
  calc->render.face_key_of_slot[0] = 1;
  calc->render.face_key_of_slot[1] = 2;
  calc->skin->buttons[1]->cover_x = 4;
  calc->skin->buttons[1]->cover_y = 14;
  calc->skin->buttons[1]->cover_w = 20000;
  calc->skin->buttons[1]->cover_h = 20000;
  EXPECT_EQ(pressed_key_bitmap(calc, 0), nullptr);
  EXPECT_EQ(pressed_key_bitmap(calc, 1), nullptr);
  EXPECT_EQ(pressed_key_bitmap(calc, 256), nullptr);
  EXPECT_EQ(calc->render.pressed_keys[0], nullptr);
  EXPECT_EQ(calc->render.pressed_keys[1], nullptr);
  EXPECT_EQ(calc->render.face_key_of_slot[0], 0);  // darkened from now on
  EXPECT_EQ(calc->render.face_key_of_slot[1], 0);
  calc->mouse_key = 5;
  ASSERT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(s.pixel(0, 14), 0xFF404040u);
  calc->render.face = nullptr;
  calc->render.layout = nullptr;
}

TEST(FrameCompose, ThemeBackgroundBehindTranslucentPixels) {
  calc_scene s(with_display("", "transparent\n"), 40, 20, 0x00000000);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  calc->render.images.base.pixels[1] = 0x80FF0000;
  calc->render.images.base.pixels[2] = 0xFF123456;
  calc->render.theme_background = 0xFFFFFFFF;
  ASSERT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(s.pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(s.pixel(1, 0), 0xFFFF7F7Fu);
  EXPECT_EQ(s.pixel(2, 0), 0xFF123456u);
}

bool failing_paper(paper_t*, const kml_skin_t*, render_state_t*, const face_paper_layers_t*) { return false; }

TEST(FrameCompose, IncompleteFrameGetsNoVersionAndIsComposedAgain) {
  calc_scene s(with_display(""), 40, 20, GREY);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  frame_paper_painter_fn previous = render_set_paper_painter(failing_paper);
  EXPECT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(calc->render.frame_version, 0u);
  EXPECT_EQ(calc->repaint, 1);
  // The paper-only path reports the same.
  calc->repaint = 0;
  calc->paper.redraw = 1;
  EXPECT_TRUE(render_compose_frame(calc));
  EXPECT_EQ(calc->render.frame_version, 0u);
  EXPECT_EQ(calc->repaint, 1);
  render_set_paper_painter(previous);
  EXPECT_TRUE(render_compose_frame(calc));
  EXPECT_NE(calc->render.frame_version, 0u);
  EXPECT_EQ(calc->repaint, 0);
}

TEST(FrameCompose, WithoutSkinOrFrame) {
  EXPECT_FALSE(render_compose_frame(nullptr));
  calc_scene s(with_display(""), 40, 20, GREY);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(backbuffer_width(s.calc()), 40);
  EXPECT_EQ(backbuffer_height(s.calc()), 20);
  EXPECT_EQ(backbuffer_width(nullptr), 0);
  free(s.calc()->render.frame);
  s.calc()->render.frame = nullptr;
  EXPECT_FALSE(render_compose_frame(s.calc()));
}

TEST(FrameCompose, SetPixelAndBlockOverTheBase) {
  calc_scene s(with_display(""), 40, 20, 0xFF000000);
  ASSERT_TRUE(s.ok());
  frame_set_pixel(s.calc(), 39, 19, 0x01020304);
  frame_set_pixel(s.calc(), 40, 0, 0x01020304);
  EXPECT_EQ(s.pixel(39, 19), 0x01020304u);
  const uint32_t block[2] = {0xFFFFFFFF, 0x80FFFFFF};
  EXPECT_EQ(composite_argb_block(s.calc(), block, 2, 1, 38, 0), 1);
  EXPECT_EQ(s.calc()->render.images.base.pixels[38], 0xFFFFFFFFu);
  EXPECT_EQ(s.calc()->render.images.base.pixels[39], 0xFF808080u);
  EXPECT_EQ(s.pixel(38, 0), 0xFF000000u);  // the frame is not touched
}

}  // namespace
