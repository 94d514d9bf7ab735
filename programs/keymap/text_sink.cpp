#include "programs/keymap/text_sink.h"

#include <cstdio>
#include <cstring>
#include <string>

text_sink_t text_sink_begin(char* out, size_t size) {
  text_sink_t sink = {out, out ? size : 0, 0};
  if (sink.size > 0) out[0] = 0;
  return sink;
}

void text_sink_add(text_sink_t* sink, const char* text) {
  size_t n = strlen(text);
  if (sink->length + 1 < sink->size) {
    size_t room = sink->size - 1 - sink->length;
    size_t copy = n < room ? n : room;
    memcpy(sink->out + sink->length, text, copy);
    sink->out[sink->length + copy] = 0;
  }
  sink->length += n;
}

void text_sink_printf(text_sink_t* sink, const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    std::string piece((size_t)n, '\0');
    vsnprintf(piece.data(), piece.size() + 1, format, again);
    text_sink_add(sink, piece.c_str());
  }
  va_end(again);
}

int text_sink_end(const text_sink_t* sink) { return (int)sink->length; }
