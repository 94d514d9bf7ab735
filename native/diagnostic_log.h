// The program's diagnostics log: the messages of the core's diagnostics sink
// (processor traces, definition and chip problems, warnings), the newest
// DIAGNOSTIC_LOG_LINES kept for the debugger's log view.
#pragma once
#include <cstddef>

#include "core/util/diagnostics.h"

enum { DIAGNOSTIC_LOG_LINES = 256, DIAGNOSTIC_LOG_LINE_MAX = 240 };

struct diagnostic_log_t {
  char lines[DIAGNOSTIC_LOG_LINES][DIAGNOSTIC_LOG_LINE_MAX];
  int first;  // index of the oldest line
  int count;
  size_t dropped;  // lines that fell out of the log
  bool line_open;  // the newest line has not ended yet
};

// The core's sink (data: the log): each message, split at its line ends
// (text that does not end a line continues the newest line), cut to the line
// size.
void diagnostic_log_sink(void* log, diag_level_t level, const char* text);
// Line i, 0 the oldest; none out of range.
const char* diagnostic_log_line(const diagnostic_log_t* log, int i);
