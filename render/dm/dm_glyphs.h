// Glyphs of the dot-matrix display and the conversion of UTF-8 text into
// glyph codes.
#pragma once
#include <cstdint>

#include "render/dm/dm_line.h"

enum { DM_CODE_POINT_COUNT = 108, DM_GLYPH_POINT = 11, DM_GLYPH_COMMA = 12 };

struct dm_code_point_t {
  uint32_t code_point;
  int32_t glyph;
};

extern const uint8_t dm_glyph_rows[DM_GLYPH_COUNT][9];
extern const dm_code_point_t dm_code_points[DM_CODE_POINT_COUNT];

// The glyph code of a code point, DM_CODE_BLANK when there is none.
int32_t dm_glyph_for_code_point(uint32_t code_point);
// Stores at most max glyph codes (and their point flags, when given) for the
// text; returns how many the text holds, which may exceed max. Outside a
// literal text a "." after a glyph becomes that glyph's point flag; x and y
// take a following circumflex or macron into one glyph.
int dm_text_glyphs(const char* text, int32_t* codes, uint8_t* points, int max, bool literal);
