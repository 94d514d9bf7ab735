// Saving through a temporary file that then replaces the target, making a
// file with given bytes exist, and comparing a file with a buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum { SAVE_TEMP_PATH_MAX = 4096, MATERIALIZE_CREATED_MAX = 16 };

struct save_temp_t {
  FILE* stream;
  int fd;
  char path[SAVE_TEMP_PATH_MAX];  // the temporary file
  uint8_t write_failed;           // set by the writer when a write of its own failed
};

// Opens a new temporary file beside the target ("<target>.vl-save-<pid>-<n>").
bool save_temp_open(save_temp_t* t, const char* target);
// Flushes, commits to disk, shuts the stream and moves the temporary file
// onto the target, when ok, the write-failed flag is clear and the stream has
// no error. On any failure the temporary file is removed and the target is
// untouched.
bool save_temp_commit(save_temp_t* t, const char* target, bool ok);
bool save_file_atomic(const char* target, const void* data, size_t len);
// Makes dir + sep + name hold exactly the bytes, never replacing an existing
// file. Each file it creates is appended (heap copy of the path) to created,
// which has room for MATERIALIZE_CREATED_MAX entries.
bool materialize_file(const char* dir, const char* sep, const char* name, const void* data, size_t len,
                      char** created, int* created_count);
bool file_matches_buffer(const char* path, const void* data, size_t len);

bool is_regular_file(const char* path);
bool is_directory(const char* path);
bool make_directory(const char* path);
