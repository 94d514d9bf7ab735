// A named lock shared between processes: the first creator of a name holds
// it until it closes it or ends; later creators are refused. The platform
// side fills it (a named mutex on Windows, a locked file elsewhere).
#pragma once
#include <cstddef>

enum claim_lock_status_t { CLAIM_LOCK_CREATED = 0, CLAIM_LOCK_EXISTS = 1, CLAIM_LOCK_FAILED = 2 };

struct claim_lock_t;

// Creates the lock of a name; *lock is set only when it was created.
claim_lock_status_t claim_lock_create(const char* name, claim_lock_t** lock);
void claim_lock_close(claim_lock_t* lock);

// The folder as the file system names it (links and ".." steps resolved),
// or its full path; false when neither can be had.
bool claim_resolve_folder(const char* folder, char* out, size_t size);
