/*
 * Resets a display line, or fills it with a message over blank cells.
 */
#include "render/dm/dm_line.h"

#include <cstring>

void dm_line_clear(dm_line_t* line) {
  memset(line, 0, sizeof *line);
  // Code 0 is the glyph of the digit 0, so zeroing alone would not blank the cells.
  for (dm_cell_t& c : line->cells) c.code = DM_CODE_BLANK;
}

void dm_line_set_message(dm_line_t* line, const char* text, bool right_aligned, int32_t row) {
  dm_line_clear(line);
  size_t n = text ? strlen(text) : 0;
  if (n > DM_MESSAGE_MAX - 1) n = DM_MESSAGE_MAX - 1;
  if (n) memcpy(line->message, text, n);
  line->message[n] = 0;
  line->right_aligned = right_aligned ? 1 : 0;
  line->message_row = row;
}
