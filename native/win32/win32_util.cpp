/*
 * Converts text between the callers' UTF-8 and the UTF-16 that the wide Win32 calls take, and
 * builds message boxes and registry access on that. Reads open a key for reading and fail when it
 * is missing, while writes and deletes go through create_key, which makes it. Each registry
 * function closes its key before returning and reports failure as false.
 */
#include "native/win32/win32_util.h"

#include <cstdio>

#include "core/util/clock.h"

bool win32_utf8_to_wide(const char* text, wchar_t* out, int cap) {
  if (cap <= 0) return false;
  out[0] = 0;
  if (!text) return false;
  if (!*text) return true;
  // The length -1 converts the terminator too, so cap has to count it. Malformed UTF-8 fails here
  // instead of turning into replacement characters, and a failed call may leave units behind,
  // hence the reset.
  if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, cap)) {
    out[0] = 0;
    return false;
  }
  return true;
}

bool wide_to_utf8(const wchar_t* text, char* out, size_t cap) {
  if (!cap) return false;
  out[0] = 0;
  // The API takes an int, so a larger cap is clamped rather than turning negative.
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, (int)(cap > 0x7fffffff ? 0x7fffffff : cap), nullptr, nullptr);
  if (n <= 0) {
    out[0] = 0;
    return false;
  }
  return true;
}

int message_box_utf8(HWND owner, const char* text, const char* caption, UINT flags) {
  // Static to keep 16 KB off the stack. All calls share it, so two threads must not be in here
  // together.
  static wchar_t wtext[8192];
  wchar_t wcaption[256];
  // Text that is not valid UTF-8 is read again in the ANSI code page. Null also lands here and
  // shows as empty.
  if (!win32_utf8_to_wide(text, wtext, 8192)) MultiByteToWideChar(CP_ACP, 0, text ? text : "", -1, wtext, 8192);
  // A failed conversion leaves an empty caption, so the result needs no check.
  win32_utf8_to_wide(caption, wcaption, 256);
  return MessageBoxW(owner, wtext, wcaption, flags);
}

// "Software\VantrelPlus" and the subkey ("" for the key itself), as UTF-16.
static bool key_path(const char* subkey, wchar_t* wpath, int cap) {
  char path[512];
  snprintf(path, sizeof path, "Software\\VantrelPlus%s%s", subkey && *subkey ? "\\" : "", subkey ? subkey : "");
  return win32_utf8_to_wide(path, wpath, cap);
}

static HKEY open_key(const char* subkey) {
  wchar_t wpath[512];
  if (!key_path(subkey, wpath, 512)) return nullptr;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, wpath, 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

bool registry_read_text(const char* subkey, const char* value, char* out, size_t cap) {
  if (cap) out[0] = 0;
  HKEY key = open_key(subkey);
  if (!key) return false;
  wchar_t wvalue[256], data[2048];
  // Size is in bytes. One unit is held back for the terminator added below, because a REG_SZ value
  // may be stored without one.
  DWORD type = 0, size = sizeof data - sizeof(wchar_t);
  bool ok = win32_utf8_to_wide(value, wvalue, 256) &&
            RegQueryValueExW(key, wvalue, nullptr, &type, (BYTE*)data, &size) == ERROR_SUCCESS && type == REG_SZ;
  RegCloseKey(key);
  if (!ok) return false;
  // "ab" stored with its terminator is 6 bytes and sets data[3]; without it, 4 bytes and data[2].
  data[size / sizeof(wchar_t)] = 0;
  return wide_to_utf8(data, out, cap);
}

bool registry_read_dword(const char* subkey, const char* value, DWORD* out) {
  HKEY key = open_key(subkey);
  if (!key) return false;
  wchar_t wvalue[256];
  DWORD type = 0, data = 0, size = sizeof data;
  bool ok = win32_utf8_to_wide(value, wvalue, 256) &&
            RegQueryValueExW(key, wvalue, nullptr, &type, (BYTE*)&data, &size) == ERROR_SUCCESS &&
            type == REG_DWORD && size == 4;
  RegCloseKey(key);
  // On failure *out keeps the caller's value.
  if (ok) *out = data;
  return ok;
}

// Counts from system start, and in 64 bits does not wrap after 49.7 days.
uint64_t host_milliseconds() { return GetTickCount64(); }

// The key under Software\VantrelPlus, made when missing, for writing.
static HKEY create_key(const char* subkey) {
  wchar_t wpath[512];
  if (!key_path(subkey, wpath, 512)) return nullptr;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, wpath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

static bool write_value(const char* subkey, const char* value, DWORD type, const void* data, DWORD size) {
  HKEY key = create_key(subkey);
  if (!key) return false;
  wchar_t wvalue[256];
  bool ok = win32_utf8_to_wide(value, wvalue, 256) &&
            RegSetValueExW(key, wvalue, 0, type, (const BYTE*)data, size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

bool registry_write_dword(const char* subkey, const char* value, DWORD data) {
  return write_value(subkey, value, REG_DWORD, &data, sizeof data);
}

bool registry_write_text(const char* subkey, const char* value, const char* text) {
  wchar_t data[SHELL_REGISTRY_TEXT_MAX];
  if (!win32_utf8_to_wide(text, data, SHELL_REGISTRY_TEXT_MAX)) return false;
  // The size is in bytes and includes the terminator: "ab" gives (2 + 1) * 2 = 6.
  return write_value(subkey, value, REG_SZ, data, (DWORD)((wcslen(data) + 1) * sizeof(wchar_t)));
}

bool registry_write_binary(const char* subkey, const char* value, const void* data, DWORD size) {
  return write_value(subkey, value, REG_BINARY, data, size);
}

bool registry_delete_value(const char* subkey, const char* value) {
  // Deleting needs write access, which create_key asks for.
  HKEY key = create_key(subkey);
  if (!key) return false;
  wchar_t wvalue[256];
  bool ok = win32_utf8_to_wide(value, wvalue, 256) && RegDeleteValueW(key, wvalue) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}
