/*
 * Serves memory with malloc, refusing zero-size requests and those over the limit.
 */
#include "render/text/font_engine_alloc.h"

#include <cstdlib>

void* font_engine_alloc(size_t size) {
  if (size == 0 || size > font_engine_alloc_limit) return nullptr;
  return std::malloc(size);
}
