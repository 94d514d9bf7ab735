// Which glyph a Large Screen character takes in each mode.
#include <cstring>

#include "render/hp75/video_font_data.h"
#include "render/hp75/video_grid.h"

namespace {

// Code points of HP Roman-8 A0-FF for outline fonts (0: drawn from the bitmap).
const uint16_t roman8_points[96] = {
    0,      0x00C0, 0x00C2, 0x00C8, 0x00CA, 0x00CB, 0x00CE, 0x00CF, 0x00B4, 0x0060, 0x02C6, 0x00A8,
    0x02DC, 0x00D9, 0x00DB, 0x20A4, 0x00AF, 0,      0,      0x00B0, 0x00C7, 0x00E7, 0x00D1, 0x00F1,
    0x00A1, 0x00BF, 0x00A4, 0x00A3, 0x00A5, 0x00A7, 0x0192, 0x00A2, 0x00E2, 0x00EA, 0x00F4, 0x00FB,
    0x00E1, 0x00E9, 0x00F3, 0x00FA, 0x00E0, 0x00E8, 0x00F2, 0x00F9, 0x00E4, 0x00EB, 0x00F6, 0x00FC,
    0x00C5, 0x00EE, 0x00D8, 0x00C6, 0x00E5, 0x00ED, 0x00F8, 0x00E6, 0x00C4, 0x00EC, 0x00D6, 0x00DC,
    0x00C9, 0x00EF, 0x00DF, 0x00D4, 0x00C1, 0x00C3, 0x00E3, 0x00D0, 0x00F0, 0x00CD, 0x00CC, 0x00D3,
    0x00D2, 0x00D5, 0x00F5, 0x0160, 0x0161, 0x00DA, 0x0178, 0x00FF, 0x00DE, 0x00FE, 0,      0,
    0,      0,      0x2014, 0x00BC, 0x00BD, 0x00AA, 0x00BA, 0x00AB, 0x25A0, 0x00BB, 0x00B1, 0};

void set_rows(video_glyph_t* glyph, const uint8_t* rows) {
  glyph->rows = rows;
  glyph->row_count = 16;
}

}  // namespace

uint32_t colour_blend(uint32_t a, uint32_t b, uint32_t n, uint32_t d) {
  // A zero denominator gives a made opaque, without dividing.
  if (d == 0) return a | 0xFF000000u;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    uint64_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // Adding d / 2 rounds to nearest: from 0 to 255 with n = 2 and d = 3 gives (510 + 1) / 3 =
    // 170. n must not exceed d, or d - n wraps.
    out |= (uint32_t)((ca * (d - n) + cb * n + d / 2) / d) << shift;
  }
  return out;
}

void hp75_glyph_rows(video_glyph_t* glyph, const uint8_t rows[9], bool underline) {
  memset(glyph->own, 0, sizeof glyph->own);
  // The shift moves bits 4..0 to 6..2, so 0x11 becomes 0x44 and the outer columns stay blank.
  for (int k = 0; k < 9; k++) glyph->own[k] = (uint8_t)((rows[k] & 0x1F) << 2);
  if (underline) glyph->own[8] = 0x1F << 2;
  // rows points into this same record, so a copied record would still refer to the first one's
  // rows.
  glyph->rows = glyph->own;
  glyph->row_count = 9;
}

void video_glyph_lookup(video_glyph_t* glyph, int32_t mode, const video_status_t* status, uint32_t code) {
  // Codes 127 to 159 and those above 255 match no branch and keep null rows, which paint as plain
  // background.
  memset(glyph, 0, sizeof *glyph);
  if (code < 32) {
    set_rows(glyph, video_control_glyphs[code]);
  } else if (code <= 126) {
    // Code 126 takes entry 8 of the HP-75 table.
    if (mode == VIDEO_MODE_HP75 && status && status->hp75_glyphs) {
      hp75_glyph_rows(glyph, status->hp75_glyphs[code == 126 ? 8 : code], false);
      return;
    }
    set_rows(glyph, video_printable_glyphs[mode == VIDEO_MODE_FONT1 ? 1 : 0][code - 32]);
    // The bitmap rows stay set as the fallback when the outline cannot be drawn.
    if (mode == VIDEO_MODE_OUTLINE) glyph->code = code;
  } else if (code >= 160 && code <= 255) {
    // Codes AA and AF come from font 1 even in font 0 mode.
    bool font0 = mode == VIDEO_MODE_FONT0 && code != 0xAA && code != 0xAF;
    set_rows(glyph, video_upper_glyphs[font0 ? 0 : 1][code - 160]);
    if (mode == VIDEO_MODE_OUTLINE) glyph->code = roman8_points[code - 160];
  }
}
