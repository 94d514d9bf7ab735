/*
 * Hands out zeroed heap blocks and exits with status 2 when there is none, so callers never see
 * null.
 */
#include "skins/kml_alloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void* kml_alloc_zeroed(size_t size) {
  void* p = calloc(1, size == 0 ? 1 : size);
  if (p == nullptr) {
    fputs("fatal error: Memory allocation failed\n", stderr);
    exit(2);
  }
  return p;
}

char* kml_strndup(const char* text, size_t len) {
  char* copy = static_cast<char*>(kml_alloc_zeroed(len + 1));
  // The one extra zeroed byte ends the copy.
  memcpy(copy, text, len);
  return copy;
}

char* kml_strdup(const char* text) { return kml_strndup(text, strlen(text)); }
