/*
 * Measures and draws UTF-8 text through a Win32 device context. The text is first converted to
 * UTF-16 in a stack buffer; measuring then selects a temporary font and puts the former one back.
 * The label drawer hands label_measure_gdi to the layout code and draws the lines it gets back in
 * a font of the size found there.
 */
#include "peripherals/cards/win32/card_text_gdi.h"

#include "peripherals/cards/card_text_fit.h"

namespace {

enum { WIDE_MAX = 512 };

// UTF-8 to UTF-16; -1 on invalid UTF-8 or a text too long.
int widen(const char* text, wchar_t* out) {
  if (!text[0]) return 0;
  // The length -1 makes the count include the terminating NUL, hence n - 1: "AB" gives 3 and
  // returns 2.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, WIDE_MAX);
  return n > 0 ? n - 1 : -1;
}

// Selects a font of the height into the device context for the scope.
struct font_scope_t {
  HDC dc;
  HFONT font;
  HGDIOBJ old;
  font_scope_t(HDC d, int32_t height) : dc(d), font(card_font_create(height)), old(nullptr) {
    if (font) old = SelectObject(dc, font);
  }
  ~font_scope_t() {
    if (!font) return;
    // A font must not be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(font);
  }
};

}  // namespace

HFONT card_font_create(int32_t height) {
  // The negative height asks GDI for the character height without internal leading, so tmHeight
  // can exceed it.
  return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
}

bool card_font_measure_gdi(void* user, int32_t height, const char* text, int32_t* line_height, int32_t* width) {
  HDC dc = static_cast<HDC>(user);
  wchar_t wide[WIDE_MAX];
  const int n = widen(text, wide);
  if (n < 0) return false;
  font_scope_t font(dc, height);
  if (!font.font) return false;
  TEXTMETRICW tm;
  SIZE size = {0, 0};
  if (!GetTextMetricsW(dc, &tm) || (n > 0 && !GetTextExtentPoint32W(dc, wide, n, &size))) return false;
  *line_height = tm.tmHeight;
  *width = size.cx;
  return true;
}

bool label_measure_gdi(void* user, const char* text, double size, text_metrics_t* out) {
  HDC dc = static_cast<HDC>(user);
  wchar_t wide[WIDE_MAX];
  const int n = widen(text, wide);
  if (n < 0) return false;
  font_scope_t font(dc, int32_t(size));
  if (!font.font) return false;
  TEXTMETRICW tm;
  SIZE extent = {0, 0};
  if (!GetTextMetricsW(dc, &tm) || (n > 0 && !GetTextExtentPoint32W(dc, wide, n, &extent))) return false;
  ABC first = {0, 0, 0}, last = {0, 0, 0};
  if (n > 0) {
    GetCharABCWidthsW(dc, wide[0], wide[0], &first);
    GetCharABCWidthsW(dc, wide[n - 1], wide[n - 1], &last);
  }
  out->advance = extent.cx;
  // A negative A or C width is ink beyond the advance box: abcA of -2 gives ink_left 2. If the
  // width call fails, the zeros set above mean no overhang.
  out->ink_left = first.abcA < 0 ? -first.abcA : 0;
  out->ink_right = last.abcC < 0 ? -last.abcC : 0;
  out->ascent = tm.tmAscent;
  out->descent = tm.tmDescent;
  out->line_height = tm.tmHeight;
  return true;
}

void card_text_draw_gdi(HDC dc, const char* text, RECT* rect, UINT format) {
  wchar_t wide[WIDE_MAX];
  const int n = widen(text, wide);
  if (n > 0) DrawTextW(dc, wide, n, rect, format);
}

void card_label_draw_gdi(HDC dc, const RECT& box, int32_t max_size, const char* label) {
  const int32_t b[4] = {box.left, box.top, box.right - box.left, box.bottom - box.top};
  text_fit_t fit;
  if (!card_label_layout(b, max_size, label, label_measure_gdi, dc, &fit)) return;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
  SetBkMode(dc, TRANSPARENT);
  font_scope_t font(dc, fit.size);
  for (int32_t i = 0; i < fit.line_count && font.font; i++) {
    const text_line_t& line = fit.lines[i];
    SetTextColor(dc, line.shifted ? RGB(208, 191, 27) : RGB(255, 255, 255));
    // The cast truncates, so the added 0.5 rounds the bottom edge: 24.6 becomes 25.
    RECT r = {LONG(line.box_x), LONG(line.line_top), LONG(line.box_x + line.box_width),
              LONG(line.line_top + line.line_height + 0.5)};
    card_text_draw_gdi(dc, line.text, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  }
  // This also takes the font out of dc; the scope's destructor runs afterwards and deletes it.
  RestoreDC(dc, saved);
}
