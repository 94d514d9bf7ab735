#include "core/util/diagnostics.h"

#include <cstdarg>
#include <cstdlib>

void print_usage_note(FILE* stream) { fputs("Vantrel+: open a prepared calculator KML file.\n", stream); }

void fatal_error(int status, const char* format, ...) {
  if (format) {
    fputs("fatal error: ", stderr);
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
  }
  if (status == FATAL_USAGE) print_usage_note(stderr);
  fflush(stderr);
  exit(status);
}

void report_warning(const char* format, ...) {
  fputs("warning: ", stderr);
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
}

void* alloc_zeroed(size_t size) {
  void* p = calloc(1, size ? size : 1);
  if (!p) fatal_error(FATAL_RESOURCE, "Memory allocation failed\n");
  return p;
}
