/*
 * Implements file operations on UTF-8 paths over the Windows wide-character calls. Paths pass
 * through wide_path, whose heap copy each function frees before returning. The read and write
 * openers check the opened handle in disk_file_stream, while the update and replace openers look
 * at the path first and at the handle afterwards. A saver creates a file exclusively, wraps the
 * descriptor in a stream, commits it, closes it and then moves it into place.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/util/platform_file.h"

enum { WIDE_PATH_MAX = 32768 };

// A heap UTF-16 copy of a UTF-8 path; none on failure.
static wchar_t* wide_path(const char* path) {
  wchar_t* w = (wchar_t*)malloc(WIDE_PATH_MAX * sizeof(wchar_t));
  // A result of 0 means either a failed conversion or an empty path; path[0] tells them apart.
  if (w && platform_utf8_to_utf16(path, w, WIDE_PATH_MAX) == 0 && path[0]) {
    free(w);
    return nullptr;
  }
  return w;
}

int platform_file_create_exclusive(const char* path, bool* exists) {
  if (exists) *exists = false;
  wchar_t* w = wide_path(path);
  if (!w) return -1;
  // _O_EXCL makes the check for an existing file and the creation one step, so two creators cannot
  // both succeed.
  int fd = _wopen(w, _O_WRONLY | _O_BINARY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
  // errno is read before free, which might change it. *exists stays false when the failure has
  // another cause.
  if (exists) *exists = fd < 0 && errno == EEXIST;
  free(w);
  return fd;
}

// On success the stream owns fd and fclose closes it; platform_file_close_fd is for a descriptor
// that got no stream.
FILE* platform_file_stream(int fd) { return _fdopen(fd, "wb"); }
void platform_file_close_fd(int fd) { _close(fd); }

// _commit covers only what has reached the descriptor, so the caller must flush the stream first.
bool platform_file_commit(FILE* stream) { return _commit(_fileno(stream)) == 0; }

platform_move_t platform_file_move(const char* from, const char* to, bool replace) {
  wchar_t* src = wide_path(from);
  wchar_t* dst = wide_path(to);
  platform_move_t result = PLATFORM_MOVE_FAILED;
  if (src && dst) {
    // Write-through delays the return until the move is on disk. Copying is not allowed by these
    // flags, so a move to another volume fails.
    DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(src, dst, flags)) {
      result = PLATFORM_MOVE_DONE;
    } else {
      DWORD e = GetLastError();
      // Without replace, a target already present is told apart from other failures, so the caller
      // can treat it differently.
      if (!replace && (e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS)) result = PLATFORM_MOVE_TARGET_EXISTS;
    }
  }
  free(src);
  free(dst);
  return result;
}

bool platform_file_remove(const char* path) {
  wchar_t* w = wide_path(path);
  bool ok = w && _wremove(w) == 0;
  free(w);
  return ok;
}

// Only a plain file on a disk is opened: a pipe, a device or a folder is
// refused before anything is read from it.
namespace {

// A stream on a handle of a plain disk file (a folder or a device is
// refused and closed); with truncate the file is emptied first.
FILE* disk_file_stream(HANDLE h, int flags, const char* mode, bool truncate) {
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  // The checks run on the open handle, so they describe the very object that will be used.
  // Truncation comes last in the condition, after the type is known; a fresh handle stands at
  // offset 0, so SetEndOfFile empties the file.
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) || (truncate && !SetEndOfFile(h))) {
    CloseHandle(h);
    return nullptr;
  }
  // Success passes the handle to the descriptor. Before this point CloseHandle releases it,
  // afterwards only _close or fclose may.
  int fd = _open_osfhandle((intptr_t)h, flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  FILE* f = _fdopen(fd, mode);
  if (!f) _close(fd);  // also closes the handle
  return f;
}

}  // namespace

FILE* platform_file_open_read(const char* path) {
  wchar_t* w = path ? wide_path(path) : nullptr;
  // Others may keep reading and writing the file meanwhile, but sharing does not extend to
  // deleting or renaming it.
  HANDLE h = w ? CreateFileW(w, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)
               : INVALID_HANDLE_VALUE;
  free(w);
  return disk_file_stream(h, _O_RDONLY, "rb", false);
}

FILE* platform_file_open_write(const char* path, bool append) {
  wchar_t* w = path ? wide_path(path) : nullptr;
  // OPEN_ALWAYS creates a missing file but leaves an existing one unchanged; emptying waits for
  // the checks in disk_file_stream. FILE_APPEND_DATA without general write access makes writes
  // land at the end.
  HANDLE h = w ? CreateFileW(w, append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr)
               : INVALID_HANDLE_VALUE;
  free(w);
  return disk_file_stream(h, append ? _O_WRONLY | _O_APPEND : _O_WRONLY, append ? "ab" : "wb", !append);
}

// A stream of the mode on a plain disk file; none for anything else.
static FILE* open_disk_file(const char* path, const wchar_t* mode, bool must_exist) {
  if (!path) return nullptr;
  platform_path_kind_t kind = platform_path_kind(path);
  // A missing path passes only when must_exist is false, since "wb" can create it while "r+b"
  // cannot.
  if (kind != PLATFORM_PATH_FILE && (must_exist || kind != PLATFORM_PATH_NONE)) return nullptr;
  wchar_t* w = wide_path(path);
  FILE* f = w ? _wfopen(w, mode) : nullptr;
  free(w);
  if (f && GetFileType((HANDLE)_get_osfhandle(_fileno(f))) != FILE_TYPE_DISK) {
    fclose(f);
    return nullptr;
  }
  return f;
}

FILE* platform_file_open_update(const char* path) { return open_disk_file(path, L"r+b", true); }
FILE* platform_file_open_replace(const char* path) { return open_disk_file(path, L"wb", false); }

platform_path_kind_t platform_path_kind(const char* path) {
  wchar_t* w = wide_path(path);
  DWORD a = w ? GetFileAttributesW(w) : INVALID_FILE_ATTRIBUTES;
  free(w);
  // A path that cannot be converted or queried also counts as none, so this answer does not prove
  // that nothing is there.
  if (a == INVALID_FILE_ATTRIBUTES) return PLATFORM_PATH_NONE;
  if (a & FILE_ATTRIBUTE_DIRECTORY) return PLATFORM_PATH_DIRECTORY;
  if (a & FILE_ATTRIBUTE_DEVICE) return PLATFORM_PATH_OTHER;
  return PLATFORM_PATH_FILE;
}

bool platform_make_directory(const char* path) {
  wchar_t* w = wide_path(path);
  // False also when the directory already exists.
  bool ok = w && CreateDirectoryW(w, nullptr);
  free(w);
  return ok;
}

unsigned long platform_process_id() { return (unsigned long)GetCurrentProcessId(); }

int platform_utf8_to_utf16(const char* src, wchar_t* dst, int cap) {
  if (!dst || cap <= 0) return 0;
  // The length -1 makes the call convert and count the terminator, so "abc" needs cap 4 and
  // returns 3. Malformed UTF-8 fails instead of being replaced.
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, src, -1, dst, cap);
  if (n <= 0) {
    dst[0] = 0;
    return 0;
  }
  return n - 1;  // without the terminator
}
