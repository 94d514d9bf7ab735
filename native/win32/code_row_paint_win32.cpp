/*
 * Draws a row with GDI in a fixed order: background, arrow, circle, text, then the focus frame.
 * The places of the parts follow from the average character width of the font the caller has
 * selected into the DC, so that font must be selected before the call. A row with fonts and a tab
 * is split into up to three columns, and the middle one goes through the font chooser.
 */
#include "native/win32/code_row_paint_win32.h"

#include <cwchar>

#include "debugger/code_row_geometry.h"
#include "render/text/win32/gdi_font_cover.h"

HFONT code_row_font_for(HDC dc, const code_row_fonts_t* fonts, const wchar_t* text, int count) {
  // At most four entries are tried, however large the count is; a missing set gives 0 and so no
  // font.
  const int n = !fonts ? 0 : fonts->count < 4 ? fonts->count : 4;
  if (n <= 0) return nullptr;
  for (int i = 0; i < n; i++) {
    if (!fonts->fonts[i]) continue;
    // The coverage check gets the DC, so the candidate is selected for it and the caller's font is
    // put back at once.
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

  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  code_row_geometry_t g = code_row_geometry(r.left, r.top, r.right, r.bottom, tm.tmAveCharWidth);
  int d = g.icon, top = g.icon_top;
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  if (arrow) {
    HBRUSH green = CreateSolidBrush(dark ? RGB(93, 188, 122) : RGB(27, 118, 66));
    HGDIOBJ old = SelectObject(dc, green);
    POINT tri[3] = {{g.icon_left, top}, {g.icon_left + d, top + d / 2}, {g.icon_left, top + d}};
    Polygon(dc, tri, 3);
    SelectObject(dc, old);
    DeleteObject(green);
  }
  if (glyph == '*' || glyph == '-') {
    COLORREF red = dark ? RGB(222, 106, 101) : RGB(166, 42, 49);
    HPEN pen = CreatePen(PS_SOLID, 1, red);
    HBRUSH fill = glyph == '*' ? CreateSolidBrush(red) : nullptr;
    SelectObject(dc, pen);
    HGDIOBJ old = SelectObject(dc, fill ? (HGDIOBJ)fill : GetStockObject(NULL_BRUSH));
    Ellipse(dc, g.circle_left, top, g.circle_left + d, top + d);
    SelectObject(dc, old);
    if (fill) DeleteObject(fill);
    // The pen has to leave the DC before it is deleted, because GDI does not delete a selected
    // pen.
    SelectObject(dc, GetStockObject(NULL_PEN));
    DeleteObject(pen);
  }
  SelectObject(dc, old_pen);

  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, dark ? RGB(235, 235, 235) : GetSysColor(COLOR_WINDOWTEXT));
  const UINT line = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  RECT t = r;
  t.left = g.text_left;
  // Tabs split the row just when fonts are given: "12\tLBL A\t3" puts 12 right-aligned in the
  // first column, LBL A in the middle and 3 right-aligned in the last.
  const wchar_t* tab = fonts ? wcschr(text, L'\t') : nullptr;
  if (!tab) {
    DrawTextW(dc, text, -1, &t, line);
  } else {
    RECT first = {g.number.left, r.top, g.number.right, r.bottom};
    DrawTextW(dc, text, (int)(tab - text), &first, line | DT_RIGHT);
    const wchar_t* middle = tab + 1;
    const wchar_t* second = wcschr(middle, L'\t');
    int count = second ? (int)(second - middle) : (int)wcslen(middle);
    RECT mid = {g.middle.left, r.top, g.middle.right, r.bottom};
    HFONT font = code_row_font_for(dc, fonts, middle, count);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    DrawTextW(dc, middle, count, &mid, line | DT_END_ELLIPSIS);
    if (old) SelectObject(dc, old);
    if (second) {
      RECT last = {g.last.left, r.top, g.last.right, r.bottom};
      DrawTextW(dc, second + 1, -1, &last, line | DT_RIGHT);
    }
  }
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}
