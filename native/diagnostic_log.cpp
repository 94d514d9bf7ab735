/*
 * Keeps messages in a ring of fixed-size lines: the sink splits text at line feeds and open_line
 * picks the slot, while line_open carries an unfinished line over to the next call.
 */
#include "native/diagnostic_log.h"

#include <cstring>

namespace {

// The newest line, or a fresh one when it is complete or there is none.
char* open_line(diagnostic_log_t* log, bool fresh) {
  if (fresh || log->count == 0) {
    if (log->count == DIAGNOSTIC_LOG_LINES) {
      // A full ring gives up its oldest slot: with first 0 and count 256, first becomes 1 and the
      // new line lands in slot 0.
      log->first = (log->first + 1) % DIAGNOSTIC_LOG_LINES;
      log->count--;
      log->dropped++;
    }
    char* line = log->lines[(log->first + log->count) % DIAGNOSTIC_LOG_LINES];
    line[0] = 0;
    log->count++;
    return line;
  }
  return log->lines[(log->first + log->count - 1) % DIAGNOSTIC_LOG_LINES];
}

}  // namespace

void diagnostic_log_sink(void* data, diag_level_t level, const char* text) {
  diagnostic_log_t* log = static_cast<diagnostic_log_t*>(data);
  if (!log || !text) return;
  while (*text) {
    const char* end = strchr(text, '\n');
    size_t n = end ? size_t(end - text) : strlen(text);
    char* line = open_line(log, !log->line_open);
    size_t used = strlen(line), room = DIAGNOSTIC_LOG_LINE_MAX - 1 - used;
    if (n < room) room = n;
    memcpy(line + used, text, room);
    line[used + room] = 0;
    log->line_open = end == nullptr;
    // Steps over the whole piece even when it was cut, so the lost tail does not turn into a line
    // of its own.
    text += end ? n + 1 : n;
  }
}

const char* diagnostic_log_line(const diagnostic_log_t* log, int i) {
  if (!log || i < 0 || i >= log->count) return nullptr;
  return log->lines[(log->first + i) % DIAGNOSTIC_LOG_LINES];
}
