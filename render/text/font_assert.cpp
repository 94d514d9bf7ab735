/*
 * Turns a failed check into a message and an abort when the environment asks for it, and otherwise
 * lets the caller go on.
 */
#include "render/text/font_assert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool font_assert_value_is_fatal(const char* value) {
  return value != nullptr && value[0] != 0 && std::strcmp(value, "0") != 0;
}

void font_assert_hook(const char* message, const char* file, int line) {
  static const bool fatal = font_assert_value_is_fatal(std::getenv("VL_STRICT_ASSERTS"));
  if (!fatal) return;
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, message);
  // abort() need not flush open streams.
  std::fflush(stderr);
  std::abort();
}
