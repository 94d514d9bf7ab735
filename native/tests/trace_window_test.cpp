// The Instruction Trace window's decisions: the options of its boxes, the
// range check and the status refresh.
#include <gtest/gtest.h>

#include "debugger/trace.h"
#include "native/trace_window.h"

namespace {

// Each box is set alone to find its bit. Box 5 gives none, so the later boxes are one bit behind
// their index: box 6 gives 32, which is 1 << 5.
TEST(TraceWindow, BoxesGiveTheirOptionsAndAppendGivesNone) {
  const struct {
    int box;
    uint32_t option;
  } rows[] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 0}, {6, 32}, {7, 64}};
  for (const auto& r : rows) {
    bool boxes[TRACE_WINDOW_BOXES] = {};
    boxes[r.box] = true;
    EXPECT_EQ(trace_window_options(boxes), r.option) << r.box;
  }
  bool all[TRACE_WINDOW_BOXES] = {true, true, true, true, true, true, true, true};
  EXPECT_EQ(trace_window_options(all), (uint32_t)TRACE_OPTIONS_ALL);
  int count = 0;
  // Exactly one control starts checked. The text is compared inside the loop and the number after
  // it; only both together pin down which one.
  const trace_control_t* c = trace_window_controls(&count);
  int checked = 0;
  for (int i = 0; i < count; i++)
    if (c[i].checked) {
      checked++;
      EXPECT_STREQ(c[i].text, "Opcode (numeric)");
    }
  EXPECT_EQ(checked, 1);
}

// The form counts, not just the value: "00000" is zero but has five digits, and " 12" is refused
// although strtoul would skip the space.
TEST(TraceWindow, RangeNeedsUpToFourHexDigitsAndTheEndNotBelowTheStart) {
  const struct {
    const char *low, *high;
    bool ok;
    uint32_t a, b;
  } rows[] = {
      {"0000", "FFFF", true, 0, 0xFFFF}, {"0", "f", true, 0, 15},       {"1234", "1234", true, 0x1234, 0x1234},
      {"1235", "1234", false, 0, 0},     {"", "FFFF", false, 0, 0},    {"0000", "", false, 0, 0},
      {"00000", "FFFF", false, 0, 0},    {"0000", "10000", false, 0, 0}, {"G", "FFFF", false, 0, 0},
      {" 12", "FFFF", false, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.low) + "-" + r.high);
    // Start values that no accepted row expects, so a result that was never written cannot pass.
    uint32_t a = 7, b = 7;
    EXPECT_EQ(trace_window_range(r.low, r.high, &a, &b), r.ok);
    if (r.ok) {
      EXPECT_EQ(a, r.a);
      EXPECT_EQ(b, r.b);
    }
  }
  EXPECT_STREQ(trace_range_message, "Enter an inclusive hex range from 0000 to FFFF.");
}

TEST(TraceWindow, BankListAndStatusRefresh) {
  // List positions are one above the bank: 1 gives bank 0 and 4 gives bank 3. Position 0 and -1
  // both give -1.
  EXPECT_EQ(trace_window_bank(0), -1);
  EXPECT_EQ(trace_window_bank(1), 0);
  EXPECT_EQ(trace_window_bank(4), 3);
  EXPECT_EQ(trace_window_bank(-1), -1);
  // A refresh needs both the flag and a different text.
  EXPECT_TRUE(trace_window_status_changes(true, "Trace inactive", "Tracing (1 instructions, 80 bytes)"));
  EXPECT_FALSE(trace_window_status_changes(true, "Trace inactive", "Trace inactive"));
  EXPECT_FALSE(trace_window_status_changes(false, "Trace inactive", "Tracing (1 instructions, 80 bytes)"));
}

}  // namespace
