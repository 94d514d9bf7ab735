// The shared code row painter into a memory bitmap: the arrow, a filled and
// an outlined breakpoint circle in their theme colours.
#include <gtest/gtest.h>
#include <windows.h>

#include "native/win32/code_row_paint_win32.h"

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
  void paint(bool arrow, char glyph, bool dark, bool selected = false) {
    DRAWITEMSTRUCT d = {};
    d.hDC = dc;
    d.rcItem = {0, 0, 200, 16};
    d.itemState = selected ? ODS_SELECTED : 0;
    code_row_paint(&d, L"1#0000  000  nop", arrow, glyph, dark, nullptr);
  }
  COLORREF at(int x, int y) { return GetPixel(dc, x, y); }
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

}  // namespace
