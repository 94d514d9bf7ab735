#include "native/win32/code_row_paint_win32.h"

#include <cwchar>

#include "render/text/win32/gdi_font_cover.h"

HFONT code_row_font_for(HDC dc, const code_row_fonts_t* fonts, const wchar_t* text, int count) {
  if (!fonts || fonts->count <= 0) return nullptr;
  for (int i = 0; i < fonts->count; i++) {
    HGDIOBJ old = SelectObject(dc, fonts->fonts[i]);
    bool covers = gdi_font_covers_text(dc, text, count);
    SelectObject(dc, old);
    if (covers) return fonts->fonts[i];
  }
  return fonts->fonts[0];
}

void code_row_paint(const DRAWITEMSTRUCT* item, const wchar_t* text, bool arrow, char glyph, bool dark,
                    const code_row_fonts_t* fonts) {
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  bool selected = item->itemState & ODS_SELECTED;
  COLORREF back = selected ? (dark ? RGB(52, 70, 85) : RGB(211, 229, 245))
                           : (dark ? RGB(28, 28, 28) : GetSysColor(COLOR_WINDOW));
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &r, brush);
  DeleteObject(brush);

  int height = r.bottom - r.top;
  int d = height < 10 ? 6 : (height - 4 <= 16 ? height - 4 : 12);
  int left = r.left + 3;
  int top = r.top + (height - d) / 2;
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  if (arrow) {
    HBRUSH green = CreateSolidBrush(dark ? RGB(93, 188, 122) : RGB(27, 118, 66));
    HGDIOBJ old = SelectObject(dc, green);
    POINT tri[3] = {{left, top}, {left + d, top + d / 2}, {left, top + d}};
    Polygon(dc, tri, 3);
    SelectObject(dc, old);
    DeleteObject(green);
  }
  int circle = left + d + 5;
  if (glyph == '*' || glyph == '-') {
    COLORREF red = dark ? RGB(222, 106, 101) : RGB(166, 42, 49);
    HPEN pen = CreatePen(PS_SOLID, 1, red);
    HBRUSH fill = glyph == '*' ? CreateSolidBrush(red) : nullptr;
    SelectObject(dc, pen);
    HGDIOBJ old = SelectObject(dc, fill ? (HGDIOBJ)fill : GetStockObject(NULL_BRUSH));
    Ellipse(dc, circle, top, circle + d, top + d);
    SelectObject(dc, old);
    if (fill) DeleteObject(fill);
    SelectObject(dc, GetStockObject(NULL_PEN));
    DeleteObject(pen);
  }
  SelectObject(dc, old_pen);

  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, dark ? RGB(235, 235, 235) : GetSysColor(COLOR_WINDOWTEXT));
  RECT t = r;
  t.left = circle + d + 6;
  const wchar_t* tab = fonts ? wcschr(text, L'\t') : nullptr;
  if (!tab) {
    DrawTextW(dc, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  } else {
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    int avg = tm.tmAveCharWidth;
    RECT first = t;
    first.right = t.left + 4 * avg;
    DrawTextW(dc, text, (int)(tab - text), &first, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    const wchar_t* middle = tab + 1;
    const wchar_t* second = wcschr(middle, L'\t');
    RECT mid = t;
    mid.left = first.right + 10;
    int remaining = r.right - mid.left;
    int reserve = remaining / 2 < 14 * avg ? remaining / 2 : 14 * avg;
    mid.right = r.right - 12 - reserve;
    int length = second ? (int)(second - middle) : (int)wcslen(middle);
    HFONT font = code_row_font_for(dc, fonts, middle, length);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    DrawTextW(dc, middle, length, &mid,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (old) SelectObject(dc, old);
    if (second) {
      RECT last = t;
      last.left = mid.right + 8;
      last.right = r.right - 4;
      DrawTextW(dc, second + 1, -1, &last, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
  }
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}
