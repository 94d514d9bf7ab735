/*
 * Reads environment variables through getenv; true means set, not that the value fitted.
 */
#include <cstdlib>

#include "core/util/strings.h"
#include "native/platform_env.h"

bool platform_getenv(const char* name, char* out, size_t cap) {
  const char* v = getenv(name);
  if (!v) {
    if (cap) out[0] = 0;
    return false;
  }
  copy_string_checked(out, cap, v);
  return true;
}
