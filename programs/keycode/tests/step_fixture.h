// A key-code step from its codes written with blanks, for the tests.
#pragma once
#include <cstdio>
#include <cstring>

#include "programs/keycode/keycode_step.h"

inline keycode_step_t step_of(const char* codes, bool user = false) {
  keycode_step_t s{};
  for (const char* p = codes; *p && s.code_count < KEYCODE_STEP_CODES;) {
    while (*p == ' ') p++;
    size_t n = strcspn(p, " ");
    snprintf(s.codes[s.code_count++], KEYCODE_CODE_MAX, "%.*s", (int)n, p);
    p += n;
  }
  s.user = user;
  return s;
}
