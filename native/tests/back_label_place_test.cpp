#include "native/back_label_place.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const place_rect_t work = {0, 0, 1920, 1040};

TEST(back_label_place, saved_values) {
  struct row {
    const char* text;
    bool ok;
  } rows[] = {{"10 20 300 400", true}, {"-1900 5 -1500 300", true}, {"10 20 300", false},
              {"a 20 300 400", false}, {"", false},                  {"99999999999 0 1 1", false}};
  for (const row& r : rows) {
    place_rect_t out;
    EXPECT_EQ(back_label_saved_parse(r.text, strlen(r.text) + 1, &out), r.ok) << r.text;
  }
  place_rect_t out;
  ASSERT_TRUE(back_label_saved_parse("10 20 300 400", 14, &out));
  EXPECT_EQ(out.left, 10);
  EXPECT_EQ(out.bottom, 400);
  char long_text[100];
  memset(long_text, ' ', sizeof long_text);
  memcpy(long_text + 80, "1 2 3 4", 8);
  EXPECT_TRUE(back_label_saved_parse(long_text, 88, &out));  // 95 bytes at most
  memcpy(long_text + 88, "1 2 3 4", 8);
  memset(long_text, ' ', 88);
  EXPECT_FALSE(back_label_saved_parse(long_text, 96, &out));  // 96 bytes
  ASSERT_TRUE(back_label_saved_parse("10 20 300 400", 14, &out));
  char text[64];
  back_label_saved_format(&out, text, sizeof text);
  EXPECT_STREQ(text, "10 20 300 400");
}

TEST(back_label_place, saved_rectangle_limits) {
  struct row {
    place_rect_t r;
    bool usable;
  } rows[] = {
      {{100, 100, 280, 220}, true},     // 180 x 120 exactly
      {{100, 100, 279, 220}, false},    // 179 wide
      {{100, 100, 250, 400}, false},    // 150 wide
      {{100, 100, 280, 219}, false},    // 119 high
      {{1824, 100, 2200, 400}, true},   // 96 pixels on the work area
      {{1825, 100, 2200, 400}, false},  // 95
      {{100, 1008, 400, 1300}, true},   // 32 rows on it
      {{100, 1009, 400, 1300}, false},
  };
  for (const row& r : rows)
    EXPECT_EQ(back_label_saved_usable(&r.r, &work), r.usable) << r.r.left << " " << r.r.top << " " << r.r.right;
}

TEST(back_label_place, default_place_beside_the_main_window) {
  const int fw = 16, fh = 39;
  place_rect_t out;
  // a landscape picture, a 500-pixel main window: client 500 - frame, right of it
  place_rect_t main_window = {100, 50, 600, 450};
  ASSERT_TRUE(back_label_default_place(2400, 940, &main_window, &work, fw, fh, &out));
  EXPECT_EQ(out.right - out.left - fw, 500 - fw);
  EXPECT_EQ(out.bottom - out.top - fh, 190);  // round(484 * 940 / 2400)
  EXPECT_EQ(out.left, 612);
  EXPECT_EQ(out.top, 50);
  // the HP-41 label (taller than wide): the main window's height, shrunk to half the work area
  ASSERT_TRUE(back_label_default_place(1200, 2200, &main_window, &work, fw, fh, &out));
  EXPECT_LE(out.bottom - out.top, 520);
  EXPECT_EQ(out.bottom - out.top - fh, 400 - fh);
  EXPECT_EQ(out.right - out.left - fw, 197);  // round(361 * 1200 / 2200)
  // no room on the right: left of the main window
  place_rect_t right_edge = {1500, 50, 1900, 450};
  ASSERT_TRUE(back_label_default_place(1200, 2200, &right_edge, &work, fw, fh, &out));
  EXPECT_EQ(out.right, 1500 - 12);
  // no room on either side: at the main window's left edge, kept inside
  place_rect_t wide = {10, 900, 1910, 1400};
  ASSERT_TRUE(back_label_default_place(2400, 940, &wide, &work, fw, fh, &out));
  EXPECT_LE(out.right, 1920);
  EXPECT_EQ(out.left, 10);
  EXPECT_LE(out.bottom, 1040);  // moved up to stay inside
  // a small main window counts as half the work area; a tiny work area gives no place
  place_rect_t small = {0, 0, 150, 150};
  ASSERT_TRUE(back_label_default_place(2400, 940, &small, &work, fw, fh, &out));
  EXPECT_EQ(out.right - out.left, 960);
  place_rect_t tiny_work = {0, 0, 30, 60};
  EXPECT_FALSE(back_label_default_place(2400, 940, &small, &tiny_work, fw, fh, &out));
}

}  // namespace
