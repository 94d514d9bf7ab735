// Platform seam for the process environment.
#pragma once
#include <cstddef>

// The variable's value as UTF-8 into out (cap bytes); false when it is
// unset, or empty output when it does not fit.
bool platform_getenv(const char* name, char* out, size_t cap);
