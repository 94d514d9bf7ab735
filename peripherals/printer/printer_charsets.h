// Printer character sets: the glyph tables a printed line is read against,
// the PICK sets of the HP-97, HP-19C and HP-91, 92 and 95C, and the texts and
// printer-font codes of the characters.
#pragma once
#include <cstdint>

#include "core/printer/helios_glyphs.h"

struct printer_view_t;

enum { PICK_SET_SIZE = 64, PRINTER_CELLS_MAX = 24 };

// The glyphs a printer's lines are read against, with the fixed cells of
// the PICK and HP-10 printers.
struct printer_glyph_table_t {
  uint8_t glyphs[HELIOS_GLYPH_COUNT][HELIOS_GLYPH_COLUMNS];
  int32_t count;         // 64 for the PICK printer, else 128
  int32_t cells;         // characters in a line
  int32_t first_column;  // dot column of cell 0's glyph
};

// Fills the table for a printer kind; returns the number of entries.
int printer_glyphs_for_kind(const printer_view_t* view, int kind, printer_glyph_table_t* out);
// The 64 printer-font codes of the model's PICK set, with its 64 names
// through `names` when given; none without an instance, skin or model.
const int32_t* printer_charset_for_model(const printer_view_t* view, const char* const** names);
// A name for diagnostics ("?" when there is none); the text may live in a
// shared buffer until the next call.
const char* printer_code_name(const printer_view_t* view, int glyph);
// UTF-8 text of a glyph of the calculator's printer (U+FFFD for an entry
// without one); none for another kind or index.
const char* printer_char_text(const printer_view_t* view, int glyph);
// Text of a character of the dot-line printers, by code 0..127.
const char* dotline_char_text(int code);
// Printer-font code of a glyph of the dot-line printer (0: draw the dots).
int32_t dotline_font_code(int glyph);
// Printer-font code of a glyph of the HP-10 printer.
int32_t hp10_font_code(int glyph);
