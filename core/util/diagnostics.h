// The one diagnostics sink of the program: the processors' instruction-level
// messages, definition, chip and memory problems, warnings and fatal
// conditions all go through it. The program installs the sink that shows
// them (the debugger's log, a console); without one, instruction-level
// messages go to standard output and the others to standard error.
#pragma once
#include <cstddef>
#include <cstdio>

enum diag_level_t : int {
  DIAG_TRACE = 0,    // instruction-level messages of the processors and chips, no prefix
  DIAG_ERROR = 1,    // definition, object-file, chip-creation and memory problems
  DIAG_WARNING = 2,  // recoverable problems, after "warning: "
  DIAG_FATAL = 3     // a condition the program cannot go on with, after "fatal error: "
};

// Receives each message whole (prefix included), in the order written.
typedef void (*diag_sink_fn)(void* data, diag_level_t level, const char* text);
// Installs the sink (none: the standard streams); returns the previous one.
diag_sink_fn diag_set_sink(diag_sink_fn sink, void* data);

#if defined(__GNUC__)
#define VL_PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))
#else
#define VL_PRINTF_LIKE(f, a)
#endif

// An instruction-level message (the processors' and chips' traces).
void diag_trace(const char* format, ...) VL_PRINTF_LIKE(1, 2);
// A definition, object-file, chip-creation or memory problem.
void diag_error(const char* format, ...) VL_PRINTF_LIKE(1, 2);
// "warning: " and the message.
void report_warning(const char* format, ...) VL_PRINTF_LIKE(1, 2);

// Exit statuses of fatal_error.
enum fatal_status_t : int {
  FATAL_USAGE = 1,     // also prints the usage note
  FATAL_RESOURCE = 2,  // memory exhausted, a named file missing
  FATAL_INTERNAL = 3   // an internal inconsistency
};

// What the program does after a fatal condition has been reported; the core
// itself never ends the process. Without a handler the process aborts.
typedef void (*diag_fatal_fn)(int status);
diag_fatal_fn diag_set_fatal_handler(diag_fatal_fn handler);

// Reports "fatal error: " and the message (when a format is given), the usage
// note for status 1, then calls the fatal handler.
[[noreturn]] void fatal_error(int status, const char* format, ...) VL_PRINTF_LIKE(2, 3);

void print_usage_note(FILE* stream);

// Zero-filled allocation (free with free()). Exhausted memory is reported
// and fatal; sizes that outside input decides are bounded, and checked by
// their callers, before they come here.
void* alloc_zeroed(size_t size);
// The same for a size that outside input decides (after its bound is
// checked): exhausted memory gives null, for the caller to report.
void* try_alloc_zeroed(size_t size);
