/*
 * Wraps environment lookup and path expansion for UTF-8 callers, converting to UTF-16 for the wide
 * call and back into the caller's buffer.
 */
#include <windows.h>

#include "native/platform_process.h"

bool platform_getenv(const char* name, char* out, size_t cap) {
  if (cap) out[0] = 0;
  wchar_t wname[256];
  if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wname, 256)) return false;
  wchar_t value[32768];
  DWORD n = GetEnvironmentVariableW(wname, value, 32768);
  if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
  if (n >= 32768) return true;
  value[n] = 0;
  if (!WideCharToMultiByte(CP_UTF8, 0, value, -1, out, (int)(cap > 0x7fffffff ? 0x7fffffff : cap), nullptr, nullptr) &&
      cap)
    out[0] = 0;
  return true;
}

bool platform_full_path(const char* path, char* out, size_t cap) {
  if (!path || !*path || !cap) return false;
  wchar_t wide[32768], full[32768];
  if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, 32768)) return false;
  DWORD n = GetFullPathNameW(wide, 32768, full, nullptr);
  // A result of 32768 or more is the size needed, not a length written, so full holds no path.
  if (n == 0 || n >= 32768) return false;
  int m = WideCharToMultiByte(CP_UTF8, 0, full, -1, out, (int)(cap > 0x7fffffff ? 0x7fffffff : cap), nullptr, nullptr);
  if (m <= 0) {
    // A failed conversion may leave part of the path behind.
    out[0] = 0;
    return false;
  }
  return true;
}
