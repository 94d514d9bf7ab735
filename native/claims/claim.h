// Claims: named, reference-counted tokens that at most one process holds at
// a time, so that two windows never write one file ("file:" keys) and one
// window keeps a model's autosave and paper ("name:keeper:" keys).
#pragma once
#include <cstdint>

struct claim_lock_t;

struct claim_t {
  uint64_t hash;
  int32_t references;
  claim_lock_t* lock;
  claim_t* next;
};

// FNV-1a, 64 bits, of the text's bytes.
uint64_t claim_hash(const char* text);
// The lock name of a hash: "Local\VantrelNative.Claim.%016llx.v1".
void claim_lock_name(uint64_t hash, char* out, int size);
// The claim of a key, shared within the process; none when another process
// holds it, when its lock cannot be made, or when memory is short.
claim_t* claim_key(const char* key);
// "file:" + the resolved folder + "\" + the file name, in lower case.
bool claim_file_key(const char* path, char* out, int size);
claim_t* claim_file(const char* path);
// "name:" + the name; none for no name or an empty one.
claim_t* claim_name(const char* name);
// Drops one reference; the last one releases the lock.
void claim_release(claim_t* claim);
