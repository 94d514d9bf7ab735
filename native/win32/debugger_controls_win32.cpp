/*
 * Gives the debugger windows one set of execution buttons and one table that ties a command id, a
 * key and a label together. The buttons and the key lookup both walk that table, so a new entry
 * reaches both. Controls start at a token size; their window has to place them afterwards.
 */
#include "native/win32/debugger_controls_win32.h"

#include <cstdio>

#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"

int debugger_function_key_command(const MSG* message) {
  // Bit 29 of lParam is set while Alt is down: Alt+F5 gives 0 here, while a system key-down
  // without Alt is looked up like a plain one.
  bool down = message->message == WM_KEYDOWN || (message->message == WM_SYSKEYDOWN && !(message->lParam & (1 << 29)));
  if (!down) return 0;
  for (const debugger_function_key_t& k : debugger_function_keys)
    if (k.key == message->wParam) return k.id;
  return 0;
}

HWND debugger_make_control(HWND parent, const wchar_t* cls, const char* text, DWORD style, int id, DWORD ex) {
  wchar_t wide[128];
  win32_utf8_to_wide(text, wide, 128);
  HWND h = CreateWindowExW(ex, cls, wide, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent, (HMENU)(INT_PTR)id,
                           shell.instance, nullptr);
  SendMessageW(h, WM_SETFONT, (WPARAM)shell.ui_font, FALSE);
  return h;
}

void debugger_make_function_buttons(HWND parent) {
  for (const debugger_function_key_t& k : debugger_function_keys) {
    char text[48];
    snprintf(text, sizeof text, "%s  F%d", k.label, (int)(k.key - VK_F1 + 1));
    debugger_make_control(parent, L"BUTTON", text, BS_PUSHBUTTON | WS_TABSTOP, k.id);
  }
}

void debugger_copy_owner_icons(HWND owner, HWND window) {
  HICON big = (HICON)SendMessageW(owner, WM_GETICON, ICON_BIG, 0);
  HICON small = (HICON)SendMessageW(owner, WM_GETICON, ICON_SMALL, 0);
  if (big) SendMessageW(window, WM_SETICON, ICON_BIG, (LPARAM)big);
  if (small) SendMessageW(window, WM_SETICON, ICON_SMALL, (LPARAM)small);
}

std::wstring debugger_list_row_text(HWND list, UINT row) {
  LRESULT n = SendMessageW(list, LB_GETTEXTLEN, row, 0);
  if (n < 0) return L"";
  // LB_GETTEXT also writes a terminator, so the buffer gets one extra place, which is cut off
  // again afterwards.
  std::wstring text((size_t)n + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, row, (LPARAM)text.data());
  text.resize((size_t)n);
  return text;
}
