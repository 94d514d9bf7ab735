// One line of the computed dot-matrix display: eleven character cells and
// an optional message.
#pragma once
#include <cstdint>

enum { DM_CELLS = 11, DM_MESSAGE = 128, DM_GLYPH_BLANK = 256, DM_GLYPH_SEGMENTS = 257 };

enum dm_punctuation_t : int32_t { DM_PUNCT_NONE = 0, DM_PUNCT_POINT = 1, DM_PUNCT_COMMA = 2 };

struct dm_cell_t {
  int32_t glyph;        // 0..104 a glyph, DM_GLYPH_BLANK, or DM_GLYPH_SEGMENTS
  int32_t segments;     // bit 0 = a ... bit 6 = g, for DM_GLYPH_SEGMENTS
  int32_t punctuation;  // dm_punctuation_t
};

struct dm_line_t {
  dm_cell_t cells[DM_CELLS];
  char message[DM_MESSAGE];  // UTF-8; empty when none
  uint8_t literal;           // the message is drawn literally
  uint8_t right_aligned;     // the message ends at dot column 84
  int32_t message_row;       // 0 upper line, 4 centred, 9 lower line
};

// Every cell blank with no segments or punctuation, no message, flags and row 0.
void dm_line_clear(dm_line_t* line);
