// The diagnostics log behind the core's sink.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "native/diagnostic_log.h"

namespace {

// Feeds text to the log through its sink and reads it back by index, oldest line first. The sink
// cuts text at newlines, and text with no newline at its end stays open for the next message to
// extend. Once the log is full, each new line pushes out the oldest and raises the dropped count.
TEST(DiagnosticLog, SplitsMessagesIntoLinesAndContinuesOpenOnes) {
  auto log = std::make_unique<diagnostic_log_t>();
  diagnostic_log_sink(log.get(), DIAG_TRACE, "illegal opcode 1777 at 01123\nkeys->rom address");
  diagnostic_log_sink(log.get(), DIAG_TRACE, " with no key pressed\n");
  diagnostic_log_sink(log.get(), DIAG_WARNING, "warning: ram addresses out of range\n");
  ASSERT_EQ(log->count, 3);
  EXPECT_STREQ(diagnostic_log_line(log.get(), 0), "illegal opcode 1777 at 01123");
  EXPECT_STREQ(diagnostic_log_line(log.get(), 1), "keys->rom address with no key pressed");
  EXPECT_STREQ(diagnostic_log_line(log.get(), 2), "warning: ram addresses out of range");
  EXPECT_EQ(diagnostic_log_line(log.get(), 3), nullptr);
  EXPECT_EQ(diagnostic_log_line(log.get(), -1), nullptr);
}

TEST(DiagnosticLog, KeepsTheNewestLinesAndCutsLongOnes) {
  auto log = std::make_unique<diagnostic_log_t>();
  for (int i = 0; i < DIAGNOSTIC_LOG_LINES + 2; i++)
    diagnostic_log_sink(log.get(), DIAG_ERROR, ("line " + std::to_string(i) + "\n").c_str());
  EXPECT_EQ(log->count, DIAGNOSTIC_LOG_LINES);
  EXPECT_EQ(log->dropped, 2u);
  EXPECT_STREQ(diagnostic_log_line(log.get(), 0), "line 2");
  EXPECT_STREQ(diagnostic_log_line(log.get(), DIAGNOSTIC_LOG_LINES - 1),
               ("line " + std::to_string(DIAGNOSTIC_LOG_LINES + 1)).c_str());
  // The limit includes the terminating NUL, so one character less than it is the longest text kept
  // whole. The longer text loses its last character and does not spill into a further line, or the
  // x line would not sit directly before it.
  std::string longest(DIAGNOSTIC_LOG_LINE_MAX - 1, 'x'), longer(DIAGNOSTIC_LOG_LINE_MAX, 'y');
  diagnostic_log_sink(log.get(), DIAG_TRACE, (longest + "\n").c_str());
  diagnostic_log_sink(log.get(), DIAG_TRACE, (longer + "\n").c_str());
  EXPECT_EQ(diagnostic_log_line(log.get(), DIAGNOSTIC_LOG_LINES - 2), longest);
  EXPECT_EQ(diagnostic_log_line(log.get(), DIAGNOSTIC_LOG_LINES - 1), longer.substr(0, DIAGNOSTIC_LOG_LINE_MAX - 1));
}

}  // namespace
