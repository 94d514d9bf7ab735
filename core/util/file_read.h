// Reading a whole file into memory, bounded before allocating.
#pragma once
#include <cstddef>

enum file_read_status_t {
  FILE_READ_OK = 0,
  FILE_READ_CANNOT_OPEN = 1,  // missing, unreadable, not a plain file or not measurable
  FILE_READ_TOO_LARGE = 2,    // larger than the caller's limit
  FILE_READ_FAILED = 3        // short read, stream error or no memory
};

// Reads the file at `path` (at most `max_size` bytes) into a new buffer that
// the caller frees; the buffer holds one NUL byte past the data. On any
// failure *data is none and *size 0.
file_read_status_t file_read_all(const char* path, size_t max_size, char** data, size_t* size);
// True when `path` is a plain file that can be opened for reading.
bool file_readable(const char* path);
