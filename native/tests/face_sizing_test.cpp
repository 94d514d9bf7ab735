// The sample's face follows the window: built again at the client size (or
// the largest fitting size of a maximised window that keeps proportions),
// its keys work at the new size, and a size the face cannot be laid out at
// leaves the picture as it was.
#include <gtest/gtest.h>

#include "instance/calc.h"
#include "instance/calc_run.h"
#include "instance/face_skin/skin_state.h"
#include "instance/frame/frame_compose.h"
#include "native/face_mouse.h"
#include "native/face_sizing.h"
#include "native/tests/native_test_files.h"
#include "render/face/face_raster.h"

namespace {

struct sample_window_t {
  calc_t* calc = nullptr;
  explicit sample_window_t(const char* skin) {
    face_raster_install();
    calc = calc_open(test_path(test_build_dir(), skin).c_str());
    EXPECT_NE(calc, nullptr) << calc_open_error();
  }
  ~sample_window_t() { calc_free(calc); }
  void run(double seconds) {
    for (double t = 0; t < seconds; t += 0.016) calc_run_for(calc, 0.016);
  }
};

const char* const FACE_SKIN = "vantrel/faceplates/sample-face/sample.kml";

TEST(FaceSizing, TheFaceIsBuiltForTheClientArea) {
  if (test_build_dir().empty()) GTEST_SKIP() << "VL_BUILD_DIR is not set";
  struct row_t {
    face_window_size_t window;
    bool built;
    int32_t width, height;
    char orientation;  // of the face in use
  } rows[] = {
      {{600, 900, false, false, false}, true, 600, 900, 'P'},
      {{300, 450, false, false, true}, true, 300, 450, 'P'},
      // The face keeps its proportions inside a maximised window only with
      // Keep Proportions on; the window's shape chooses the face either way.
      {{900, 1000, false, true, true}, true, 667, 1000, 'P'},
      {{1000, 900, false, true, true}, true, 1000, 553, 'L'},
      {{1000, 900, false, true, false}, true, 1000, 900, 'L'},
      {{900, 1000, false, true, false}, true, 900, 1000, 'P'},
      {{600, 900, true, false, false}, false, 400, 600, 'P'},
      {{0, 900, false, false, false}, false, 400, 600, 'P'},
      {{600, 0, false, false, false}, false, 400, 600, 'P'},
      // Below the smallest layout size: the build fails, the picture stays.
      {{40, 60, false, false, false}, false, 400, 600, 'P'},
  };
  for (const row_t& row : rows) {
    sample_window_t s(FACE_SKIN);
    ASSERT_NE(s.calc, nullptr);
    const face_window_size_t& w = row.window;
    SCOPED_TRACE(testing::Message() << w.client_w << "x" << w.client_h << (w.minimized ? " minimised" : "")
                                    << (w.maximized ? " maximised" : "") << (w.keep_proportions ? " keep" : ""));
    EXPECT_EQ(face_size_to_window(s.calc, &w), row.built);
    EXPECT_EQ(frame_width(s.calc), row.width);
    EXPECT_EQ(frame_height(s.calc), row.height);
    EXPECT_EQ(skin_orientation(s.calc), row.orientation);
    ASSERT_NE(s.calc->render.frame, nullptr);
    EXPECT_TRUE(render_compose_frame(s.calc));
  }
}

TEST(FaceSizing, KeysWorkAtTheNewSize) {
  if (test_build_dir().empty()) GTEST_SKIP() << "VL_BUILD_DIR is not set";
  sample_window_t s(FACE_SKIN);
  ASSERT_NE(s.calc, nullptr);
  const face_window_size_t w = {600, 900, false, false, false};
  ASSERT_TRUE(face_size_to_window(s.calc, &w));
  // The zoom still reads the face's content size.
  EXPECT_EQ(backbuffer_width(s.calc), 400);
  EXPECT_EQ(backbuffer_height(s.calc), 600);
  s.run(0.2);
  ASSERT_EQ(s.calc->display_words[1], 0x3Fu) << "the display shows 0.";
  // Key 7 (design 28, 196, 96 x 60) at one and a half times its size.
  face_mouse_event(s.calc, 114, 339, true);
  s.run(0.1);
  face_mouse_event(s.calc, 114, 339, false);
  s.run(0.1);
  EXPECT_EQ(s.calc->display_words[1], 0x07u) << "and then 7.";
  ASSERT_TRUE(render_compose_frame(s.calc));
  // Segment a of digit 1 lit in the 600-pixel-wide frame, where the design
  // picture has it at (55, 59).
  EXPECT_EQ(s.calc->render.frame[size_t(59 * 1.5) * 600 + size_t(55 * 1.5)] & 0xFFFFFF, 0xFF3020u);
}

TEST(FaceSizing, BitmapSkinsAreLeftAlone) {
  if (test_build_dir().empty()) GTEST_SKIP() << "VL_BUILD_DIR is not set";
  sample_window_t s("vantrel/faceplates/sample/sample.kml");
  ASSERT_NE(s.calc, nullptr);
  const int32_t width = frame_width(s.calc), height = frame_height(s.calc);
  const face_window_size_t w = {width * 2, height * 2, false, false, false};
  EXPECT_FALSE(face_size_to_window(s.calc, &w));
  EXPECT_EQ(frame_width(s.calc), width);
  EXPECT_EQ(frame_height(s.calc), height);
}

}  // namespace
