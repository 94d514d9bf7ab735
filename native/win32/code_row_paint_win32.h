// The owner-drawn code row of the debugger windows: the program counter's
// arrow, the breakpoint circle and the text, in the light or dark theme.
// The Internal Debugger and the Program Debugger share it.
#pragma once
#include <windows.h>

// The fonts of a row with tab-separated columns: the middle column's font
// and up to three fallbacks for characters it lacks.
struct code_row_fonts_t {
  HFONT fonts[4];
  int count;
};

// The font for a column's text: the set's first font that has glyphs for
// every character, else the first font; none for an empty set.
HFONT code_row_font_for(HDC dc, const code_row_fonts_t* fonts, const wchar_t* text, int count);

// Paints a row: `arrow` draws the arrow, `glyph` '*' a filled and '-' an
// outlined circle. Without fonts the text is drawn as it is.
void code_row_paint(const DRAWITEMSTRUCT* item, const wchar_t* text, bool arrow, char glyph, bool dark,
                    const code_row_fonts_t* fonts);
