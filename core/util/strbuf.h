// A growable text buffer. The owner starts it zeroed with ok = true and frees data.
#pragma once
#include <cstddef>
#include <cstdint>

struct strbuf_t {
  char* data;
  uint64_t len;
  uint64_t cap;
  uint8_t ok;  // false once a growth failed; later appends are ignored
};

void strbuf_append(strbuf_t* buf, const void* bytes, size_t len);
void strbuf_append_str(strbuf_t* buf, const char* text);
// Appends printf-formatted text; a format error or a failed allocation clears ok.
void strbuf_appendf(strbuf_t* buf, const char* format, ...) __attribute__((format(printf, 2, 3)));
