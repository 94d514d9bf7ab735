// The HP-75 display as dots: its character glyphs and which dot of the
// 32-character line is lit.
#pragma once
#include <cstdint>

#include "hp75/hp75_services.h"

// 128 characters of 9 rows of 5 dots (bit 4 the leftmost); rows 0..7 the
// character, row 8 the underline row; 0x7E and 0x7F the insert and replace
// cursors.
extern const uint8_t hp75_char_glyphs[128][9];

// Whether dot (column 0..4, row 0..8) of character cell 0..31 is lit: the
// character's glyph, or in the cursor cell while the cursor is shown the
// cursor glyph of its shape; row 8 is also lit for an underlined character.
bool hp75_display_pixel(const hp75_display_t* display, int character, int column, int row, bool cursor_shown);
