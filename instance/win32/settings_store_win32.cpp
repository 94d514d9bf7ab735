/*
 * Implements the settings store on the registry through a table of plain functions. Each call
 * converts the key path to UTF-16, opens or creates the key, handles one value and closes the key
 * again, so no handle or other state is kept between calls. Key paths use the wide registry calls,
 * while value names and text use the byte versions.
 */
#include "instance/win32/settings_store_win32.h"

#include <windows.h>

#include <cstring>

#include "core/util/platform_file.h"
#include "instance/settings_store.h"

namespace {

const int NAME_MAX_UNITS = 512;

bool wide(const char* s, wchar_t* out) { return platform_utf8_to_utf16(s, out, NAME_MAX_UNITS) > 0; }

// Text values are read and written as bytes with their terminator (a
// letter is 2 bytes), as the earlier releases stored them.
int read_text(void*, const char* key, const char* name, char* buf, size_t cap) {
  if (cap < 1) return -1;
  buf[0] = 0;
  wchar_t wkey[NAME_MAX_UNITS];
  if (!wide(key, wkey)) return -1;
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, wkey, 0, KEY_READ, &k) != ERROR_SUCCESS) return -1;
  DWORD type = 0, size = (DWORD)cap;
  LONG r = RegQueryValueExA(k, name, nullptr, &type, (BYTE*)buf, &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || type != REG_SZ || size > cap) {
    buf[0] = 0;
    return -1;
  }
  size_t n = size;
  // The registry does not guarantee a stored terminator, so one is dropped if present and added
  // again below. "abc" gives 3 whether 4 or 3 bytes were stored; unterminated, it still needs a
  // cap of 4.
  if (n > 0 && buf[n - 1] == 0) n--;
  if (n >= cap) {
    buf[0] = 0;
    return -1;
  }
  buf[n] = 0;
  return (int)n;
}

bool write_text(void*, const char* key, const char* name, const char* text) {
  wchar_t wkey[NAME_MAX_UNITS];
  if (!wide(key, wkey)) return false;
  HKEY k;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, wkey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExA(k, name, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

// A value that is already absent counts as removed, so repeating the call succeeds.
bool remove_value(void*, const char* key, const char* name) {
  wchar_t wkey[NAME_MAX_UNITS];
  if (!wide(key, wkey)) return false;
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, wkey, 0, KEY_WRITE, &k) != ERROR_SUCCESS) return true;
  LONG r = RegDeleteValueA(k, name);
  RegCloseKey(k);
  return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

// The output is written only on success, so a default set by the caller survives a missing value
// or one of another type.
bool read_dword(void*, const char* key, const char* name, uint32_t* value) {
  wchar_t wkey[NAME_MAX_UNITS];
  if (!wide(key, wkey)) return false;
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, wkey, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  DWORD type = 0, data = 0, size = sizeof data;
  LONG r = RegQueryValueExA(k, name, nullptr, &type, (BYTE*)&data, &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || type != REG_DWORD || size != 4) return false;
  *value = data;
  return true;
}

bool write_dword(void*, const char* key, const char* name, uint32_t value) {
  wchar_t wkey[NAME_MAX_UNITS];
  if (!wide(key, wkey)) return false;
  HKEY k;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, wkey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return false;
  DWORD data = value;
  LONG r = RegSetValueExA(k, name, 0, REG_DWORD, (const BYTE*)&data, sizeof data);
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

// The functions ignore their first argument, so data can stay null.
const settings_store_t registry_store = {
    .read_text = read_text,
    .write_text = write_text,
    .remove = remove_value,
    .data = nullptr,
    .read_dword = read_dword,
    .write_dword = write_dword,
};

}  // namespace

const settings_store_t* settings_store_registry() { return &registry_store; }
