// The Internal Debugger, Breakpoints and Step N windows on the window
// manager, over a Nut test machine: one instruction stepped with the Into
// button moves the program counter, a breakpoint typed into the Breakpoints
// window stops a run started with F5 (Alt+F5 starts nothing), Step N steps
// its count, and closing the debugger frees the debugger record.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "core/debug/sim_recorder.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "debugger/code_rows.h"
#include "instance/calc.h"
#include "instance/calc_debug_target.h"
#include "instance/testsupport/calc_scene.h"
#include "native/main_window_state.h"
#include "native/win32/debugger_windows_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/testsupport/gui_test_window.h"

namespace {

const wchar_t* owner_class() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  gui_test_register_class(L"VantrelDebuggerTestOwner", DefWindowProcW);
  gui_test_register_class(L"VantrelDebugger", debugger_wndproc);
  gui_test_register_class(L"VantrelDragPreview", drag_preview_wndproc);
  gui_test_register_class(L"VantrelBreakpoints", breakpoints_wndproc, (HBRUSH)(COLOR_BTNFACE + 1));
  gui_test_register_class(L"VantrelStepN", step_n_wndproc, (HBRUSH)(COLOR_BTNFACE + 1));
  return L"VantrelDebuggerTestOwner";
}

// Dispatches waiting messages through the debugger's key hook, as the main
// message loop does.
void pump() {
  for (int i = 0; i < 5; i++) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (debugger_translate_key(&m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(5);
  }
}

void click(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(control, WM_LBUTTONUP, 0, at);
  pump();
}

void type(HWND field, const char* text) {
  SetFocus(field);
  SendMessageW(field, EM_SETSEL, 0, -1);
  SendMessageW(field, WM_CHAR, VK_BACK, 0);
  for (const char* p = text; *p; p++) SendMessageW(field, WM_CHAR, (WPARAM)(unsigned char)*p, 0);
  pump();
}

std::string text_of(HWND control) {
  char text[512] = "";
  GetWindowTextA(control, text, sizeof text);
  return text;
}

uint32_t pc_of(calc_t* calc) {
  debug_target_t t = calc_debug_target(calc);
  uint32_t pc = 0;
  code_view_pc(&t, &pc);
  return pc;
}

TEST(DebuggerWindowsGui, StepBreakpointRunAndStepN) {
  HWND owner = CreateWindowExW(0, owner_class(), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!owner && !getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_NE(owner, nullptr);
  shell.instance = GetModuleHandleW(nullptr);
  calc_scene scene("global model \"41cx\" end\n", 100, 100, 0xFF406080);
  ASSERT_TRUE(scene.ok()) << scene.error();
  calc_t* calc = scene.calc();
  calc->sim = nut_test_sim(PLATFORM_COCONUT);
  ASSERT_TRUE(nut_test_load(calc->sim, "start: nop\n nop\n nop\n nop\n nop\n nop\n goto start\n"));
  main_window_state.calc = calc;

  ASSERT_TRUE(debugger_window_command(owner, CMD_INTERNAL_DEBUGGER));
  HWND window = debugger_handle();
  ASSERT_NE(window, nullptr);
  pump();
  EXPECT_EQ(text_of(window), "HP-41CX Internal Debugger");
  EXPECT_TRUE(main_window_state.paused);
  HWND code = debugger_item(514);
  ASSERT_GT(SendMessageW(code, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(text_of(debugger_item(502)), "Into  F7");

  // Into: one instruction.
  EXPECT_EQ(pc_of(calc), 0u);
  click(debugger_item(502));
  EXPECT_EQ(pc_of(calc), 1u);
  EXPECT_NE(text_of(debugger_item(513)).find("PC 1#0001"), std::string::npos) << text_of(debugger_item(513));

  // A breakpoint at 0004 from the Breakpoints window.
  ASSERT_TRUE(debugger_window_command(owner, 121));
  HWND breakpoints = breakpoints_handle();
  ASSERT_NE(breakpoints, nullptr);
  type(GetDlgItem(breakpoints, 1), "0004");
  click(GetDlgItem(breakpoints, 2));
  EXPECT_EQ(text_of(GetDlgItem(breakpoints, 4)), "Breakpoint list updated.");
  EXPECT_EQ(SendMessageW(GetDlgItem(breakpoints, 5), LB_GETCOUNT, 0, 0), 1);
  type(GetDlgItem(breakpoints, 1), "zz#1");
  click(GetDlgItem(breakpoints, 2));
  EXPECT_EQ(text_of(GetDlgItem(breakpoints, 4)), "Invalid address/name, or breakpoint list is full.");

  // Alt+F5 in the code list starts nothing; F5 runs to the breakpoint.
  PostMessageW(code, WM_SYSKEYDOWN, VK_F5, 1 | (1 << 29));
  pump();
  EXPECT_FALSE(sim_running(calc->sim));
  PostMessageW(code, WM_KEYDOWN, VK_F5, 1);
  pump();
  EXPECT_TRUE(sim_running(calc->sim));
  sim_advance(calc->sim, 100);
  EXPECT_FALSE(sim_running(calc->sim));
  EXPECT_EQ(pc_of(calc), 4u);

  // Step N: two instructions.
  ASSERT_TRUE(debugger_window_command(owner, 186));
  HWND step = step_n_handle();
  ASSERT_NE(step, nullptr);
  type(GetDlgItem(step, 1), "2");
  click(GetDlgItem(step, 2));
  EXPECT_EQ(text_of(GetDlgItem(step, 3)), "Stepped 2 instruction(s); paused");
  EXPECT_EQ(pc_of(calc), 6u);

  // Dragging the vertical splitter far left goes through the preview and
  // stops at 352.
  RECT client;
  GetClientRect(window, &client);
  RECT list;
  GetWindowRect(code, &list);
  MapWindowPoints(nullptr, window, (POINT*)&list, 2);
  int split = list.right + 16 - 8 + 4;  // the list ends 8 before its frame, the frame 4 before the split
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(split, 100));
  HWND preview = FindWindowExW(window, nullptr, L"VantrelDragPreview", nullptr);
  EXPECT_NE(preview, nullptr);
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 100));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(20, 100));
  pump();
  EXPECT_EQ(FindWindowExW(window, nullptr, L"VantrelDragPreview", nullptr), nullptr);
  GetWindowRect(code, &list);
  MapWindowPoints(nullptr, window, (POINT*)&list, 2);
  EXPECT_EQ(list.right - list.left, 352 - 12 - 16);

  // Closing the window frees the record: nothing keeps it.
  ASSERT_NE(sim_recorder_get(calc->sim), nullptr);
  DestroyWindow(window);
  pump();
  EXPECT_EQ(debugger_handle(), nullptr);
  EXPECT_EQ(sim_recorder_get(calc->sim), nullptr);

  DestroyWindow(breakpoints);
  DestroyWindow(step);
  DestroyWindow(owner);
  main_window_state.calc = nullptr;
}

}  // namespace
