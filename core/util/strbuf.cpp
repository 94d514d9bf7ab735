/*
 * Grows a heap buffer by appending bytes, strings or formatted text. Both other appenders end in
 * strbuf_append, which does the growing and keeps a NUL after the text. The ok flag is sticky:
 * after one failure later appends do nothing, so a caller can chain appends and test ok once at
 * the end.
 */
#include "core/util/strbuf.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void strbuf_append(strbuf_t* buf, const void* bytes, size_t len) {
  if (!buf->ok) return;
  // Keeps len + 1 more bytes from wrapping the 64-bit sum below.
  if (len > UINT64_MAX - buf->len - 1) {
    buf->ok = 0;
    return;
  }
  uint64_t need = buf->len + len + 1;
  if (buf->cap < need) {
    uint64_t cap = buf->cap ? buf->cap : 4096;
    // Capacity doubles from 4096, so a need of 5000 gives 8192.
    while (cap < need) {
      if (cap > UINT64_MAX / 2 || cap > SIZE_MAX / 2) {
        buf->ok = 0;
        return;
      }
      cap *= 2;
    }
    // On failure the old block stays in data, still holding the earlier text for the owner to
    // free.
    char* grown = (char*)realloc(buf->data, (size_t)cap);
    if (!grown) {
      buf->ok = 0;
      return;
    }
    buf->data = grown;
    buf->cap = cap;
  }
  if (len) memcpy(buf->data + buf->len, bytes, len);
  buf->len += len;
  buf->data[buf->len] = 0;
}

void strbuf_append_str(strbuf_t* buf, const char* text) { strbuf_append(buf, text, strlen(text)); }

void strbuf_appendf(strbuf_t* buf, const char* format, ...) {
  if (!buf->ok) return;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // Measuring uses up the copy; args stays unread for the real print.
  const int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  char* text = n < 0 ? nullptr : (char*)malloc((size_t)n + 1);
  if (!text) {
    buf->ok = 0;
  } else {
    vsnprintf(text, (size_t)n + 1, format, args);
    strbuf_append(buf, text, (size_t)n);
    free(text);
  }
  va_end(args);
}
