#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/util/platform_file.h"
#include "core/util/utf8_decode.h"

// The portable code writes '\' separators; POSIX wants '/'.
static std::string native_path(const char* path) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

int platform_file_create_exclusive(const char* path, bool* exists) {
  int fd = open(native_path(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (exists) *exists = fd < 0 && errno == EEXIST;
  return fd;
}

FILE* platform_file_stream(int fd) { return fdopen(fd, "wb"); }
void platform_file_close_fd(int fd) { close(fd); }

bool platform_file_commit(FILE* stream) { return fsync(fileno(stream)) == 0; }

// Makes a completed rename durable: the directory entry goes to disk too.
static void sync_parent_directory(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

platform_move_t platform_file_move(const char* from, const char* to, bool replace) {
  std::string src = native_path(from), dst = native_path(to);
  if (replace) {
    if (rename(src.c_str(), dst.c_str()) != 0) return PLATFORM_MOVE_FAILED;
  } else {
    // A hard link refuses an existing target atomically; then drop the old name.
    if (link(src.c_str(), dst.c_str()) != 0)
      return errno == EEXIST ? PLATFORM_MOVE_TARGET_EXISTS : PLATFORM_MOVE_FAILED;
    unlink(src.c_str());
  }
  sync_parent_directory(dst);
  return PLATFORM_MOVE_DONE;
}

bool platform_file_remove(const char* path) { return unlink(native_path(path).c_str()) == 0; }

// A stream on a descriptor of a plain file opened without blocking (anything
// else is refused and closed, before a read could wait); with truncate the
// file is emptied first.
static FILE* plain_file_stream(int fd, const char* mode, bool truncate) {
  if (fd < 0) return nullptr;
  struct stat st;
  int flags = -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (flags = fcntl(fd, F_GETFL)) < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || (truncate && ftruncate(fd, 0) != 0)) {
    close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, mode);
  if (!f) close(fd);
  return f;
}

// Opened without blocking, so that a FIFO without a writer cannot hold the
// caller; anything but a plain file is then refused before a byte is read.
FILE* platform_file_open_read(const char* path) {
  if (!path) return nullptr;
  return plain_file_stream(open(native_path(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), "rb", false);
}

FILE* platform_file_open_update(const char* path) {
  if (!path) return nullptr;
  return plain_file_stream(open(native_path(path).c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), "r+b", false);
}

FILE* platform_file_open_replace(const char* path) {
  if (!path) return nullptr;
  int fd = open(native_path(path).c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  return plain_file_stream(fd, "wb", true);
}

FILE* platform_file_open_write(const char* path, bool append) {
  if (!path) return nullptr;
  int mode = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0);
  return plain_file_stream(open(native_path(path).c_str(), mode, 0666), append ? "ab" : "wb", !append);
}

platform_path_kind_t platform_path_kind(const char* path) {
  struct stat st;
  if (stat(native_path(path).c_str(), &st) != 0) return PLATFORM_PATH_NONE;
  if (S_ISREG(st.st_mode)) return PLATFORM_PATH_FILE;
  if (S_ISDIR(st.st_mode)) return PLATFORM_PATH_DIRECTORY;
  return PLATFORM_PATH_OTHER;
}

bool platform_make_directory(const char* path) { return mkdir(native_path(path).c_str(), 0777) == 0; }

unsigned long platform_process_id() { return (unsigned long)getpid(); }

// A strict decoder: malformed input fails the whole conversion, as
// MultiByteToWideChar with MB_ERR_INVALID_CHARS does.
int platform_utf8_to_utf16(const char* src, wchar_t* dst, int cap) {
  if (!dst || cap <= 0) return 0;
  const unsigned char* p = (const unsigned char*)src;
  size_t left = strlen(src);
  int n = 0;
  while (*p) {
    uint32_t cp = 0;
    int len = utf8_decode_one(p, left, &cp);
    if (len == 0) goto fail;
    p += len;
    left -= (size_t)len;
    if (cp >= 0x10000) {
      if (n + 2 >= cap) goto fail;
      cp -= 0x10000;
      dst[n++] = (wchar_t)(0xd800 + (cp >> 10));
      dst[n++] = (wchar_t)(0xdc00 + (cp & 0x3ff));
    } else {
      if (n + 1 >= cap) goto fail;
      dst[n++] = (wchar_t)cp;
    }
  }
  dst[n] = 0;
  return n;
fail:
  dst[0] = 0;
  return 0;
}
