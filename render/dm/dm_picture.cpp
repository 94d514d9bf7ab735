/*
 * Draws display lines as dots and joins the steps from LCD words to picture. dm_picture_from_lcd
 * reads the words into a lower line, lets an error text or program step replace the caller's upper
 * line, and hands both to dm_render_lines. Drawing sets dots and does not clear them, so
 * overlapping shapes merge and the picture must be zeroed first.
 */
#include "render/dm/dm_picture.h"

#include <cstring>

#include "render/dm/dm_glyphs.h"

namespace {

struct box_t {
  int8_t x, y, w, h;
};

// Segments a..g of a raw seven-segment cell.
const box_t segment_boxes[7] = {{1, 0, 3, 1}, {4, 1, 1, 2}, {4, 4, 1, 2}, {1, 6, 3, 1},
                                {0, 4, 1, 2}, {0, 1, 1, 2}, {1, 3, 3, 1}};

void draw_segments(dm_picture_t* p, int32_t x, int32_t y, int32_t segments) {
  for (int s = 0; s < 7; s++) {
    if (!(segments & (1 << s))) continue;
    const box_t& b = segment_boxes[s];
    for (int r = 0; r < b.h; r++)
      for (int c = 0; c < b.w; c++) dm_set_dot(p, x + b.x + c, y + b.y + r);
  }
}

void draw_cells(dm_picture_t* p, const dm_line_t* line, int32_t row) {
  for (int i = 0; i < DM_CELLS; i++) {
    const dm_cell_t& c = line->cells[i];
    // Cells are eight dots apart from cell 1 at column 6 to cell 10 at column 78; the first one
    // stands at column 0.
    int32_t x = i == 0 ? 0 : 8 * i - 2;
    if (c.code == DM_CODE_SEGMENTS)
      draw_segments(p, x, row, c.segments);
    else if (c.code >= 0 && c.code < DM_GLYPH_COUNT)
      dm_draw_glyph(p, x, row, c.code);
    if (i >= 1 && c.punct == 1) dm_draw_glyph(p, 8 * i + 4, row, DM_GLYPH_POINT);
    // In the last cell 8 * i + 4 would be column 84, beyond the painted rectangle, so the comma
    // moves one dot left.
    if (i >= 1 && c.punct == 2) dm_draw_glyph(p, i == 10 ? 83 : 8 * i + 4, row, DM_GLYPH_COMMA);
  }
}

// A word that holds nothing but the annunciator bit counts as not blank.
bool words_blank(const uint32_t* words) {
  for (int i = 0; i < DM_LCD_WORDS; i++)
    if (words[i]) return false;
  return true;
}

}  // namespace

void dm_set_dot(dm_picture_t* p, int32_t x, int32_t y) {
  if (x < 0 || x >= DM_COLUMNS || y < 0 || y >= DM_ROWS) return;
  p->rows[y][x / 64] |= 1ull << (x % 64);
}

bool dm_dot(const dm_picture_t* p, int32_t x, int32_t y) {
  if (x < 0 || x >= DM_COLUMNS || y < 0 || y >= DM_ROWS) return false;
  return (p->rows[y][x / 64] >> (x % 64)) & 1;
}

void dm_draw_glyph(dm_picture_t* p, int32_t x, int32_t y, int32_t code) {
  if (code < 0 || code >= DM_GLYPH_COUNT) return;
  for (int row = 0; row < 9; row++) {
    uint8_t bits = dm_glyph_rows[code][row];
    for (int j = 0; j < 6; j++)
      if (bits & (1 << j)) dm_set_dot(p, x + j, y + row);
    // Bit 6 is a dot to the left of the glyph's own six columns, as in the tail of the comma.
    if (bits & 0x40) dm_set_dot(p, x - 1, y + row);
  }
}

void dm_draw_text(dm_picture_t* p, const dm_line_t* line) {
  int32_t codes[14];
  uint8_t points[14];
  int n = dm_text_glyphs(line->message, codes, points, 14, line->literal != 0);
  // n can exceed the 14 stored codes. From column 6, 13 glyphs of six dots end at column 84;
  // right-aligned, 14 of them start at column 0.
  int len = n < (line->right_aligned ? 14 : 13) ? n : (line->right_aligned ? 14 : 13);
  int32_t x = line->right_aligned ? 84 - 6 * len : 6;
  for (int i = 0; i < len; i++, x += 6) {
    int32_t code = codes[i];
    if (code >= 0 && code < DM_GLYPH_COUNT) {
      bool shifted = line->literal && (code == DM_GLYPH_POINT || code == DM_GLYPH_COMMA);
      dm_draw_glyph(p, shifted ? x + 2 : x, line->message_row, code);
    }
    // The point goes into the sixth column of its glyph and so takes no room of its own.
    if (points[i]) dm_draw_glyph(p, x + 5, line->message_row, DM_GLYPH_POINT);
  }
}

void dm_render_lines(const dm_line_t* a, const dm_line_t* b, dm_picture_t* picture) {
  memset(picture, 0, sizeof *picture);
  // A message at row 4 would run into both lines, so it is drawn alone.
  if (b->message[0] && b->message_row == 4) {
    dm_draw_text(picture, b);
    return;
  }
  // Without an upper message the lower cells move up one row.
  int32_t b_row = a->message[0] ? 9 : 8;
  if (a->message[0]) dm_draw_text(picture, a);
  draw_cells(picture, a, 0);
  if (b->message[0]) dm_draw_text(picture, b);
  draw_cells(picture, b, b_row);
}

void dm_picture_from_lcd(const uint32_t* words, const dm_facts_t* facts, dm_line_t* value_line,
                         dm_picture_t* picture) {
  memset(picture, 0, sizeof *picture);
  if (words_blank(words)) return;
  dm_line_t lcd;
  dm_lcd_line(words, facts, &lcd);
  // An error wins over a program step, and a running message rules the step out. If neither
  // applies, value_line keeps what the caller gave.
  if (!dm_error_line(words, facts->model, value_line) && !lcd.message[0])
    dm_program_line(words, facts->model, value_line);
  dm_render_lines(value_line, &lcd, picture);
}
