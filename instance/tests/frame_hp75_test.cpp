#include "instance/frame/frame_hp75.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hp75/hp75_display.h"

namespace {

hp75_display_t blank_display() {
  hp75_display_t d;
  memset(d.text, ' ', sizeof d.text);
  d.cursor = -1;
  d.cursor_shape = 0;
  d.annunciators = 0;
  return d;
}

TEST(Hp75Lcd, UnderlineDotsOnTheColumnGrid) {
  // 384 x 27 pixels: every column unit 2 pixels wide, every dot row 3 high
  // less one.
  hp75_display_t d = blank_display();
  d.text[1] = ' ' | 0x80;  // an underlined space in character 1
  EXPECT_TRUE(hp75_display_pixel(&d, 1, 4, 8, false));
  EXPECT_FALSE(hp75_display_pixel(&d, 1, 4, 7, false));
  EXPECT_FALSE(hp75_display_pixel(&d, 0, 0, 8, false));
  EXPECT_FALSE(hp75_display_pixel(&d, 32, 0, 8, false));
  const int W = 384, H = 27;
  std::vector<uint32_t> frame(size_t(W) * H, 0);
  frame_draw_hp75_lcd(frame.data(), W, H, 0, 0, W, H, &d, true, 0xFF000000);
  auto lit = [&](int x, int y) { return frame[size_t(y) * W + x] != 0; };
  // Units 6..10 (character 1, dot columns 0..4) on row 8: y 24..25 (26 left out).
  EXPECT_TRUE(lit(12, 24));
  EXPECT_TRUE(lit(21, 25));
  EXPECT_FALSE(lit(12, 26));
  EXPECT_FALSE(lit(22, 24));  // unit 11: the blank column
  EXPECT_FALSE(lit(11, 24));
  EXPECT_FALSE(lit(12, 23));
  int count = 0;
  for (uint32_t px : frame) count += px != 0;
  EXPECT_EQ(count, 5 * 2 * 2);
}

TEST(Hp75Lcd, NarrowSpansKeepTheirLastPixel) {
  // 192 x 9: units and rows one pixel each, nothing left out.
  hp75_display_t d = blank_display();
  d.text[0] = 0x80;
  std::vector<uint32_t> frame(192 * 9, 0);
  frame_draw_hp75_lcd(frame.data(), 192, 9, 0, 0, 192, 9, &d, false, 1);
  for (int x = 0; x < 5; x++) EXPECT_EQ(frame[8 * 192 + x], 1u);
  EXPECT_EQ(frame[8 * 192 + 5], 0u);
}

TEST(Hp75LargeScreen, StatusLine) {
  struct row {
    uint8_t annunciators;
    int32_t columns;
    std::string expected_tail;  // from column 32 on, trimmed to the columns
  } rows[] = {
      {8 | 1, 80, "  BATT APPT"},
      {8 | 4 | 2 | 1, 80, "  BATT ERROR PRGM APPT"},
      {8 | 4 | 1, 42, "  BATT"},  // ERROR would end at 44: it and all after are left out
      {8, 38, "  BATT"},          // ends exactly at the last column
      {8, 37, ""},
  };
  for (const auto& r : rows) {
    hp75_display_t d = blank_display();
    memcpy(d.text, "0123456789abcdefghijklmnopqrstuv", 32);
    d.annunciators = r.annunciators;
    char text[VIDEO_STATUS_MAX];
    hp75_status_line(&d, r.columns, text);
    std::string line(text, VIDEO_STATUS_MAX);
    EXPECT_EQ(line.substr(0, 32), "0123456789abcdefghijklmnopqrstuv");
    std::string want = r.expected_tail;
    want.resize(size_t(r.columns - 32), ' ');
    EXPECT_EQ(line.substr(32, size_t(r.columns - 32)), want) << int(r.annunciators) << " " << r.columns;
  }
  // Fewer columns than the LCD: the text is cut there.
  hp75_display_t d = blank_display();
  memcpy(d.text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);
  char text[VIDEO_STATUS_MAX];
  hp75_status_line(&d, 20, text);
  EXPECT_EQ(std::string(text, 21), "ABCDEFGHIJKLMNOPQRST ");
}

TEST(Hp75LargeScreen, KeyHintsAndKnownSizes) {
  const char* hints[2];
  hp75_key_hints(79, hints);
  EXPECT_STREQ(hints[0], "F1 ATTN F2 TIME F4 EDIT F5 FETCH F8 RUN");
  hp75_key_hints(80, hints);
  EXPECT_STREQ(hints[1], "Shift+F1 OFF  Shift+F5 CMDS  Shift+F8 SST  F9-F12 CTL A-D  Ctrl+Bksp -LINE");

  struct row {
    int32_t skin_c, skin_r, dev_c, dev_r;
    bool found;
    hp75_screen_match_t match;
  } rows[] = {
      {64, 20, 64, 19, true, {0, 0, false}},   // the skin's own size, no hints
      {64, 20, 64, 17, true, {0, 0, true}},    // with two hint rows
      {64, 20, 80, 24, true, {80, 25, false}},
      {64, 20, 80, 47, true, {80, 50, true}},
      {64, 20, 80, 30, false, {}},
      {64, 20, 40, 22, true, {40, 25, true}},
  };
  for (const auto& r : rows) {
    hp75_screen_match_t m = {-1, -1, false};
    EXPECT_EQ(hp75_screen_size_match(r.skin_c, r.skin_r, r.dev_c, r.dev_r, &m), r.found) << r.dev_c << "x" << r.dev_r;
    if (!r.found) continue;
    EXPECT_EQ(m.columns, r.match.columns);
    EXPECT_EQ(m.rows, r.match.rows);
    EXPECT_EQ(m.key_hints, r.match.key_hints);
  }
}

}  // namespace
