// Platform seam for the process: its environment and full paths.
#pragma once
#include <cstddef>

// The variable's value as UTF-8 into out (cap bytes); false when it is
// unset, or empty output when it does not fit.
bool platform_getenv(const char* name, char* out, size_t cap);
// The full path of a path (relative ones against the current folder); false
// when it cannot be made or does not fit.
bool platform_full_path(const char* path, char* out, size_t cap);
