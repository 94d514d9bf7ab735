/*
 * Shows read-only text in a tool window filled by one edit control. The caller owns the variable
 * that holds the window's handle, and the window remembers that variable's address to clear it
 * when destroyed. The variable must therefore outlive the window. Showing comes before setting
 * text, since the edit is made there.
 */
#include "native/win32/listing_window_win32.h"

#include <string>

#include "native/win32/shell_win32.h"
#include "native/win32/tool_window_win32.h"

namespace {

enum { LISTING_KIND = 3, LISTING_EDIT = 1 };

}  // namespace

HWND listing_window_show(HWND owner, HWND* handle, const wchar_t* title, int x, int y, int width, int height,
                         DWORD extra_style) {
  if (!handle) return nullptr;
  // An open window is only retitled and shown; the position, size and extra style count at
  // creation alone.
  if (*handle && IsWindow(*handle)) {
    SetWindowTextW(*handle, title);
    ShowWindow(*handle, SW_SHOW);
    return *handle;
  }
  HWND window = tool_window_create(owner, LISTING_KIND, L"VantrelListing", nullptr, x, y, width, height, 0, nullptr);
  if (!window) return nullptr;
  SetWindowTextW(window, title);
  SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)handle);
  RECT client;
  GetClientRect(window, &client);
  HWND edit = CreateWindowExW(0, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL |
                                  extra_style,
                              0, 0, client.right, client.bottom, window, (HMENU)(INT_PTR)LISTING_EDIT,
                              GetModuleHandleW(nullptr), nullptr);
  if (shell.fixed_font) SendMessageW(edit, WM_SETFONT, (WPARAM)shell.fixed_font, TRUE);
  *handle = window;
  ShowWindow(window, SW_SHOW);
  return window;
}

bool listing_window_set_text(HWND window, const char* text) {
  std::string crlf;
  for (const char* p = text; *p; p++) {
    // An edit control breaks lines at CR LF, so a lone LF gets a CR: "a\nb" becomes "a\r\nb",
    // while an existing CR LF is kept.
    if (*p == '\n' && (p == text || p[-1] != '\r')) crlf += '\r';
    crlf += *p;
  }
  // The first call only measures, closing zero included, so even empty text gives 1. Invalid UTF-8
  // gives 0, and the old text stays.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, crlf.c_str(), -1, nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide((size_t)n, L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, crlf.c_str(), -1, wide.data(), n);
  return SetDlgItemTextW(window, LISTING_EDIT, wide.c_str()) != 0;
}

LRESULT CALLBACK listing_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY: {
      HWND* handle = (HWND*)GetWindowLongPtrW(window, GWLP_USERDATA);
      // Clears the caller's variable only if it still names this window.
      if (handle && *handle == window) *handle = nullptr;
      return 0;
    }
    case WM_SIZE:
      MoveWindow(GetDlgItem(window, LISTING_EDIT), 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
      return 0;
    case WM_SETFOCUS:
      SetFocus(GetDlgItem(window, LISTING_EDIT));
      return 0;
    // A read-only edit asks for its colours with this message, and would otherwise get the grey of
    // a dialog.
    case WM_CTLCOLORSTATIC:
      SetBkColor((HDC)wparam, GetSysColor(COLOR_WINDOW));
      SetTextColor((HDC)wparam, GetSysColor(COLOR_WINDOWTEXT));
      return (LRESULT)GetSysColorBrush(COLOR_WINDOW);
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}
