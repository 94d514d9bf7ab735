// A growable text for the debugger's text queries: appends format into it,
// doubling the room when it runs short; a failed growth or format makes
// later appends do nothing and the release answer none.
#pragma once
#include <cstddef>
#include <memory>

struct text_accum_t {
  std::unique_ptr<char[]> data;
  size_t capacity = 0, length = 0;
  bool failed = false;
};

void accum_appendf(text_accum_t* t, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The text as a new array (delete[]); none when an append failed.
char* accum_release(text_accum_t* t);
