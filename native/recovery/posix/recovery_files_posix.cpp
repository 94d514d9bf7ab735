// The recovery files on POSIX: paths with '\' separators are turned into
// '/' ones; a held file is an open descriptor (nothing stops other writers
// here, so only the identity check carries over).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "native/recovery/recovery_files.h"

// Allocated by recovery_hold_open and freed, with its descriptor, by recovery_hold_close.
struct recovery_hold_t {
  int fd;
};

namespace {

// Every backslash is turned, so a file whose name really contains one cannot be reached.
std::string native_path(const char* path) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Counts steps of 100 ns: 1 second and 250 ns give 10000002 steps after the Unix epoch, the odd 50
// ns being dropped.
uint64_t filetime_of(const struct timespec& t) {
  return RECOVERY_FILETIME_UNIX_EPOCH + (uint64_t)t.tv_sec * 10000000ull + (uint64_t)t.tv_nsec / 100;
}

bool copy_stream(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) return false;
    // write may take fewer bytes than offered, so the loop goes on from the first unwritten byte.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer + done, (size_t)(n - done));
      if (w <= 0) return false;
      done += w;
    }
  }
}

}  // namespace

uint64_t recovery_now_filetime() {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return filetime_of(t);
}

uint64_t recovery_uptime_ms() {
  struct timespec t;
  // The monotonic clock does not jump when the system time is set, so differences between two
  // readings stay usable.
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint64_t)t.tv_sec * 1000u + (uint64_t)t.tv_nsec / 1000000u;
}

bool recovery_file_time(const char* path, uint64_t* time) {
  struct stat st;
  if (!path || stat(native_path(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  *time = filetime_of(st.st_mtim);
  return true;
}

bool recovery_list_states(const char* folder, void (*each)(void* data, const char* name), void* data) {
  DIR* dir = opendir(native_path(folder).c_str());
  if (!dir) return false;
  while (struct dirent* e = readdir(dir)) {
    size_t n = strlen(e->d_name);
    // The length test keeps the tail pointer inside the name. The callback must copy a name it
    // wants to keep, as the next readdir may overwrite it.
    if (n >= 4 && strcmp(e->d_name + n - 4, ".vst") == 0) each(data, e->d_name);
  }
  closedir(dir);
  return true;
}

bool recovery_temp_copy(const char* source, char* out, size_t cap) {
  const char* folder = getenv("TMPDIR");
  if (!folder || !*folder) folder = "/tmp";
  char name[PATH_MAX];
  int n = snprintf(name, sizeof name, "%s/vlsXXXXXX", folder);
  // cap is checked before the file is created, so the final copy into out cannot cut the name and
  // lose track of the file.
  if (n < 0 || n >= (int)sizeof name || (size_t)n >= cap) return false;
  // Replaces the six X characters in name and creates the file in one step, so no two callers get
  // the same one.
  int to = mkstemp(name);
  if (to < 0) return false;
  int from = open(native_path(source).c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = from >= 0 && copy_stream(from, to);
  if (from >= 0) close(from);
  // Some write errors appear only at close, so its result counts too.
  if (close(to) != 0) ok = false;
  if (!ok) {
    // No partial copy stays behind. After success the caller has to delete the file.
    unlink(name);
    return false;
  }
  snprintf(out, cap, "%s", name);
  return true;
}

recovery_hold_t* recovery_hold_open(const char* path) {
  int fd = open(native_path(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  recovery_hold_t* hold = (recovery_hold_t*)malloc(sizeof(recovery_hold_t));
  if (!hold) {
    close(fd);
    return nullptr;
  }
  hold->fd = fd;
  return hold;
}

bool recovery_hold_same_file(const recovery_hold_t* hold, const char* path) {
  struct stat a, b;
  if (!hold || fstat(hold->fd, &a) != 0 || stat(native_path(path).c_str(), &b) != 0) return false;
  // The open descriptor keeps the inode number from being reused. Equal numbers therefore mean the
  // same file even under another name, while a new file renamed over the path differs.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void recovery_hold_close(recovery_hold_t* hold) {
  if (!hold) return;
  close(hold->fd);
  free(hold);
}
