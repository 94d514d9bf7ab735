// Reading printed paper lines back as characters and as text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/peripheral_services.h"

struct printer_view_t;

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
