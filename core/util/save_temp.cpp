/*
 * Writes files so that the target name never shows a half-written file: data goes to a temporary
 * file beside the target, reaches the disk, and is then moved into place. save_temp_open and
 * save_temp_commit form a pair for replacing a file, and save_file_atomic wraps them for one
 * buffer. materialize_file instead refuses to overwrite and records what it made.
 */
#include "core/util/save_temp.h"

#include <cstdlib>
#include <cstring>

#include "core/util/platform_file.h"
#include "core/util/strings.h"

enum { SAVE_TEMP_TRIES = 32, MATERIALIZE_TRIES = 64, MATERIALIZE_TARGET_MAX = 4199, MATERIALIZE_TEMP_MAX = 4249 };

static unsigned save_temp_counter;

bool save_temp_open(save_temp_t* t, const char* target) {
  memset(t, 0, sizeof *t);
  t->fd = -1;
  for (int i = 0; i < SAVE_TEMP_TRIES; i++) {
    unsigned n = ++save_temp_counter;
    // The temporary name extends the target's own path, so both lie in the same folder and the
    // move can be a plain rename.
    int len = snprintf(t->path, sizeof t->path, "%s.vl-save-%lu-%u", target, platform_process_id(), n);
    if (len < 0 || len >= SAVE_TEMP_PATH_MAX) break;
    bool exists = false;
    int fd = platform_file_create_exclusive(t->path, &exists);
    if (fd < 0) {
      // Only a taken name is worth another try with the next counter value; other errors would
      // repeat.
      if (exists) continue;
      break;
    }
    t->stream = platform_file_stream(fd);
    if (!t->stream) {
      platform_file_close_fd(fd);
      platform_file_remove(t->path);
      break;
    }
    t->fd = fd;
    return true;
  }
  t->path[0] = 0;
  return false;
}

bool save_temp_commit(save_temp_t* t, const char* target, bool ok) {
  if (!t->stream) return false;
  // A failure at any step clears ok but the stream is still closed, and the old target stays
  // untouched because the move is skipped.
  ok = ok && !t->write_failed && !ferror(t->stream);
  if (fflush(t->stream) != 0) ok = false;
  if (ok && !platform_file_commit(t->stream)) ok = false;
  if (fclose(t->stream) != 0) ok = false;
  // Cleared so that a second commit returns false instead of using a closed stream.
  t->stream = nullptr;
  t->fd = -1;
  if (ok && platform_file_move(t->path, target, true) != PLATFORM_MOVE_DONE) ok = false;
  if (!ok) platform_file_remove(t->path);
  return ok;
}

bool save_file_atomic(const char* target, const void* data, size_t len) {
  if (!target || !*target || (!data && len)) return false;
  save_temp_t t;
  if (!save_temp_open(&t, target)) return false;
  size_t written = len ? file_write_all(t.stream, data, len, nullptr, nullptr) : 0;
  return save_temp_commit(&t, target, written == len);
}

// Writes, flushes, commits and shuts; the stream is closed in any case.
static bool write_and_close(FILE* f, const void* data, size_t len) {
  bool ok = !len || file_write_all(f, data, len, nullptr, nullptr) == len;
  if (fflush(f) != 0) ok = false;
  if (ok && !platform_file_commit(f)) ok = false;
  if (fclose(f) != 0) ok = false;
  return ok;
}

bool materialize_file(const char* dir, const char* sep, const char* name, const void* data, size_t len,
                      char** created, int* created_count) {
  char target[MATERIALIZE_TARGET_MAX + 1];
  int n = snprintf(target, sizeof target, "%s%s%s", dir, sep, name);
  if (n < 0 || n > MATERIALIZE_TARGET_MAX) return false;
  // A file that already holds these bytes counts as success but stays off the created list, so an
  // undo will not delete it.
  if (file_matches_buffer(target, data, len)) return true;

  char temp[MATERIALIZE_TEMP_MAX + 1];
  FILE* f = nullptr;
  for (unsigned i = 0; i < MATERIALIZE_TRIES && !f; i++) {
    n = snprintf(temp, sizeof temp, "%s%s%s.%u.tmp", dir, sep, name, i);
    if (n < 0 || n > MATERIALIZE_TEMP_MAX) return false;
    int fd = platform_file_create_exclusive(temp, nullptr);
    if (fd < 0) continue;
    f = platform_file_stream(fd);
    if (!f) {
      platform_file_close_fd(fd);
      platform_file_remove(temp);
    }
  }
  if (!f) return false;
  if (!write_and_close(f, data, len)) {
    platform_file_remove(temp);
    return false;
  }
  switch (platform_file_move(temp, target, false)) {
    case PLATFORM_MOVE_DONE: break;
    case PLATFORM_MOVE_TARGET_EXISTS:
      platform_file_remove(temp);
      // The target appeared after the first comparison; it is accepted if its content is the same,
      // and not listed as created here.
      return file_matches_buffer(target, data, len);
    default:
      platform_file_remove(temp);
      return false;
  }
  // Every file made goes on the caller's list, so the caller can undo it.
  char* copy = *created_count < MATERIALIZE_CREATED_MAX ? (char*)malloc(strlen(target) + 1) : nullptr;
  // With the list full or no memory for the path, the new file is removed again, since the caller
  // could not undo it.
  if (!copy) {
    platform_file_remove(target);
    return false;
  }
  strcpy(copy, target);
  created[(*created_count)++] = copy;
  return true;
}

bool file_matches_buffer(const char* path, const void* data, size_t len) {
  FILE* f = platform_file_open_read(path);
  if (!f) return false;
  const uint8_t* want = (const uint8_t*)data;
  uint8_t block[8192];
  bool same = true;
  for (size_t at = 0; at < len && same;) {
    // For len = 10000 the blocks are 8192 and then 1808 bytes.
    size_t n = len - at < sizeof block ? len - at : sizeof block;
    if (fread(block, 1, n, f) != n || memcmp(block, want + at, n) != 0) same = false;
    at += n;
  }
  // The wanted bytes may be only the start of a longer file, so the end must follow directly; with
  // len 0 this alone decides.
  if (same) same = fgetc(f) == EOF && feof(f) && !ferror(f);
  fclose(f);
  return same;
}

bool is_regular_file(const char* path) { return platform_path_kind(path) == PLATFORM_PATH_FILE; }
bool is_directory(const char* path) { return platform_path_kind(path) == PLATFORM_PATH_DIRECTORY; }
bool make_directory(const char* path) { return platform_make_directory(path); }
