/*
 * Gives GUI tests class registration, a message pump and a synthetic click that ends by running
 * that pump.
 */
#include "native/win32/testsupport/gui_test_window.h"

#include <set>
#include <string>

void gui_test_register_class(const wchar_t* name, WNDPROC proc, HBRUSH background) {
  static std::set<std::wstring> registered;
  // The first registration of a name wins: a later call with another procedure or brush is
  // ignored.
  if (!registered.insert(name).second) return;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

void gui_test_pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

void gui_test_click(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  // Sent, not posted, so the control has handled both before the pump runs.
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(control, WM_LBUTTONUP, 0, at);
  gui_test_pump();
}
