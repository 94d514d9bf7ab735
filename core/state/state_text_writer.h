// The indenting XML writer of state files: elements, attributes and loc
// lines streamed into a file, failing for good at the first error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum { TEXT_WRITER_DEPTH_MAX = 8, TEXT_WRITER_LINE_MAX = 128 };
// The largest state file the reader accepts; the writer fails before passing it.
enum : uint64_t { STATE_FILE_MAX = 16u * 1024u * 1024u };

struct text_writer_t {
  FILE* sink;
  bool ok;
  bool start_tag_open;
  int depth;
  const char* names[TEXT_WRITER_DEPTH_MAX];  // the callers' constant names
  uint64_t written;  // bytes so far
  uint64_t limit;    // the writer fails instead of passing it
};

void text_writer_open(text_writer_t* w, FILE* sink, uint64_t limit);
void text_writer_write(text_writer_t* w, const char* bytes, size_t len);
void text_writer_puts(text_writer_t* w, const char* text);
void element_start(text_writer_t* w, const char* name);
void element_end(text_writer_t* w);
void attr_write(text_writer_t* w, const char* name, const char* value);
void attr_write_escaped(text_writer_t* w, const char* name, const char* text);
void attr_write_u(text_writer_t* w, const char* name, uint32_t value);
void attr_write_hex(text_writer_t* w, const char* name, uint64_t value);
void loc_write(text_writer_t* w, bool with_bank, uint32_t bank, uint32_t address, uint64_t data);

// The text is well-formed UTF-8 (no overlong forms, no surrogates) made only
// of characters that XML allows (TAB, LF, CR and from U+0020 on, less
// U+FFFE and U+FFFF).
bool xml_text_valid(const char* text);
