// The HP-75 Large Screen popup: its items and what its commands do without
// a calculator.
#include "native/large_screen_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hp75/hp75_video.h"

namespace {

// Checks the popup as data and its commands without a calculator. The item list fixes order, ids
// and texts, and the command functions take the same ids. Size and key hint commands need a
// calculator, but a font is a setting shared by the whole process, so choosing one works without
// it and shows up in video_font() and in the check mark.
TEST(LargeScreenMenu, ItemsInOrder) {
  large_screen_item_t items[LARGE_SCREEN_MENU_ITEMS];
  ASSERT_EQ(large_screen_menu_items(items), LARGE_SCREEN_MENU_ITEMS);
  std::vector<std::string> texts;
  // Each item becomes one string, so a single comparison covers order, id, text and submenu. An id
  // of 0 marks a separator.
  for (const large_screen_item_t& item : items)
    texts.push_back((item.in_font_popup ? "font:" : "") + (item.id ? std::to_string(item.id) + " " + item.text : "---"));
  EXPECT_EQ(texts, (std::vector<std::string>{"5001 40 x 25", "5002 80 x 25 (default)", "5003 80 x 43",
                                             "5004 80 x 50", "5005 80 x 60", "---", "5010 Show Key Hints",
                                             "font:5020 Spleen 8x16", "font:5021 Terminal 8x16", "font:---",
                                             "font:5022 Inconsolata", "font:5023 JetBrains Mono",
                                             "font:5024 Vantrel Terminal Code", "font:---", "font:5025 HP-75 LCD"}));
}

TEST(LargeScreenMenu, CommandIdsAndWhatRunsWithoutACalculator) {
  for (int id : {5000, 5001, 5005, 5010, 5020, 5025}) EXPECT_TRUE(large_screen_command_id(id)) << id;
  for (int id : {4999, 5006, 5009, 5011, 5019, 5026}) EXPECT_FALSE(large_screen_command_id(id)) << id;
  // Starts non-null so that the check below proves a refused command clears it.
  const char* font = "x";
  EXPECT_FALSE(large_screen_command(nullptr, 5002, &font));  // sizes need a calculator
  EXPECT_EQ(font, nullptr);
  EXPECT_FALSE(large_screen_command(nullptr, 5010, &font));
  ASSERT_TRUE(large_screen_command(nullptr, 5024, &font));  // a font does not
  EXPECT_STREQ(font, "Vantrel Terminal Code");
  // Fonts are numbered from 0 at id 5020, so 5024 is font 4.
  EXPECT_EQ(video_font(), 4);
  EXPECT_TRUE(large_screen_item_checked(nullptr, 5024));
  EXPECT_FALSE(large_screen_item_checked(nullptr, 5023));
  EXPECT_FALSE(large_screen_item_checked(nullptr, 5002));
  // The choice outlasts the call, so the test ends by selecting 5023 instead of leaving 5024 set
  // for later tests.
  large_screen_command(nullptr, 5023, &font);
}

}  // namespace
