// The HP-41 printer character set shared by the Helios printer chip, the
// HP-10 print line and the HP-75 loop printer.
#pragma once
#include <cstdint>

enum { HELIOS_GLYPH_COUNT = 128, HELIOS_GLYPH_COLUMNS = 5 };

// 128 glyphs of five dot columns (bit 0 the top of seven rows), by code.
extern const uint8_t helios_glyphs[HELIOS_GLYPH_COUNT][HELIOS_GLYPH_COLUMNS];
