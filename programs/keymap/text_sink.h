// A text written into a caller's buffer: never past its size, always ended
// with a 0 when there is room, counting the whole length even past the end.
#pragma once
#include <cstdarg>
#include <cstddef>

struct text_sink_t {
  char* out;
  size_t size;
  size_t length;  // of the whole text
};

text_sink_t text_sink_begin(char* out, size_t size);
void text_sink_add(text_sink_t* sink, const char* text);
void text_sink_printf(text_sink_t* sink, const char* format, ...);
int text_sink_end(const text_sink_t* sink);
