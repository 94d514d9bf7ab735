// Advances, kerning and glyph coverage of UTF-8 text in a validated font.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/text/font_engine.h"
#include "render/text/utf8.h"

inline constexpr uint32_t text_greater_less = 0x2277;  // drawn from ">" and "<"

// Advance width of one code point times scale; the glyph index through
// glyph_out. U+2277 advances 0.62 x the wider of ">" and "<" and reports
// glyph 0 (the text painters compose it).
double glyph_advance(const font_info_t* info, uint32_t code_point, double scale, int* glyph_out);

// Sum of the advances of the text, with the kerning between two consecutive
// characters whose glyphs both exist.
double text_advance_kerned(const font_info_t* info, double scale, const char* text);

// Validates and initialises the font, then measures the text at a pixel
// height (scale = height / units per em); -1 when the font is not usable.
double font_text_advance(font_ref_t font, const char* text, double pixel_height);

// The font validates and has a glyph for every character of the text; a
// decoding error counts as missing.
bool font_has_glyphs(font_ref_t font, const char* text);

// The same on an initialised font, with "font has no glyph for U+%04X (or
// the text is not UTF-8)" in the message buffer on failure. U+2277 passes
// when the font has both ">" and "<".
bool font_check_text_glyphs(const font_info_t* info, const char* text, char* message, size_t size);

// Walks the code points of a UTF-8 text as the text painters place them:
// each(code point, glyph (0 when the font has none), pen x after the kerning
// with the glyph before, advance x sx); the pen then moves by the advance. A
// glyph 0 is neither kerned nor kerned against.
template <typename Each>
void text_walk(const font_info_t* font, double sx, const char* text, double x, Each&& each) {
  int previous = 0;
  for (const char* p = text; *p != 0;) {
    const uint32_t cp = utf8_next(&p);
    const int glyph = stbtt_FindGlyphIndex(&font->tt, int(cp));
    if (previous != 0 && glyph != 0) x += stbtt_GetGlyphKernAdvance(&font->tt, previous, glyph) * sx;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&font->tt, glyph, &advance, &bearing);
    each(cp, glyph, x, advance * sx);
    x += advance * sx;
    previous = glyph;
  }
}
