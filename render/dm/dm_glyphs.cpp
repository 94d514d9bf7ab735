/*
 * Turns UTF-8 text into glyph codes. The text is read one code point at a time, and a code point
 * that stands for itself is looked up by binary search, so the code point table must be in
 * ascending order. Accents, points and one subscript are instead merged into the glyph stored
 * before them.
 */
#include "render/dm/dm_glyphs.h"

#include <cstring>

namespace {

const int32_t GLYPH_SMALL_X_OVER_Y = 88, GLYPH_X_BAR = 89, GLYPH_X_HAT = 90, GLYPH_Y_HAT = 91;

// One code point from *p (advanced): a lead byte 0xF0 and above takes three
// continuation bytes, 0xE0..0xEF two, 0xC0..0xDF one; a missing one ends
// the character early.
uint32_t next_code_point(const unsigned char** p) {
  const unsigned char* s = *p;
  uint32_t c = *s++;
  int more = 0;
  if (c >= 0xF0) {
    more = 3;
    c &= 0x07;
  } else if (c >= 0xE0) {
    more = 2;
    c &= 0x0F;
  } else if (c >= 0xC0) {
    more = 1;
    c &= 0x1F;
  }
  // The final zero byte is no continuation byte, so a character cut off at the end does not read
  // past the text. For example 0xCC 0x82 gives (0x0C << 6) | 0x02 = 0x302.
  for (; more > 0 && *s >= 0x80 && *s <= 0xBF; more--) c = (c << 6) | (*s++ & 0x3F);
  *p = s;
  return c;
}

}  // namespace

int32_t dm_glyph_for_code_point(uint32_t code_point) {
  int lo = 0, hi = DM_CODE_POINT_COUNT - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    uint32_t c = dm_code_points[mid].code_point;
    if (c == code_point) return dm_code_points[mid].glyph;
    if (c < code_point)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return DM_CODE_BLANK;
}

int dm_text_glyphs(const char* text, int32_t* codes, uint8_t* points, int max, bool literal) {
  int count = 0;
  uint32_t previous = 0;  // the code point stored last
  const unsigned char* p = (const unsigned char*)(text ? text : "");
  while (*p) {
    uint32_t c = next_code_point(&p);
    // Once count exceeds max the last glyph was not stored, so codes[count - 1] must not be
    // touched.
    bool has_previous = count >= 1 && count <= max;
    if (c == 0x0302 || c == 0x0304) {
      if (has_previous && previous == 'x') codes[count - 1] = c == 0x0302 ? GLYPH_X_HAT : GLYPH_X_BAR;
      else if (has_previous && previous == 'y' && c == 0x0302) codes[count - 1] = GLYPH_Y_HAT;
      // Remembering the accent keeps a second one from changing the glyph again.
      previous = c;
      continue;
    }
    if (has_previous && c == 0x2093 && codes[count - 1] == GLYPH_SMALL_X_OVER_Y) continue;
    if (has_previous && c == '.' && !literal) {
      if (points) points[count - 1] = 1;
      continue;
    }
    if (count < max) {
      codes[count] = dm_glyph_for_code_point(c);
      if (points) points[count] = 0;
    }
    count++;
    previous = c;
  }
  return count;
}
