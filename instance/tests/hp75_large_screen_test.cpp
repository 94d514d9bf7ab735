// The HP-75 window's Large Screen: sizes, key hints, the video interface
// they size, and the font choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "hp75/hp75_options.h"
#include "hp75/hp75_services.h"
#include "hp75/hp75_video.h"
#include "instance/calc.h"
#include "instance/testsupport/counting_family.h"
#include "skins/kml_skin.h"

namespace {

// An HP-75 opened from a definition, shown with a skin whose terminal is
// 80 x 24.
struct large_screen_calc_t {
  std::filesystem::path dir;
  calc_t* calc = nullptr;
  std::unique_ptr<kml_skin_t> skin = std::make_unique<kml_skin_t>();
  large_screen_calc_t() {
    // The folder carries the running test's name, so tests that run side by side do not share or
    // delete each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("vl_hp75_screen_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
    std::vector<uint8_t> image;
    // The word at 0 points to start, which only jumps to itself, so what the tests see on the
    // terminal comes from the calls they make.
    EXPECT_TRUE(hp75_test_rom(".org 0\n.word start\n.org 0x100\nstart: JMP start\n", &image));
    // Both files are written through temporary streams that close at the end of their statements,
    // so they are complete on disk before the definition is opened.
    std::ofstream(dir / "SYSROM_D.BIN", std::ios::binary).write((const char*)image.data(), (std::streamsize)image.size());
    std::ofstream(dir / "75c.vcd") << counting_definition("capricorn", "kangaroo", "75c", 614400);
    calc = calc_open_definition((dir / "75c.vcd").string().c_str());
    skin->terminal_cols = 80;
    skin->terminal_rows = 24;
    if (calc) calc->skin = skin.get();
  }
  ~large_screen_calc_t() {
    if (calc) {
      // The skin belongs to this fixture's unique_ptr, so the borrowed pointer is taken back
      // before the calculator is freed.
      calc->skin = nullptr;
      calc_free(calc);
    }
    std::filesystem::remove_all(dir);
  }
  // Null while there is no video device, which is how the tests see that no terminal was made.
  const terminal_screen_t* screen() {
    const video_terminal_t* d = capricorn_video_device(calc->sim);
    return d ? &d->screen : nullptr;
  }
};

TEST(Hp75LargeScreen, TheResetCreatesTheTerminalBelowTheStatusLine) {
  large_screen_calc_t t;
  ASSERT_TRUE(t.calc);
  ASSERT_TRUE(hp75_has_large_screen(t.calc));
  // Giving the calculator a skin makes no terminal by itself; the reset does, with 24 - 1 = 23
  // rows.
  EXPECT_EQ(t.screen(), nullptr);
  hp75_reset_large_screen(t.calc);
  ASSERT_NE(t.screen(), nullptr);
  EXPECT_EQ(t.screen()->columns, 80);
  EXPECT_EQ(t.screen()->rows, 23);
  EXPECT_TRUE(hp75_video_cursor_shown(t.calc));
  EXPECT_EQ(hp75_large_screen_size_index(t.calc), 0);  // the face's own size is none of the five
  t.calc->repaint = 0;
  hp75_rebuild_large_screen(t.calc, true);  // present: nothing to make, nothing to repaint
  EXPECT_EQ(t.calc->repaint, 0);
  // With false the terminal is made again although one is present, and that asks for a repaint.
  hp75_rebuild_large_screen(t.calc, false);
  EXPECT_EQ(t.calc->repaint, 1);
}

TEST(Hp75LargeScreen, SizesFromTheMenuAndTheFacesOwn) {
  large_screen_calc_t t;
  ASSERT_TRUE(t.calc);
  hp75_reset_large_screen(t.calc);
  hp75_set_key_hints(t.calc, true);
  // The face's 24 rows less the status line and two hint rows.
  EXPECT_EQ(t.screen()->rows, 21);
  ASSERT_TRUE(hp75_set_large_screen_size(t.calc, 80, 25));
  EXPECT_EQ(t.screen()->columns, 80);
  EXPECT_EQ(t.screen()->rows, 22);  // 25 less the status line and two hint rows
  EXPECT_EQ(hp75_large_screen_size_index(t.calc), 2);
  EXPECT_TRUE(hp75_key_hints_shown(t.calc));

  EXPECT_FALSE(hp75_set_large_screen_size(t.calc, 80, 24 + 2));  // not one of the five
  EXPECT_FALSE(hp75_set_large_screen_size(t.calc, 132, 66));
  // A refused size leaves the earlier choice in place.
  EXPECT_EQ(t.calc->large_screen.columns, 80);
  EXPECT_EQ(t.calc->large_screen.rows, 25);

  ASSERT_TRUE(hp75_set_large_screen_size(t.calc, 40, 25));
  EXPECT_EQ(hp75_large_screen_size_index(t.calc), 1);
  EXPECT_EQ(t.screen()->columns, 40);
  // Dropping the hints resizes the terminal at once: 25 rows less the status line are 24.
  hp75_set_key_hints(t.calc, false);
  EXPECT_EQ(t.screen()->rows, 24);

  ASSERT_TRUE(hp75_set_large_screen_size(t.calc, 0, 0));  // the face's size
  EXPECT_EQ(t.calc->large_screen.columns, 0);
  EXPECT_EQ(t.calc->large_screen.rows, 0);
  EXPECT_EQ(t.screen()->rows, 23);

  t.skin->terminal_rows = 25;  // a face whose size is 80 x 25 keeps that size as 0 x 0
  ASSERT_TRUE(hp75_set_large_screen_size(t.calc, 80, 25));
  EXPECT_EQ(t.calc->large_screen.columns, 0);
  // The index goes by the size in effect, so a stored 0 x 0 still finds entry 2 through the face's
  // 80 x 25.
  EXPECT_EQ(hp75_large_screen_size_index(t.calc), 2);
}

TEST(Hp75LargeScreen, WithoutATerminalOnTheFaceNothingChanges) {
  large_screen_calc_t t;
  ASSERT_TRUE(t.calc);
  // Zero columns are enough to mean that the face has no terminal, though its rows are still 24.
  t.skin->terminal_cols = 0;
  EXPECT_FALSE(hp75_has_large_screen(t.calc));
  EXPECT_EQ(hp75_large_screen_size_index(t.calc), -1);
  EXPECT_FALSE(hp75_set_large_screen_size(t.calc, 80, 25));
  hp75_reset_large_screen(t.calc);
  EXPECT_EQ(t.screen(), nullptr);
}

TEST(Hp75LargeScreen, FontsByNameAndIndex) {
  const char* names[] = {"Spleen 8x16", "Terminal 8x16", "Inconsolata", "JetBrains Mono", "Vantrel Terminal Code",
                         "HP-75 LCD"};
  for (int k = 0; k < 6; k++) {
    EXPECT_EQ(video_font_index(names[k]), k);
    EXPECT_STREQ(video_font_name(k), names[k]);
    EXPECT_EQ(video_font_is_outline(k), k >= 2 && k <= 4) << k;
  }
  // A name must match in its case too. An unknown name gives -1, an index past the end gives null.
  EXPECT_EQ(video_font_index("spleen 8x16"), -1);
  EXPECT_EQ(video_font_name(6), nullptr);
  large_screen_calc_t t;
  ASSERT_TRUE(t.calc);
  t.calc->repaint = 0;
  video_set_font(t.calc, 5);
  EXPECT_EQ(video_font(), 5);
  EXPECT_EQ(t.calc->repaint, 1);
  // Index 6 is one past the last font, so 5 stays. The next call shows that a null calculator does
  // not stop a valid index.
  video_set_font(nullptr, 6);  // ignored
  EXPECT_EQ(video_font(), 5);
  video_set_font(nullptr, 3);
  EXPECT_EQ(video_font(), 3);
}

}  // namespace
