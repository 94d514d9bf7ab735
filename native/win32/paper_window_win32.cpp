/*
 * Shows the current calculator's paper in a single tool window whose handle, scroll state, cached
 * picture and click flag are file-level variables. A timer started in WM_CREATE polls the
 * calculator; when the scroll state is stale, the scroll bar is worked out again and the window
 * invalidated. Painting goes through an off-screen bitmap, trying the font renderer first and
 * falling back to separate dots. Scrolling changes the shared scroll state and repaints, a click
 * on the print leads to the tear-off question, and popup commands travel to the owner window as
 * WM_COMMAND.
 */
#include "native/win32/paper_window_win32.h"

#include <windowsx.h>

#include <vector>

#include "instance/calc.h"
#include "instance/paper_area.h"
#include "native/paper_window.h"
#include "native/settings.h"
#include "native/tool_window_kind.h"
#include "native/win32/paper_commands_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/tool_window_win32.h"
#include "native/win32/win32_util.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_render.h"
#include "peripherals/printer/printer_kind.h"
#include "native/win32/buffered_paint.h"

namespace {

enum { REFRESH_TIMER = 1, REFRESH_MS = 250, WINDOW_WIDTH = 380, WINDOW_HEIGHT = 600 };

HWND paper_window;
paper_scroll_t scroll;
// Set from a button press on the print until the release, so a release whose press began elsewhere
// is ignored.
bool click_captured;

// The rendered picture of the window and what it was made from.
struct paper_picture_t {
  std::vector<uint32_t> pixels;
  uint32_t ink = 0;
  const void* calc = nullptr;
  uint32_t change_count = 0;
  // A row count of -1 matches no real paper, so it marks the picture as not valid.
  int32_t rows = -1, position = 0, width = 0, height = 0;
};
paper_picture_t picture;

calc_t* current() { return main_window_state.calc; }
int32_t rows_of(const calc_t* calc) { return calc && calc->paper.rows ? paper_lines(&calc->paper) : 0; }

void update_scroll(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  calc_t* calc = current();
  paper_scroll_update(&scroll, calc, rows_of(calc), calc ? calc->paper.change_count : 0, client.right, client.bottom);
  const int32_t height = paper_window_height(scroll.rows, scroll.width);
  // The range's upper end is inclusive, hence height - 1. A strip of 1000 pixels in a window of
  // 600 gives 0 to 999 with a page of 600, so the thumb stops at 400. SIF_DISABLENOSCROLL greys
  // the bar instead of hiding it, so the client width, and with it the scale, stays the same.
  SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, height > 0 ? height - 1 : 0,
                     UINT(scroll.height), scroll.position, 0};
  SetScrollInfo(window, SB_VERT, &info, TRUE);
}

// False means nothing usable was drawn, because the font does not apply or a step failed; paint
// then draws the dots.
bool paint_font(HDC dc, calc_t* calc, int32_t width, int32_t height) {
  printer_view_t view = calc_printer_view(calc);
  if (!calc->paper.rows || !paper_window_uses_font(&view, settings_active.flags)) return false;
  const uint32_t ink = paper_window_ink(settings_active.flags);
  paper_picture_t& p = picture;
  // The picture is reused only while everything it was made from is unchanged. Ink is compared
  // too, so switching Blue Print Color renders it again.
  const bool same = p.ink == ink && p.calc == calc && p.change_count == calc->paper.change_count &&
                    p.rows == calc->paper.row_count && p.position == scroll.position && p.width == width &&
                    p.height == height;
  if (!same) {
    p.pixels.resize(size_t(width) * size_t(height));
    const double scale = double(width) / double(PAPER_COLUMNS);
    // The scroll position is in window pixels and is divided back into paper units: at twice
    // PAPER_COLUMNS wide the scale is 2, and position 300 becomes 150.
    const paper_view_t geometry{width, height, scale, scale, scroll.position / scale};
    // The old pixels are about to be overwritten, so the cache is marked invalid first; a failed
    // render then cannot pass for a match at the next paint.
    p.rows = -1;
    if (!paper_render(&view, printer_kind(&view), &geometry, p.pixels.data(), 0xFFFFFF, ink)) return false;
    // The right side is built as a temporary before the assignment, so the pixel buffer moves out
    // and back without a copy.
    p = {std::move(p.pixels), ink, calc, calc->paper.change_count, calc->paper.row_count, scroll.position, width, height};
  }
  BITMAPINFO bi = {};
  // The negative height makes the bitmap top-down, with the first pixel row at the top of the
  // window.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  return SetDIBitsToDevice(dc, 0, 0, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), p.pixels.data(), &bi,
                           DIB_RGB_COLORS) > 0;
}

void paint_dots(HDC dc, calc_t* calc) {
  // Only a brush created here is deleted at the end; the black one is a stock object. If creation
  // fails, the dots come out black.
  HBRUSH brush = (settings_active.flags & SETTINGS_BLUE_PRINT) ? CreateSolidBrush(RGB(0, 0, 128)) : nullptr;
  HBRUSH ink = brush ? brush : (HBRUSH)GetStockObject(BLACK_BRUSH);
  int32_t first, end;
  paper_window_lines(&scroll, rows_of(calc), &first, &end);
  for (int32_t i = first; i < end; i++) {
    const uint8_t* line = paper_row(&calc->paper, i);
    for (int32_t j = 0; j < PAPER_COLUMNS; j++)
      for (int32_t k = 0; k < 8; k++) {
        // Bit k of a column's byte is one dot: 0x05 draws k = 0 and k = 2.
        if (!(line[j] >> k & 1)) continue;
        const paper_dot_rect_t d = paper_window_dot(&scroll, i, j, k);
        RECT r = {d.left, d.top, d.right, d.bottom};
        FillRect(dc, &r, ink);
      }
  }
  if (brush) DeleteObject(brush);
}

