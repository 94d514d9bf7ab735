// The shared code row painter into a memory bitmap: the arrow, a filled and
// an outlined breakpoint circle in their theme colours, and the font of the
// middle column when the first lacks a glyph.
#include <gtest/gtest.h>
#include <windows.h>

#include "debugger/code_row_geometry.h"
#include "native/win32/code_row_paint_win32.h"
#include "render/text/win32/gdi_font_cover.h"

namespace {

struct row_bitmap_t {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  row_bitmap_t() {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 200;
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~row_bitmap_t() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void paint(bool arrow, char glyph, bool dark, bool selected = false, const wchar_t* text = L"1#0000  000  nop",
             const code_row_fonts_t* fonts = nullptr) {
    DRAWITEMSTRUCT d = {};
    d.hDC = dc;
    d.rcItem = {0, 0, 200, 16};
    d.itemState = selected ? ODS_SELECTED : 0;
    code_row_paint(&d, text, arrow, glyph, dark, fonts);
  }
  COLORREF at(int x, int y) { return GetPixel(dc, x, y); }
  // Whether any pixel of the columns [from, to) differs from the background.
  bool inked(int from, int to) {
    for (int x = from; x < to; x++)
      for (int y = 0; y < 16; y++)
        if (at(x, y) != GetSysColor(COLOR_WINDOW)) return true;
    return false;
  }
};

TEST(CodeRowPaint, ArrowAndCirclesInTheirColours) {
  row_bitmap_t b;
  // Row 16 high: icons 12 wide from x = 3, the circle from 3 + 12 + 5.
  b.paint(true, '*', false);
  EXPECT_EQ(b.at(5, 8), RGB(27, 118, 66));
  EXPECT_EQ(b.at(26, 8), RGB(166, 42, 49));
  b.paint(false, '-', false);
  EXPECT_EQ(b.at(5, 8), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(b.at(26, 8), GetSysColor(COLOR_WINDOW));  // outlined only
  EXPECT_EQ(b.at(20, 8), RGB(166, 42, 49));           // its left edge
  b.paint(true, '*', true);
  EXPECT_EQ(b.at(5, 8), RGB(93, 188, 122));
  EXPECT_EQ(b.at(26, 8), RGB(222, 106, 101));
  EXPECT_EQ(b.at(199, 1), RGB(28, 28, 28));
  b.paint(false, ' ', true, true);
  EXPECT_EQ(b.at(199, 1), RGB(52, 70, 85));
  b.paint(false, ' ', false, true);
  EXPECT_EQ(b.at(199, 1), RGB(211, 229, 245));
}

// A program step with a font set: the step number right-aligned in its
// column, the step text after a gap, the bytes right-aligned at the end.
TEST(CodeRowPaint, ProgramStepInThreeColumns) {
  row_bitmap_t b;
  SelectObject(b.dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm;
  GetTextMetricsW(b.dc, &tm);
  code_row_geometry_t g = code_row_geometry(0, 0, 200, 16, tm.tmAveCharWidth);
  code_row_fonts_t fonts = {{(HFONT)GetStockObject(DEFAULT_GUI_FONT)}, 1};
  b.paint(false, ' ', false, false, L"7\tX\t1", &fonts);
  EXPECT_TRUE(b.inked(g.number.right - tm.tmMaxCharWidth, g.number.right));  // right-aligned number
  EXPECT_FALSE(b.inked(g.text_left, g.number.right - tm.tmMaxCharWidth - 1));
  EXPECT_FALSE(b.inked(g.number.right, g.middle.left));
  EXPECT_TRUE(b.inked(g.middle.left, g.middle.left + tm.tmMaxCharWidth));
  EXPECT_FALSE(b.inked(g.middle.left + tm.tmMaxCharWidth + 1, g.last.right - tm.tmMaxCharWidth));
  EXPECT_TRUE(b.inked(g.last.right - tm.tmMaxCharWidth, g.last.right));
  EXPECT_FALSE(b.inked(g.last.right, 200));
  // Without a font set the tabs are no columns: the text starts at once.
  b.paint(false, ' ', false, false, L"7\tX\t1", nullptr);
  EXPECT_TRUE(b.inked(g.text_left, g.text_left + tm.tmMaxCharWidth));
}

// The middle column's font: the first of the set that has every glyph, else
// the first.
bool covers(HDC dc, HFONT font, const wchar_t* text) {
  HGDIOBJ old = SelectObject(dc, font);
  bool has = gdi_font_covers_text(dc, text, lstrlenW(text));
  SelectObject(dc, old);
  return has;
}

TEST(CodeRowPaint, MiddleColumnFontIsTheFirstThatCoversTheText) {
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW lf = {};
  lf.lfHeight = -13;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lstrcpyW(lf.lfFaceName, L"Tahoma");
  HFONT first = CreateFontIndirectW(&lf);
  lstrcpyW(lf.lfFaceName, L"Courier New");
  HFONT second = CreateFontIndirectW(&lf);
  ASSERT_TRUE(first && second);
  const code_row_fonts_t set = {{first, second}, 2};
  ASSERT_TRUE(covers(dc, first, L"25 24"));
  EXPECT_EQ(code_row_font_for(dc, &set, L"25 24", 5), first);
  const code_row_fonts_t none = {{}, 0};
  EXPECT_EQ(code_row_font_for(dc, &none, L"x", 1), nullptr);
  // A character that the second has and the first lacks takes the second;
  // one that neither has keeps the first.
  for (const wchar_t* c : {L"\u25B6", L"\u2192", L"\u221A", L"\u03A3", L"\uE000"}) {
    bool in_first = covers(dc, first, c), in_second = covers(dc, second, c);
    if (in_first) continue;
    EXPECT_EQ(code_row_font_for(dc, &set, c, 1), in_second ? second : first) << (int)c[0];
  }
  DeleteObject(first);
  DeleteObject(second);
  DeleteDC(dc);
}

}  // namespace
