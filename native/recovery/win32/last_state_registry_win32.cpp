/*
 * Keeps two registry values for each model, the path of its last state and the time it was chosen,
 * and offers them to the recovery code as a table of functions. Reads open the key without
 * creating it, so a missing key looks the same as a missing value; writes and removals create it
 * when needed. Each call opens and closes its own key handle. The path functions convert through
 * static buffers, so they must not run on two threads at once.
 */
#include "native/recovery/win32/last_state_registry.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "native/win32/win32_util.h"

namespace {

const wchar_t* const LAST_STATE_KEY = L"Software\\VantrelPlus\\LastState";

// The value name of a model and its ".selected" companion, as UTF-16.
bool value_name(const char* model, const char* suffix, wchar_t* out, int cap) {
  // snprintf returns the length it wanted, so the test against the buffer size refuses a name that
  // was cut short instead of using another model's value.
  char name[128];
  int n = snprintf(name, sizeof name, "%s%s", model, suffix);
  return n > 0 && n < (int)sizeof name && win32_utf8_to_wide(name, out, cap);
}

// The caller closes the returned key; null means that it could not be opened.
HKEY last_state_key(bool write) {
  HKEY key = nullptr;
  LONG r = write ? RegCreateKeyExW(HKEY_CURRENT_USER, LAST_STATE_KEY, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                   &key, nullptr)
                 : RegOpenKeyExW(HKEY_CURRENT_USER, LAST_STATE_KEY, 0, KEY_READ, &key);
  return r == ERROR_SUCCESS ? key : nullptr;
}

// Returns the byte count the registry reports, terminator included, or -1 when there is no usable
// text. Sixteen characters and their terminator give 34.
int read_path(void*, const char* model, char* buf, size_t cap) {
  wchar_t name[128];
  HKEY key = last_state_key(false);
  if (!key || !value_name(model, "", name, 128)) {
    if (key) RegCloseKey(key);
    return -1;
  }
  static wchar_t data[LAST_STATE_PATH_MAX / 2 + 1];
  // One element is held back from the query. A value larger than the rest makes the query fail, so
  // it is refused and not cut.
  DWORD type = 0, size = sizeof data - sizeof(wchar_t);
  LONG r = RegQueryValueExW(key, name, nullptr, &type, (BYTE*)data, &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || type != REG_SZ || size < 2) return -1;
  size_t chars = size / sizeof(wchar_t);
  // Registry text need not be stored with a terminator, so one is forced: 34 bytes are 17
  // elements, and element 16 becomes zero.
  data[chars ? chars - 1 : 0] = 0;  // the text ends at its last character
  return wide_to_utf8(data, buf, cap) ? (int)size : -1;
}

// The value is read straight into *time, so the caller may use it only when the result is true.
// Both the type and the exact size of 8 bytes must match.
bool read_selected(void*, const char* model, uint64_t* time) {
  wchar_t name[128];
  HKEY key = last_state_key(false);
  bool ok = key && value_name(model, ".selected", name, 128);
  DWORD type = 0, size = sizeof *time;
  ok = ok && RegQueryValueExW(key, name, nullptr, &type, (BYTE*)time, &size) == ERROR_SUCCESS && type == REG_BINARY &&
       size == sizeof *time;
  if (key) RegCloseKey(key);
  return ok;
}

bool write_value(const char* model, const char* suffix, DWORD type, const void* bytes, DWORD size) {
  wchar_t name[128];
  HKEY key = last_state_key(true);
  bool ok = key && value_name(model, suffix, name, 128) &&
            RegSetValueExW(key, name, 0, type, (const BYTE*)bytes, size) == ERROR_SUCCESS;
  if (key) RegCloseKey(key);
  return ok;
}

bool write_path(void*, const char* model, const char* path) {
  static wchar_t wide[LAST_STATE_PATH_MAX];
  if (!win32_utf8_to_wide(path, wide, LAST_STATE_PATH_MAX)) return false;
  // The size of a REG_SZ value is in bytes and includes the terminator.
  return write_value(model, "", REG_SZ, wide, (DWORD)((wcslen(wide) + 1) * sizeof(wchar_t)));
}

bool write_selected(void*, const char* model, uint64_t time) {
  return write_value(model, ".selected", REG_BINARY, &time, sizeof time);
}

void remove_selected(void*, const char* model) {
  wchar_t name[128];
  HKEY key = last_state_key(true);
  if (key && value_name(model, ".selected", name, 128)) RegDeleteValueW(key, name);
  if (key) RegCloseKey(key);
}

// The trailing null is the data pointer passed to each function, which they ignore.
const last_state_store_t store = {read_path, read_selected, write_path, write_selected, remove_selected,
                                           nullptr};

}  // namespace

const last_state_store_t* last_state_registry() { return &store; }
