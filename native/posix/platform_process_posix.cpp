/*
 * Reads environment variables and makes paths absolute, both into the caller's buffer.
 */
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/util/strings.h"
#include "native/platform_process.h"

bool platform_getenv(const char* name, char* out, size_t cap) {
  const char* v = getenv(name);
  if (!v) {
    if (cap) out[0] = 0;
    return false;
  }
  copy_string_checked(out, cap, v);
  return true;
}

bool platform_full_path(const char* path, char* out, size_t cap) {
  if (!path || !*path) return false;
  std::string full = path;
  // Only joined, not resolved: "../a" in "/home/x" gives "/home/x/../a", and the file need not
  // exist.
  if (path[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return false;
    full = std::string(cwd) + "/" + path;
  }
  return copy_string_checked(out, cap, full.c_str());
}
