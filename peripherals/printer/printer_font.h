// The printer font "HPprinter" built into the program: 5 x 7 dot glyphs in
// an em of 1024 units, one dot column 107 units and one dot row 86 units,
// the first column centred 53 units right of the origin and the bottom row
// 37 units above the baseline.
#pragma once
#include <cstdint>

#include "render/text/font_engine.h"

constexpr double PRINTER_FONT_EM = 1024;
constexpr double PRINTER_FONT_COLUMN = 107;
constexpr double PRINTER_FONT_ROW = 86;
constexpr double PRINTER_FONT_FIRST_COLUMN = 53;
constexpr double PRINTER_FONT_BOTTOM_ROW = 37;

// The font's bytes.
font_ref_t printer_font_bytes();
// Validates and initialises the font once per process and remembers the
// outcome (a failure is not retried).
bool printer_font_load();
// The font, none when it is not usable.
const font_info_t* printer_font();
// The font's glyph for a printer-font code; 0 when it has none.
int printer_font_glyph(int code);
