// Fatal and warning diagnostics on standard error, and allocation that ends
// the program when memory is exhausted.
#pragma once
#include <cstddef>
#include <cstdio>

// Exit statuses of fatal_error.
enum fatal_status_t : int {
  FATAL_USAGE = 1,     // also prints the usage note
  FATAL_RESOURCE = 2,  // memory exhausted, a named file missing
  FATAL_INTERNAL = 3   // an internal inconsistency
};

// Writes "fatal error: " and the message (when a format is given) to stderr,
// the usage note for status 1, and ends the process with the status.
[[noreturn]] void fatal_error(int status, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Writes "warning: " and the message to stderr and returns.
void report_warning(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

void print_usage_note(FILE* stream);

// Zero-filled allocation (free with free()); exhausted memory is fatal.
void* alloc_zeroed(size_t size);
