// The tool window kinds: titles, menu texts and sizing frames by kind.
#include <gtest/gtest.h>

#include <string>

#include "native/tool_window_kind.h"

namespace {

// The menu text is the title plus the menu's marks: the ampersand before the underlined letter
// and, for some, the dots. The number is the kind itself, so rows must not be renumbered.
TEST(ToolWindowKind, RowsOfTheKindsInUse) {
  struct row_t {
    int kind;
    const char* menu_text;
    const char* title;
    bool resizable;
  } rows[] = {
      {0, "Internal &Registers...", "Internal Registers", true},
      {1, "&Instruction Trace...", "Instruction Trace", false},
      {3, "&Disassembly Listing", "Disassembly Listing", true},
      {7, "HP-41 Modules...", "HP-41 Modules", false},
      {8, "HP-41 ROM Page View...", "HP-41 ROM Page View", true},
      {9, "HP-41 Module Information...", "HP-41 Module Information", true},
      {11, "82143A Printer UDP...", "82143A Printer UDP", false},
      {15, "Printer Paper", "Printer Paper", true},
      {17, "Program &Memory...", "Program Memory", true},
      {18, "&Stack and Registers...", "Stack and Registers", true},
      {20, "HP-75 Modules...", "HP-75 Modules", false},
      {21, "HP-75 HP-IL Devices...", "HP-75 HP-IL Devices", false},
  };
  for (const row_t& r : rows) {
    const tool_window_kind_row_t* k = tool_window_kind(r.kind);
    // Stops the test here, since the next lines read through the pointer.
    ASSERT_NE(k, nullptr) << r.kind;
    EXPECT_STREQ(k->menu_text, r.menu_text) << r.kind;
    EXPECT_STREQ(k->title, r.title) << r.kind;
    EXPECT_EQ(k->resizable, r.resizable) << r.kind;
  }
  int resizable = 0;
  // Each bool adds 0 or 1. The sum also covers kinds that the table above leaves out, such as 14
  // and 16, and needs a row for every kind below the count.
  for (int kind = 0; kind < TOOL_KIND_COUNT; kind++) resizable += tool_window_kind(kind)->resizable;
  EXPECT_EQ(resizable, 10);  // 0, 3, 8, 9 and 14 to 19
}

// Valid kinds run from 0 to 21, so -1 and 22 are the nearest ones outside. A title of the caller
// replaces the kind's own, but does not help an unknown kind.
TEST(ToolWindowKind, TitleAndKindBounds) {
  EXPECT_STREQ(tool_window_title(1, nullptr), "Instruction Trace");
  EXPECT_STREQ(tool_window_title(1, "Step Multiple Instructions"), "Step Multiple Instructions");
  EXPECT_STREQ(tool_window_title(21, nullptr), "HP-75 HP-IL Devices");
  for (int kind : {-1, 22}) {
    EXPECT_EQ(tool_window_kind(kind), nullptr) << kind;
    EXPECT_EQ(tool_window_title(kind, "x"), nullptr) << kind;
  }
}

}  // namespace
