// Platform seam for files. Paths are UTF-8 with '\' separators (the POSIX
// side also accepts '/' and turns '\' into '/').
#pragma once
#include <cstdint>
#include <cstdio>

// Result of platform_file_move.
enum platform_move_t : int {
  PLATFORM_MOVE_DONE = 0,
  PLATFORM_MOVE_TARGET_EXISTS = 1,  // only without replace
  PLATFORM_MOVE_FAILED = -1
};

enum platform_path_kind_t : int {
  PLATFORM_PATH_NONE = 0,
  PLATFORM_PATH_FILE = 1,
  PLATFORM_PATH_DIRECTORY = 2,
  PLATFORM_PATH_OTHER = 3
};

// Creates the file exclusively, write-only and binary, readable and writable
// by its owner. Returns the descriptor, or -1 with *exists telling whether the
// name was taken.
int platform_file_create_exclusive(const char* path, bool* exists);
// A "wb" stream on the descriptor; none on failure (the descriptor stays open).
FILE* platform_file_stream(int fd);
void platform_file_close_fd(int fd);
// Commits the stream's written data to the disk (after fflush).
bool platform_file_commit(FILE* stream);
// Moves `from` onto `to` in one step, writing through to the disk; with
// replace an existing target is replaced, without it the move refuses one.
platform_move_t platform_file_move(const char* from, const char* to, bool replace);
bool platform_file_remove(const char* path);
// A "rb" stream on a plain file; none when the path is missing, unreadable or
// names anything else (a FIFO, a device, a folder), which is refused without
// waiting and before anything is read.
FILE* platform_file_open_read(const char* path);
// A "r+b" stream on an existing plain file, refused like platform_file_open_read.
FILE* platform_file_open_update(const char* path);
// A "wb" stream on a plain file, created or emptied; none for anything else.
FILE* platform_file_open_replace(const char* path);
// A "wb" stream (or "ab" with append, which keeps what the file holds) on a
// plain file, made when missing; none when the path names anything else.
FILE* platform_file_open_write(const char* path, bool append);
platform_path_kind_t platform_path_kind(const char* path);
bool platform_make_directory(const char* path);
unsigned long platform_process_id();
// UTF-8 to UTF-16 code units into cap units (terminated); the count written
// without the terminator, 0 with dst empty on failure.
int platform_utf8_to_utf16(const char* src, wchar_t* dst, int cap);