void paint(HWND window) {
  PAINTSTRUCT ps;
  HDC window_dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  HDC dc = begin_buffered_paint(window_dc, client.right, client.bottom, &bitmap, &previous);
  if (dc) {
    FillRect(dc, &client, (HBRUSH)GetStockObject(WHITE_BRUSH));
    calc_t* calc = current();
    // An empty client area is left out because a width of 0 would give paint_font a scale of 0 to
    // divide by.
    if (calc && calc->paper.rows && client.right > 0 && client.bottom > 0 &&
        !paint_font(dc, calc, client.right, client.bottom))
      paint_dots(dc, calc);
    end_buffered_paint(window_dc, dc, client.right, client.bottom, bitmap, previous);
  }
  // Runs even when no buffer could be made; without it the region would stay invalid and WM_PAINT
  // would keep coming.
  EndPaint(window, &ps);
}

paper_scroll_action_t scroll_action(int code) {
  switch (code) {
    case SB_LINEUP: return PAPER_SCROLL_LINE_UP;
    case SB_LINEDOWN: return PAPER_SCROLL_LINE_DOWN;
    case SB_PAGEUP: return PAPER_SCROLL_PAGE_UP;
    case SB_PAGEDOWN: return PAPER_SCROLL_PAGE_DOWN;
    case SB_TOP: return PAPER_SCROLL_TOP;
    case SB_BOTTOM: return PAPER_SCROLL_BOTTOM;
    // Thumb movements arrive here and use the tracked position.
    default: return PAPER_SCROLL_TRACK;
  }
}

void scrolled(HWND window) {
  SetScrollPos(window, SB_VERT, scroll.position, TRUE);
  InvalidateRect(window, nullptr, FALSE);
}

void vertical_scroll(HWND window, int code) {
  // This code follows the end of a scroll. Passed on, it would count as tracking and move the
  // paper to the thumb position.
  if (code == SB_ENDSCROLL) return;
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  // The message itself carries just 16 bits of thumb position; nTrackPos has 32, which a long
  // strip needs.
  info.fMask = SIF_TRACKPOS;
  GetScrollInfo(window, SB_VERT, &info);
  paper_scroll_apply(&scroll, scroll.rows, scroll_action(code), info.nTrackPos);
  scrolled(window);
}

void popup_menu(HWND window, int sx, int sy) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  // A null text ends the list, so a separator has id 0 and still needs a text that is not null.
  for (const paper_popup_item_t* item = paper_popup_items(); item->text; item++) {
    wchar_t text[64];
    if (item->id == 0)
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else if (win32_utf8_to_wide(item->text, text, 64))
      AppendMenuW(menu, MF_STRING, UINT_PTR(item->id), text);
  }
  POINT at = {sx, sy};
  // Both coordinates are -1 when the menu was opened from the keyboard; it then appears at the
  // client area's top left corner.
  if (sx == -1 && sy == -1) {
    at = {0, 0};
    ClientToScreen(window, &at);
  }
  // TPM_RETURNCMD returns the chosen id instead of posting it, and 0 when the menu is dismissed.
  const int id = TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, window, nullptr);
  DestroyMenu(menu);
  HWND owner = GetWindow(window, GW_OWNER);
  if (id && owner) SendMessageW(owner, WM_COMMAND, WPARAM(id), 0);
}

}  // namespace

LRESULT CALLBACK paper_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      // The scroll state outlives the window, so a reopened window must start from a fresh one.
      scroll = paper_scroll_t{};
      update_scroll(window);
      SetTimer(window, REFRESH_TIMER, REFRESH_MS, nullptr);
      return 0;
    case WM_DESTROY:
      KillTimer(window, REFRESH_TIMER);
      if (paper_window == window) paper_window = nullptr;
      return 0;
    case WM_SIZE:
      // A minimized window has no useful client size, so the scroll state is kept as it was.
      if (wparam != SIZE_MINIMIZED) {
        update_scroll(window);
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_TIMER: {
      calc_t* calc = current();
      if (paper_scroll_stale(&scroll, calc, calc ? calc->paper.change_count : 0)) {
        update_scroll(window);
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erase is done: paint fills the whole client area itself, and erasing first
      // would flicker.
      return 1;
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_VSCROLL:
      vertical_scroll(window, LOWORD(wparam));
      return 0;
    case WM_MOUSEWHEEL:
      paper_scroll_wheel(&scroll, scroll.rows, GET_WHEEL_DELTA_WPARAM(wparam));
      scrolled(window);
      return 0;
    case WM_LBUTTONDOWN:
      if (paper_window_on_print(&scroll, scroll.rows, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam))) {
        click_captured = true;
        SetCapture(window);
      }
      return 0;
    case WM_LBUTTONUP:
      if (click_captured) {
        // The flag and the capture are given up before the question opens, so the message box gets
        // the mouse. Releasing off the print cancels the click.
        click_captured = false;
        ReleaseCapture();
        if (paper_window_on_print(&scroll, scroll.rows, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)))
          paper_confirm_tear_off(window);
      }
      return 0;
    case WM_CONTEXTMENU:
      popup_menu(window, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void paper_window_show(HWND owner) {
  if (!paper_window)
    paper_window = tool_window_create(owner, TOOL_PRINTER_PAPER, L"VantrelPaper", nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                                      WINDOW_WIDTH, WINDOW_HEIGHT, WS_VSCROLL, nullptr);
  if (paper_window) ShowWindow(paper_window, SW_SHOW);
}

HWND paper_window_handle() { return paper_window; }
