/*
 * Opens through the platform layer, measures the file by seeking to its end, and reads it in one
 * call.
 */
#include "core/util/file_read.h"

#include <cstdio>
#include <cstdlib>

#include "core/util/platform_file.h"

bool file_readable(const char* path) {
  FILE* f = path ? platform_file_open_read(path) : nullptr;
  if (!f) return false;
  std::fclose(f);
  return true;
}

file_read_status_t file_read_all(const char* path, size_t max_size, char** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  // UTF-8 paths with the program's separators, as every other file of the program.
  FILE* f = path ? platform_file_open_read(path) : nullptr;
  if (!f) return FILE_READ_CANNOT_OPEN;
  long measured = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) measured = std::ftell(f);
  if (measured < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return FILE_READ_CANNOT_OPEN;
  }
  size_t n = (size_t)measured;
  // Checked before malloc, so an oversized file costs no memory; a file of exactly max_size bytes
  // passes.
  if (n > max_size) {
    std::fclose(f);
    return FILE_READ_TOO_LARGE;
  }
  char* buf = static_cast<char*>(std::malloc(n + 1));
  // A file that shrank after it was measured gives a short read and fails here.
  bool ok = buf && std::fread(buf, 1, n, f) == n && !std::ferror(f);
  std::fclose(f);
  if (!ok) {
    std::free(buf);
    return FILE_READ_FAILED;
  }
  buf[n] = 0;
  *data = buf;
  *size = n;
  return FILE_READ_OK;
}
