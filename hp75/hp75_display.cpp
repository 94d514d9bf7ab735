/*
 * Tests one dot of the 32-character line against the glyph table; any position out of range counts
 * as dark.
 */
#include "hp75/hp75_display.h"

bool hp75_display_pixel(const hp75_display_t* display, int character, int column, int row, bool cursor_shown) {
  if (!display || character < 0 || character > 31 || column < 0 || column > 4 || row < 0 || row > 8) return false;
  const uint8_t code = display->text[character];
  int glyph = code & 0x7F;
  if (cursor_shown && display->cursor == character) glyph = display->cursor_shape == 1 ? 0x7E : 0x7F;
  if (hp75_char_glyphs[glyph][row] >> (4 - column) & 1) return true;
  // The underline bit comes from the covered character, so it still shows beneath a cursor.
  return row == 8 && (code & 0x80);
}
