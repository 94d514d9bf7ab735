// The Modules Browser's splitter geometry and its stored position.
#include <gtest/gtest.h>

#include "native/modules/module_browser_layout.h"

namespace {

TEST(ModuleBrowserLayout, SplitterKeepsSixtyPixelsOfListAndSixtyEightBelow) {
  struct row_t {
    int height, position, split;
  };
  // 620 high: the information box ends at 570, the free height is 518.
  const row_t rows[] = {
      {620, 550, 44 + 518 * 550 / 1000},
      {620, 50, 44 + 60},          // 25 pixels asked, the list keeps 60
      {620, 950, 44 + 570 - 44 - 68},  // 492 asked, 458 allowed
      {620, 0, 104},
      {200, 550, 104},             // too small: at least 60
  };
  for (const row_t& r : rows) {
    const browser_rows_t g = module_browser_split_rows(r.height, r.position);
    EXPECT_EQ(g.list_top, 44);
    EXPECT_EQ(g.info_bottom, r.height - 50);
    EXPECT_EQ(g.split, r.split) << r.height << " " << r.position;
  }
}

TEST(ModuleBrowserLayout, PlacesFollowTheSplitter) {
  browser_place_t places[BROWSER_CONTROLS];
  module_browser_places(940, 620, 550, places);
  const int s = 44 + 518 * 550 / 1000;
  EXPECT_EQ(places[3].width, 940 - 334);           // the search box
  EXPECT_EQ(places[4].height, s - 44);              // the list
  EXPECT_EQ(places[5].y, s + 8);                    // the information box
  EXPECT_EQ(places[5].height, 570 - s - 8);
  EXPECT_EQ(places[7].id, 1);
  EXPECT_EQ(places[7].x, 940 - 208);
  EXPECT_EQ(places[8].y, 620 - 40);
}

TEST(ModuleBrowserLayout, DraggingClampsAndStoredValuesOutsideTheRangeGiveTheDefault) {
  EXPECT_EQ(module_browser_drag_position(44 + 4 + 259, 620, 550), 500);
  EXPECT_EQ(module_browser_drag_position(0, 620, 550), 50);
  EXPECT_EQ(module_browser_drag_position(5000, 620, 550), 950);
  EXPECT_EQ(module_browser_drag_position(300, 102, 550), 550);  // no free height: unchanged
  EXPECT_EQ(module_browser_drag_position(300, 103, 550), 950);
  EXPECT_EQ(module_browser_stored_position(true, 50), 50);
  EXPECT_EQ(module_browser_stored_position(true, 950), 950);
  EXPECT_EQ(module_browser_stored_position(true, 49), 550);
  EXPECT_EQ(module_browser_stored_position(true, 951), 550);
  EXPECT_EQ(module_browser_stored_position(false, 700), 550);
}

}  // namespace
