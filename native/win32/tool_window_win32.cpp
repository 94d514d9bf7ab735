/*
 * Looks up the kind's row, widens its title to UTF-16 and creates the window, returning nullptr
 * before creation when either step fails.
 */
#include "native/win32/tool_window_win32.h"

#include "native/tool_window_kind.h"
#include "native/win32/win32_util.h"

HWND tool_window_create(HWND owner, int kind, const wchar_t* class_name, const char* title, int x, int y, int width,
                        int height, DWORD extra_style, void* creation_parameter) {
  const tool_window_kind_row_t* row = tool_window_kind(kind);
  if (!row) return nullptr;
  wchar_t wide[256];
  if (!win32_utf8_to_wide(tool_window_title(kind, title), wide, 256)) return nullptr;
  // Unless extra_style holds WS_VISIBLE the window starts hidden, and the caller has to show it.
  DWORD style = extra_style | WS_CAPTION | WS_SYSMENU | (row->resizable ? WS_THICKFRAME : 0);
  return CreateWindowExW(WS_EX_TOOLWINDOW, class_name, wide, style, x, y, width, height, owner, nullptr,
                         GetModuleHandleW(nullptr), creation_parameter);
}
