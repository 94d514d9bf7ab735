// Tool windows made from their kinds, on the real window manager.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "native/win32/tool_window_win32.h"

namespace {

// Registers the class on the first call and just hands back the name afterwards. A failed
// registration leaves the flag false, so the next call tries again.
const wchar_t* tool_test_class() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VantrelToolTest";
    registered = RegisterClassW(&wc) != 0;
  }
  return L"VantrelToolTest";
}

// Runs one table of kinds through tool_window_create and reads each result back from the window
// manager, so the styles checked are those the window really got.
TEST(ToolWindow, FrameTitleAndOwnerFromTheKind) {
  HWND owner = CreateWindowExW(0, tool_test_class(), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  // The console test run has no display; the GUI run (gui_tool_windows)
  // has one and must make the windows.
  if (!owner && !getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_NE(owner, nullptr);
  // A null title asks for the kind's own caption: kind 3 with null must show "Disassembly
  // Listing", while kind 1 must show the text passed in.
  struct row_t {
    int kind;
    const char* title;
    const wchar_t* shown;
    bool sizing;
  } rows[] = {
      {3, nullptr, L"Disassembly Listing", true},
      {1, "Step Multiple Instructions", L"Step Multiple Instructions", false},
      {2, nullptr, L"Breakpoints", false},
  };
  for (const row_t& r : rows) {
    HWND w = tool_window_create(owner, r.kind, tool_test_class(), r.title, 160, 160, 480, 300, WS_VSCROLL, nullptr);
    ASSERT_NE(w, nullptr) << r.kind;
    LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    EXPECT_EQ((style & WS_THICKFRAME) != 0, r.sizing) << r.kind;
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_VSCROLL), (LONG_PTR)(WS_CAPTION | WS_SYSMENU | WS_VSCROLL));
    EXPECT_NE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(GetWindow(w, GW_OWNER), owner);
    EXPECT_EQ(style & WS_CHILD, 0);  // owned, not a child
    EXPECT_EQ(GetMenu(w), nullptr);
    wchar_t text[64];
    GetWindowTextW(w, text, 64);
    EXPECT_STREQ(text, r.shown);
    DestroyWindow(w);
  }
  // A kind with no window behind it, here 22, must give null.
  EXPECT_EQ(tool_window_create(owner, 22, tool_test_class(), nullptr, 0, 0, 10, 10, 0, nullptr), nullptr);
  // The owner goes last, because destroying it would also destroy the windows it owns.
  DestroyWindow(owner);
}

}  // namespace
