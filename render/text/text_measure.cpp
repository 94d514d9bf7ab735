/*
 * Measures UTF-8 text by decoding one code point at a time, looking up its glyph and adding up
 * scaled advances and kerning. The same decoding loop drives the coverage checks, which stop at
 * the first character the font lacks. Functions taking a font_info_t expect it to be initialised
 * already; those taking a font_ref_t validate and initialise the font on each call.
 */
#include "render/text/text_measure.h"

#include <algorithm>
#include <cstdio>

#include "render/text/utf8.h"

namespace {

double glyph_plain_advance(const font_info_t* info, int glyph, double scale) {
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info->tt, glyph, &advance, &bearing);
  return advance * scale;
}

bool font_covers(const font_info_t* info, uint32_t cp) {
  if (cp == text_greater_less) {
    return stbtt_FindGlyphIndex(&info->tt, '>') != 0 && stbtt_FindGlyphIndex(&info->tt, '<') != 0;
  }
  // U+FFFD counts as missing even if the font has a glyph for it, because the decoder returns it
  // for malformed input.
  return cp != utf8_replacement && stbtt_FindGlyphIndex(&info->tt, int(cp)) != 0;
}

// The first character of the text without a glyph, or 0 when all have one.
// A decoding error reports U+FFFD.
uint32_t font_first_missing(const font_info_t* info, const char* text) {
  for (const char* p = text; *p != 0;) {
    const uint32_t cp = utf8_next(&p);
    // The overlong bytes C0 80 decode to 0, which would read as "nothing missing", so U+FFFD is
    // reported instead.
    if (!font_covers(info, cp)) return cp == 0 ? utf8_replacement : cp;
  }
  return 0;
}

}  // namespace

double glyph_advance(const font_info_t* info, uint32_t code_point, double scale, int* glyph_out) {
  if (code_point == text_greater_less) {
    const double wide = std::max(glyph_plain_advance(info, stbtt_FindGlyphIndex(&info->tt, '>'), scale),
                                 glyph_plain_advance(info, stbtt_FindGlyphIndex(&info->tt, '<'), scale));
    if (glyph_out) *glyph_out = 0;
    // With advances of 10 and 12 for the two signs the result is 12 * 0.62 = 7.44.
    return wide * 0.62;
  }
  const int glyph = stbtt_FindGlyphIndex(&info->tt, int(code_point));
  if (glyph_out) *glyph_out = glyph;
  return glyph_plain_advance(info, glyph, scale);
}

double text_advance_kerned(const font_info_t* info, double scale, const char* text) {
  double total = 0;
  int previous = 0;
  for (const char* p = text; *p != 0;) {
    int glyph = 0;
    total += glyph_advance(info, utf8_next(&p), scale, &glyph);
    // Glyph 0 on either side breaks the kerning chain, so the composed U+2277 is not kerned.
    if (previous != 0 && glyph != 0) total += stbtt_GetGlyphKernAdvance(&info->tt, previous, glyph) * scale;
    previous = glyph;
  }
  return total;
}

double font_text_advance(font_ref_t font, const char* text, double pixel_height) {
  font_info_t info;
  if (!font_validate_and_init(&info, font)) return -1;
  return text_advance_kerned(&info, pixel_height / info.units_per_em, text);
}

bool font_has_glyphs(font_ref_t font, const char* text) {
  font_info_t info;
  if (!font_validate_and_init(&info, font)) return false;
  for (const char* p = text; *p != 0;) {
    const uint32_t cp = utf8_next(&p);
    // U+2277 needs a glyph of its own here; ">" and "<" do not stand in for it.
    if (cp == utf8_replacement || stbtt_FindGlyphIndex(&info.tt, int(cp)) == 0) return false;
  }
  return true;
}

bool font_check_text_glyphs(const font_info_t* info, const char* text, char* message, size_t size) {
  const uint32_t missing = font_first_missing(info, text);
  if (missing == 0) return true;
  if (message != nullptr && size > 0) {
    std::snprintf(message, size, "font has no glyph for U+%04X (or the text is not UTF-8)", unsigned(missing));
  }
  return false;
}
