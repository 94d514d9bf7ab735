// The definition error text: one process-wide text, set by the first error
// of a load (or of the memory set-up that follows it).
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/calcdef/calcdef_record.h"
#include "core/util/diagnostics.h"

static char calcdef_error_text[CALCDEF_ERROR_SIZE];

const char* calcdef_last_error() { return calcdef_error_text; }

void calcdef_clear_error() { calcdef_error_text[0] = '\0'; }

void calcdef_set_error(calcdef_t* calcdef, const char* format, ...) {
  char text[CALCDEF_ERROR_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  size_t len = std::strlen(text);
  // The message and its line end go to the sink together.
  diag_error("%s%s", text, len == 0 || text[len - 1] != '\n' ? "\n" : "");
  bool first = calcdef ? !calcdef->error : calcdef_error_text[0] == '\0';
  if (calcdef) calcdef->error = 1;
  if (!first) return;
  while (len > 0 && text[len - 1] == '\n') text[--len] = '\0';
  std::memcpy(calcdef_error_text, text, len + 1);
}
