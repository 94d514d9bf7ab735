#include "native/win32/testsupport/gui_test_window.h"

#include <set>
#include <string>

void gui_test_register_class(const wchar_t* name, WNDPROC proc, HBRUSH background) {
  static std::set<std::wstring> registered;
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
