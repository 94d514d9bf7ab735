// The Program Memory window's layout and the export's proposed file name.
#include <gtest/gtest.h>

#include "native/program_memory_model.h"

namespace {

TEST(ProgramMemoryModel, ExportNames) {
  struct row_t {
    const char* entry;
    const char* name;
  } rows[] = {
      {"AB (10 bytes)", "AB"},   {".END.", ""},          {"A/B:C*D? (3 bytes)", "A_B_C_D_"},
      {"\"<x>|\\\x01\"", "__x_____"}, {"(unnamed) #2", "(unnamed) #2"}, {".END. (3 bytes)", ".END."},
  };
  for (const row_t& r : rows) {
    char out[64];
    program_export_name(r.entry, out, sizeof out);
    EXPECT_STREQ(out, r.name) << r.entry;
  }
  char small[3];
  program_export_name("ABCDEF", small, sizeof small);
  EXPECT_STREQ(small, "AB");
}

TEST(ProgramMemoryModel, LayoutOfTheBottomRowAndTheList) {
  pm_layout_t l;
  program_memory_layout(640, 460, true, &l);
  EXPECT_EQ(l.picker.width, 640 - 152);
  EXPECT_EQ(l.list.y, 66);
  EXPECT_EQ(l.list.height, 460 - 66 - 82);
  EXPECT_EQ(l.chooser.y, 460 - 76);
  EXPECT_EQ(l.status.y, 460 - 19);
  // 628 pixels less three separators of 17 and three gaps of 6 shared by
  // the weights 72, 91, 91, 91, 58, 58, 75.
  EXPECT_EQ(l.bottom[0].x, 6);
  EXPECT_EQ(l.bottom[0].width, 559 * 72 / 536);
  EXPECT_EQ(l.bottom[1].x, 6 + 559 * 72 / 536 + 17);
  EXPECT_EQ(l.bottom[2].x, l.bottom[1].x + l.bottom[1].width + 6);
  // A small window keeps a list of 40 pixels; the picker at least 50.
  program_memory_layout(100, 100, true, &l);
  EXPECT_EQ(l.list.height, 40);
  EXPECT_EQ(l.picker.width, 50);
  program_memory_layout(640, 460, false, &l);
  EXPECT_EQ(l.list.y, 36);
}

}  // namespace
