/*
 * Formats each message into one string and hands it to the installed sink, or to a standard stream
 * when there is none. The printf-like functions differ only in the level and prefix they pass to
 * send(). The sink, its data and the fatal handler are plain globals without a lock.
 */
#include "core/util/diagnostics.h"

#include <cstdarg>
#include <cstdlib>
#include <string>

namespace {

diag_sink_fn sink;
void* sink_data;
diag_fatal_fn fatal_handler;

void send(diag_level_t level, const char* prefix, const char* format, va_list ap) {
  va_list again;
  // The measuring call uses up ap, so the second pass needs a copy of its own.
  va_copy(again, ap);
  int n = vsnprintf(nullptr, 0, format, ap);
  std::string text = prefix;
  if (n > 0) {
    size_t at = text.size();
    // One extra byte takes the terminator vsnprintf writes; the next resize cuts it off again.
    text.resize(at + (size_t)n + 1);
    vsnprintf(&text[at], (size_t)n + 1, format, again);
    text.resize(at + (size_t)n);
  }
  va_end(again);
  if (sink) {
    sink(sink_data, level, text.c_str());
    return;
  }
  FILE* stream = level == DIAG_TRACE ? stdout : stderr;
  fputs(text.c_str(), stream);
  if (level != DIAG_TRACE) fflush(stream);
}

}  // namespace

diag_sink_fn diag_set_sink(diag_sink_fn new_sink, void* data) {
  diag_sink_fn previous = sink;
  sink = new_sink;
  sink_data = data;
  return previous;
}

diag_fatal_fn diag_set_fatal_handler(diag_fatal_fn handler) {
  diag_fatal_fn previous = fatal_handler;
  fatal_handler = handler;
  return previous;
}

void print_usage_note(FILE* stream) { fputs("Vantrel+: open a prepared calculator KML file.\n", stream); }

void diag_trace(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  send(DIAG_TRACE, "", format, ap);
  va_end(ap);
}

void diag_error(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  send(DIAG_ERROR, "", format, ap);
  va_end(ap);
}

void report_warning(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  send(DIAG_WARNING, "warning: ", format, ap);
  va_end(ap);
}

void fatal_error(int status, const char* format, ...) {
  if (format) {
    va_list ap;
    va_start(ap, format);
    send(DIAG_FATAL, "fatal error: ", format, ap);
    va_end(ap);
  }
  if (status == FATAL_USAGE) {
    if (sink)
      sink(sink_data, DIAG_FATAL, "Vantrel+: open a prepared calculator KML file.\n");
    else
      print_usage_note(stderr);
  }
  // The handler is expected not to return; if it does, abort() keeps the noreturn promise.
  if (fatal_handler) fatal_handler(status);
  abort();
}

// A size of 0 becomes 1, so null can only mean exhausted memory.
void* try_alloc_zeroed(size_t size) { return calloc(1, size ? size : 1); }

void* alloc_zeroed(size_t size) {
  void* p = try_alloc_zeroed(size);
  if (!p) fatal_error(FATAL_RESOURCE, "Memory allocation failed\n");
  return p;
}
