/*
 * Looks up all glyph indices in one GDI call, then refuses the text at the first unusable one.
 */
#include "render/text/win32/gdi_font_cover.h"

bool gdi_font_covers_text(HDC dc, const wchar_t* text, int count) {
  if (count < 0 || count > gdi_font_cover_max) return false;
  if (count == 0) return true;
  WORD glyphs[gdi_font_cover_max];
  if (GetGlyphIndicesW(dc, text, count, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) return false;
  // GetFontData fails for fonts that are not TrueType or OpenType, which selects the stricter
  // checks below.
  const bool outline_font = GetFontData(dc, 0, 0, nullptr, 0) != GDI_ERROR;
  for (int i = 0; i < count; ++i) {
    if (glyphs[i] == 0 || glyphs[i] == 0xFFFF) return false;
    if (!outline_font && (text[i] > 255 || glyphs[i] == 31)) return false;
  }
  return true;
}
