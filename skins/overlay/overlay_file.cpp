// Whole overlay and index files, read bounded before allocating.
#include "core/util/file_read.h"
#include "skins/overlay/overlay.h"

char* read_file_bounded(const char* path, size_t limit, size_t* length) {
  char* data = nullptr;
  size_t size = 0;
  if (length) *length = 0;
  if (!path || file_read_all(path, limit, &data, &size) != FILE_READ_OK) return nullptr;
  if (length) *length = size;
  return data;
}
