/*
 * Checks the size by dividing the limit, so the product cannot wrap, before asking malloc or
 * calloc.
 */
#include "render/render_alloc.h"

#include <cstdlib>

static bool render_alloc_size(size_t count, size_t size, size_t* bytes) {
  if (size != 0 && count > RENDER_ALLOC_MAX / size) return false;
  *bytes = count * size;
  return true;
}

void* render_alloc(size_t count, size_t size) {
  size_t bytes;
  if (!render_alloc_size(count, size, &bytes)) return nullptr;
  // Zero bytes become one, so null means failure.
  return malloc(bytes ? bytes : 1);
}

void* render_alloc_zeroed(size_t count, size_t size) {
  size_t bytes;
  if (!render_alloc_size(count, size, &bytes)) return nullptr;
  return calloc(bytes ? bytes : 1, 1);
}
