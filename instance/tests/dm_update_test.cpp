// The computed dot-matrix display brought up to date from the LCD words of
// a calculator whose value cannot be decoded (no Voyager simulator): the
// lower line alone, the repaint flag only on a change.
#include <gtest/gtest.h>

#include <vector>

#include "instance/calc.h"
#include "instance/frame/dm_update.h"
#include "render/dm/dm_display.h"
#include "render/dm/dm_picture.h"

namespace {

// Rows of the picture with any dot lit.
std::vector<int> lit_rows(const dm_picture_t& p) {
  std::vector<int> rows;
  for (int y = 0; y < DM_ROWS; y++)
    if (p.rows[y][0] || p.rows[y][1]) rows.push_back(y);
  return rows;
}

TEST(DmUpdate, PictureFollowsTheLcdWords) {
  calc_t* calc = calc_alloc();
  ASSERT_NE(calc, nullptr);
  calc->render.dm = dm_cache_new();
  ASSERT_NE(calc->render.dm, nullptr);
  const struct {
    const char* name;
    std::vector<uint64_t> words;
    bool changed;
    int first_row, last_row;  // -1: blank
  } rows[] = {
      {"all words 0", {}, false, -1, -1},
      {"Pr Error: the lower line", {0x73, 0x50, 0, 0x79, 0x50, 0x50, 0x5C, 0x50}, true, 9, 16},
      {"the same words again", {0x73, 0x50, 0, 0x79, 0x50, 0x50, 0x5C, 0x50}, false, 9, 16},
      {"Running, alone in the middle", {0x21, 0x62, 0x23, 0x23, 0x02, 0x23, 0x6F}, true, 4, 12},
      {"blank again", {}, true, -1, -1},
  };
  for (const auto& r : rows) {
    for (int i = 0; i < SIM_DISPLAY_WORDS; i++) calc->display_words[i] = i < int(r.words.size()) ? r.words[i] : 0;
    calc->repaint = 0;
    EXPECT_EQ(dm_update(calc), r.changed) << r.name;
    EXPECT_EQ(calc->repaint != 0, r.changed) << r.name;
    const std::vector<int> lit = lit_rows(calc->render.dm->picture);
    if (r.first_row < 0) {
      EXPECT_TRUE(lit.empty()) << r.name;
    } else {
      ASSERT_FALSE(lit.empty()) << r.name;
      EXPECT_EQ(lit.front(), r.first_row) << r.name;
      EXPECT_LE(lit.back(), r.last_row) << r.name;
    }
  }
  EXPECT_FALSE(dm_cache_stale(calc)) << "no simulator: nothing to decode";
  calc_free(calc);
}

}  // namespace
