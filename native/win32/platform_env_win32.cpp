/*
 * Looks up an environment variable through the wide Win32 call, with name and value in UTF-8.
 */
#include <windows.h>

#include "native/platform_env.h"

bool platform_getenv(const char* name, char* out, size_t cap) {
  if (cap) out[0] = 0;
  wchar_t wname[256];
  if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wname, 256)) return false;
  wchar_t value[32768];
  DWORD n = GetEnvironmentVariableW(wname, value, 32768);
  if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
  if (n >= 32768) return true;
  value[n] = 0;
  // A value too long for cap comes back as an empty string, still with true.
  if (!WideCharToMultiByte(CP_UTF8, 0, value, -1, out, (int)(cap > 0x7fffffff ? 0x7fffffff : cap), nullptr, nullptr) &&
      cap)
    out[0] = 0;
  return true;
}
