// The HP-41 printer character set: 128 glyphs of five dot columns, bit 0 the
// top of seven rows, indexed by character code.
#pragma once
#include <cstdint>

enum { PRINTER_GLYPH_COUNT = 128, PRINTER_GLYPH_COLUMNS = 5 };

extern const uint8_t printer_glyphs_41[PRINTER_GLYPH_COUNT][PRINTER_GLYPH_COLUMNS];
