/*
 * Creates a child control and sends it a font: the one last stored by the setter, or the stock GUI
 * font while none is stored.
 */
#include "native/win32/child_window.h"

#include <cstdint>

static HFONT child_font;

void child_window_set_font(HFONT font) { child_font = font; }

HWND new_child_window(HWND parent, const char* window_class, const char* text, DWORD style, int x, int y, int w,
                      int h, int id) {
  HWND window = CreateWindowExA(0, window_class, text ? text : "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                (HMENU)(intptr_t)id, GetModuleHandleA(nullptr), nullptr);
  if (!window) return nullptr;
  HFONT font = child_font ? child_font : (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  // The control only borrows the font.
  SendMessageA(window, WM_SETFONT, (WPARAM)font, TRUE);
  return window;
}
