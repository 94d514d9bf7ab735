// The recovery files on Windows: wide-character file functions behind UTF-8
// paths; a held file is a handle that shares reading only.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/platform_file.h"
#include "native/recovery/recovery_files.h"
#include "native/win32/win32_util.h"

// Owns an open handle from recovery_hold_open until recovery_hold_close, which closes it and frees
// the struct.
struct recovery_hold_t {
  HANDLE file;
};

namespace {

// The longest path Windows takes, 32767 UTF-16 units, plus the terminator. At 64 KB it is too
// large to put on the stack freely, so wide_path allocates it.
enum { WIDE_PATH_MAX = 32768 };

// The high half is widened before the shift: high 1 and low 2 give 0x100000002.
uint64_t filetime_value(const FILETIME& t) { return (uint64_t)t.dwHighDateTime << 32 | t.dwLowDateTime; }

// The path as UTF-16 on the heap (free), none when it is not valid UTF-8.
wchar_t* wide_path(const char* path) {
  if (!path || !*path) return nullptr;
  wchar_t* w = (wchar_t*)malloc(WIDE_PATH_MAX * sizeof(wchar_t));
  // A result of 0 means that the conversion failed.
  if (w && platform_utf8_to_utf16(path, w, WIDE_PATH_MAX) == 0) {
    free(w);
    return nullptr;
  }
  return w;
}

// Accepts the handle of a failed open and returns false, so callers need not test it first.
bool file_identity(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, info);
}

}  // namespace

// In the same unit as recovery_file_time, 100 ns steps since 1601, so the two can be compared
// directly.
uint64_t recovery_now_filetime() {
  FILETIME t;
  GetSystemTimeAsFileTime(&t);
  return filetime_value(t);
}

// Counts from system start, so changes to the wall clock do not move it.
uint64_t recovery_uptime_ms() { return GetTickCount64(); }

// False for a folder as well as for a missing file; *time is then left as it was.
bool recovery_file_time(const char* path, uint64_t* time) {
  wchar_t* w = wide_path(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  bool ok = w && GetFileAttributesExW(w, GetFileExInfoStandard, &data) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  free(w);
  if (ok) *time = filetime_value(data.ftLastWriteTime);
  return ok;
}

bool recovery_list_states(const char* folder, void (*each)(void* data, const char* name), void* data) {
  char pattern[4200];
  int n = snprintf(pattern, sizeof pattern, "%s\\*.vst", folder);
  if (n <= 0 || n >= (int)sizeof pattern) return false;
  wchar_t* w = wide_path(pattern);
  if (!w) return false;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(w, &found);
  free(w);
  // No match in an existing folder is a successful empty list. Other errors, such as a folder that
  // does not exist, are failures.
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    // A UTF-16 unit needs at most 3 bytes in UTF-8. The buffer is reused for each file, so the
    // callback must copy a name it wants to keep.
    char name[MAX_PATH * 3];
    if (wide_to_utf8(found.cFileName, name, sizeof name)) each(data, name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return true;
}

// On success the caller owns the copy and has to delete it.
bool recovery_temp_copy(const char* source, char* out, size_t cap) {
  wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  // With 0 as its number, GetTempFileNameW picks a unique name and creates an empty file there.
  // That is why the copy below is allowed to overwrite, and why a failure deletes the file.
  if (n == 0 || n > MAX_PATH || GetTempFileNameW(folder, L"vls", 0, name) == 0) return false;
  wchar_t* from = wide_path(source);
  bool ok = from && CopyFileW(from, name, FALSE) && wide_to_utf8(name, out, cap);
  free(from);
  if (!ok) DeleteFileW(name);
  return ok;
}

// While the hold is open others can read the file but not write, rename or delete it. Opening
// fails when someone already has it open for writing.
recovery_hold_t* recovery_hold_open(const char* path) {
  wchar_t* w = wide_path(path);
  HANDLE file = w ? CreateFileW(w, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                  : INVALID_HANDLE_VALUE;
  free(w);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  recovery_hold_t* hold = (recovery_hold_t*)malloc(sizeof(recovery_hold_t));
  if (!hold) {
    CloseHandle(file);
    return nullptr;
  }
  hold->file = file;
  return hold;
}

// Compares volume and file index instead of the text of the paths, so different spellings of one
// file match. Both handles stay open during the comparison.
bool recovery_hold_same_file(const recovery_hold_t* hold, const char* path) {
  if (!hold) return false;
  wchar_t* w = wide_path(path);
  // Opened for its attributes only, so the held file's sharing does not refuse it.
  HANDLE other = w ? CreateFileW(w, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                   : INVALID_HANDLE_VALUE;
  free(w);
  BY_HANDLE_FILE_INFORMATION a, b;
  bool same = file_identity(hold->file, &a) && file_identity(other, &b) &&
              a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
              a.nFileIndexLow == b.nFileIndexLow;
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  return same;
}

void recovery_hold_close(recovery_hold_t* hold) {
  if (!hold) return;
  CloseHandle(hold->file);
  free(hold);
}
