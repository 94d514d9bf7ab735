// Named locks as files locked with flock in the user's runtime folder: the
// operating system drops the lock of a process that ends, so a lock never
// outlives its holder; the files themselves stay and are reused.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "native/claims/claim_lock.h"

struct claim_lock_t {
  int fd;
};

namespace {

const char* lock_folder() {
  const char* folder = getenv("VL_CLAIM_DIR");
  if (!folder || !*folder) folder = getenv("XDG_RUNTIME_DIR");
  if (!folder || !*folder) folder = "/tmp";
  return folder;
}

}  // namespace

claim_lock_status_t claim_lock_create(const char* name, claim_lock_t** lock) {
  *lock = nullptr;
  // The name's last part (after the namespace) becomes the file name.
  const char* base = strrchr(name, '\\');
  base = base ? base + 1 : name;
  char path[PATH_MAX];
  const int n = snprintf(path, sizeof path, "%s/%s.lock", lock_folder(), base);
  if (n < 0 || n >= (int)sizeof path) return CLAIM_LOCK_FAILED;
  const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return CLAIM_LOCK_FAILED;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? CLAIM_LOCK_EXISTS : CLAIM_LOCK_FAILED;
  }
  claim_lock_t* made = (claim_lock_t*)malloc(sizeof(claim_lock_t));
  if (!made) {
    close(fd);
    return CLAIM_LOCK_FAILED;
  }
  made->fd = fd;
  *lock = made;
  return CLAIM_LOCK_CREATED;
}

void claim_lock_close(claim_lock_t* lock) {
  if (!lock) return;
  close(lock->fd);
  free(lock);
}

bool claim_resolve_folder(const char* folder, char* out, size_t size) {
  char resolved[PATH_MAX];
  if (!realpath(folder, resolved)) return false;
  const size_t n = strlen(resolved);
  if (n < 1 || n >= size) return false;
  memcpy(out, resolved, n + 1);
  return true;
}
