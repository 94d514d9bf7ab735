/*
 * Builds prefixed keys from paths and names, hashes them, and keeps one reference-counted record
 * per hash in a process-wide list, each backed by a lock that other processes respect. claim_file
 * and claim_name both end in claim_key, which hands out a listed record again or creates the lock
 * and lists a new one. Each claim obtained needs one claim_release, and the last one unlinks the
 * record and closes the lock.
 */
#include "native/claims/claim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "native/claims/claim_lock.h"

namespace {

// The claims this process holds, newest first.
claim_t* g_claims = nullptr;

enum { FOLDER_MAX = 4095, KEY_MAX = 8300 };

}  // namespace

uint64_t claim_hash(const char* text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // Bytes are read unsigned so that the XOR changes only the low eight bits. The result goes into
  // the lock name, so processes exclude each other only while they compute the same hash.
  for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
    hash ^= *p;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

void claim_lock_name(uint64_t hash, char* out, int size) {
  snprintf(out, (size_t)size, "Local\\VantrelNative.Claim.%016llx.v1", (unsigned long long)hash);
}

claim_t* claim_key(const char* key) {
  if (!key) return nullptr;
  const uint64_t hash = claim_hash(key);
  // Look here before creating the lock: a second create of a name this process already holds would
  // be refused.
  for (claim_t* c = g_claims; c; c = c->next) {
    if (c->hash == hash) {
      c->references++;
      return c;
    }
  }
  claim_t* claim = (claim_t*)calloc(1, sizeof(claim_t));
  if (!claim) return nullptr;
  char name[64];
  claim_lock_name(hash, name, sizeof name);
  // A lock that cannot be made leaves other processes free to take the same
  // key, so the claim is refused rather than held within this process only.
  if (claim_lock_create(name, &claim->lock) != CLAIM_LOCK_CREATED) {
    free(claim);
    return nullptr;
  }
  claim->hash = hash;
  claim->references = 1;
  claim->next = g_claims;
  g_claims = claim;
  return claim;
}

bool claim_file_key(const char* path, char* out, int size) {
  if (!path || !*path) return false;
  const char* slash = strrchr(path, '/');
  const char* back = strrchr(path, '\\');
  // The later of the two separators wins, so "a/b\c" splits into "a/b" and "c".
  const char* sep = !slash ? back : !back ? slash : (slash > back ? slash : back);
  char folder[FOLDER_MAX + 1];
  const char* file = path;
  if (!sep) {
    strcpy(folder, ".");
  } else if (sep == path) {
    strcpy(folder, "/");
    file = sep + 1;
  } else {
    const size_t n = (size_t)(sep - path);
    if (n > FOLDER_MAX) return false;
    memcpy(folder, path, n);
    folder[n] = 0;
    file = sep + 1;
  }
  char resolved[FOLDER_MAX + 1];
  // A folder that cannot be resolved is used as written, so the path still gets a key.
  if (!claim_resolve_folder(folder, resolved, sizeof resolved)) snprintf(resolved, sizeof resolved, "%s", folder);
  const int n = snprintf(out, (size_t)size, "file:%s\\%s", resolved, file);
  if (n < 0 || n >= size) return false;
  for (char* p = out; *p; p++)
    if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
  return true;
}

claim_t* claim_file(const char* path) {
  char key[KEY_MAX];
  if (!claim_file_key(path, key, sizeof key)) return nullptr;
  return claim_key(key);
}

claim_t* claim_name(const char* name) {
  if (!name || !*name) return nullptr;
  char key[KEY_MAX];
  const int n = snprintf(key, sizeof key, "name:%s", name);
  if (n < 0 || n >= (int)sizeof key) return nullptr;
  return claim_key(key);
}

void claim_release(claim_t* claim) {
  if (!claim || --claim->references > 0) return;
  // Walking the links rather than the records removes the head and an inner record in the same
  // way.
  for (claim_t** link = &g_claims; *link; link = &(*link)->next) {
    if (*link == claim) {
      *link = claim->next;
      break;
    }
  }
  claim_lock_close(claim->lock);
  free(claim);
}
