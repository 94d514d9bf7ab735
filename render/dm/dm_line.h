// The two lines of the computed dot-matrix display and the dot picture they
// are drawn into.
#pragma once
#include <cstdint>

enum {
  DM_CELLS = 11,
  DM_GLYPH_COUNT = 105,
  DM_CODE_BLANK = 256,
  DM_CODE_SEGMENTS = 257,  // raw seven-segment pattern
  DM_MESSAGE_MAX = 128,
  DM_ROWS = 17,
  DM_COLUMNS = 85,
};

enum dm_punctuation_t : int32_t { DM_PUNCT_NONE = 0, DM_PUNCT_POINT = 1, DM_PUNCT_COMMA = 2 };

struct dm_cell_t {
  int32_t code;      // 0..104 a glyph, DM_CODE_BLANK, DM_CODE_SEGMENTS
  int32_t segments;  // bit 0 = a ... bit 6 = g, for DM_CODE_SEGMENTS
  int32_t punct;     // dm_punctuation_t
};

struct dm_line_t {
  dm_cell_t cells[DM_CELLS];
  char message[DM_MESSAGE_MAX];  // UTF-8, "" none
  uint8_t literal;               // a "." is a character; points and commas 2 dots right
  uint8_t right_aligned;         // ends at dot column 84, else starts at column 6
  int32_t message_row;           // 0 upper line, 4 centred alone, 9 lower line
};

// 17 rows of 128 dots: column c in word c / 64, bit c % 64.
struct dm_picture_t {
  uint64_t rows[DM_ROWS][2];
};

void dm_line_clear(dm_line_t* line);
// Clears the line, then takes at most 127 bytes of the text.
void dm_line_set_message(dm_line_t* line, const char* text, bool right_aligned, int32_t row);
