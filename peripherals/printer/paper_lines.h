// Reading printed paper lines back as characters and as text.
#pragma once
#include <cstddef>
#include <cstdint>

struct printer_view_t;

// One character read from a line.
struct paper_char_t {
  int32_t x;      // first dot column of its glyph
  int32_t glyph;  // index in the printer's glyph table, -1 when none matched
  int32_t code;   // printer-font character; 32 a blank cell; 0 draw the dots instead
};

// Glyph of the HP-41 printer set equal to five dot columns; -1 when the
// columns are blank or no glyph matches.
int dotline_glyph_index(const uint8_t* columns);
// Reads a 168-column dot line that holds nothing but whole single-width
// glyphs; -1 for anything else or when `capacity` is too small.
int dotline_parse_line(const uint8_t* line, paper_char_t* out, int capacity);
// The characters of paper line `index`; -1 when the line cannot be read at
// its printer's grain.
int paper_line_chars(const printer_view_t* view, int index, paper_char_t* out, int capacity);
// Paper line `index` as UTF-8 text without trailing blanks; what cannot be
// read shows as U+2591 (dots outside glyphs) or U+FFFD (an unknown glyph).
// Returns the bytes written, -1 for bad arguments or a buffer too small.
int paper_line_text(const printer_view_t* view, int index, char* buffer, size_t size);
