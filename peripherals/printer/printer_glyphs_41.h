// The HP-41 printer character set lives with the chips that print it.
#pragma once
#include "core/printer/helios_glyphs.h"

enum { PRINTER_GLYPH_COUNT = HELIOS_GLYPH_COUNT, PRINTER_GLYPH_COLUMNS = HELIOS_GLYPH_COLUMNS };

inline constexpr const uint8_t (&printer_glyphs_41)[HELIOS_GLYPH_COUNT][HELIOS_GLYPH_COLUMNS] = helios_glyphs;
