// Named locks as named mutexes of the session, created not owned and never
// waited on: the mutex's existence is the lock.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "native/claims/claim_lock.h"

struct claim_lock_t {
  HANDLE mutex;
};

claim_lock_status_t claim_lock_create(const char* name, claim_lock_t** lock) {
  *lock = nullptr;
  // The names from claim_lock_name take 46 characters with the NUL; a name that does not fit in
  // 128 fails the conversion.
  wchar_t wide[128];
  if (MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, 128) <= 0) return CLAIM_LOCK_FAILED;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, wide);
  if (!mutex) return CLAIM_LOCK_FAILED;
  // CreateMutexW also returns a handle when the mutex exists. It must be closed, or this process
  // would keep the name taken after the holder ends.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return CLAIM_LOCK_EXISTS;
  }
  claim_lock_t* made = (claim_lock_t*)malloc(sizeof(claim_lock_t));
  if (!made) {
    CloseHandle(mutex);
    return CLAIM_LOCK_FAILED;
  }
  made->mutex = mutex;
  *lock = made;
  return CLAIM_LOCK_CREATED;
}

void claim_lock_close(claim_lock_t* lock) {
  if (!lock) return;
  CloseHandle(lock->mutex);
  free(lock);
}

bool claim_resolve_folder(const char* folder, char* out, size_t size) {
  wchar_t wide[4096];
  if (MultiByteToWideChar(CP_UTF8, 0, folder, -1, wide, 4096) <= 0) return false;
  wchar_t path[4096];
  DWORD n = 0;
  // FILE_FLAG_BACKUP_SEMANTICS is required to open a folder, and access 0 asks for no read or
  // write rights.
  HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    n = GetFinalPathNameByHandleW(h, path, 4096, FILE_NAME_NORMALIZED);
    CloseHandle(h);
  }
  // n is 0 when the folder could not be opened and at least 4096 when its path did not fit; both
  // fall back to the full path.
  if (n < 1 || n >= 4096) n = GetFullPathNameW(wide, 4096, path, nullptr);
  if (n < 1 || n >= 4096) return false;
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, path, -1, out, (int)size, nullptr, nullptr);
  // The count includes the NUL, so 1 would be an empty path and 0 a failed conversion.
  return bytes > 1;
}
