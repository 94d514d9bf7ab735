/*
 * Measures each formatted piece first, grows the buffer if needed, then formats into place behind
 * the existing text.
 */
#include "debugger/text_accum.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

void accum_appendf(text_accum_t* t, const char* format, ...) {
  if (t->failed) return;
  va_list args;
  va_start(args, format);
  // The measuring pass uses up a va_list, so it gets a copy and args stays fresh for the real one.
  va_list copy;
  va_copy(copy, args);
  int need = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (need < 0) {
    t->failed = true;
    va_end(args);
    return;
  }
  // Counts the terminator: 3 characters into an empty text want 4 and allocate 8.
  size_t want = t->length + (size_t)need + 1;
  if (want > t->capacity) {
    std::unique_ptr<char[]> grown(new (std::nothrow) char[want * 2]);
    if (!grown) {
      t->failed = true;
      va_end(args);
      return;
    }
    if (t->length) memcpy(grown.get(), t->data.get(), t->length);
    t->data = std::move(grown);
    t->capacity = want * 2;
  }
  vsnprintf(t->data.get() + t->length, t->capacity - t->length, format, args);
  t->length += (size_t)need;
  va_end(args);
}

char* accum_release(text_accum_t* t) {
  if (t->failed) return nullptr;
  char* out = new (std::nothrow) char[t->length + 1];
  if (!out) return nullptr;
  if (t->length) memcpy(out, t->data.get(), t->length);
  out[t->length] = 0;
  return out;
}

