// Whether the font selected into a device context has glyphs for a text.
#pragma once
#include <windows.h>

inline constexpr int gdi_font_cover_max = 256;

// False for more than 256 characters (GDI is not asked), when the glyph
// lookup fails or any glyph is missing; a font that is not TrueType or
// OpenType also fails for characters above 255 and for glyph index 31.
bool gdi_font_covers_text(HDC dc, const wchar_t* text, int count);
