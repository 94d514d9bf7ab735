// The Instruction Trace window on the window manager: a range typed into its
// fields, Start trace... and Stop trace clicked with the mouse, the refusals
// in their boxes and the status line's 500 ms refresh, over an HP-41 test
// machine whose trace goes to a file.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "instance/calc.h"
#include "instance/testsupport/calc_scene.h"
#include "native/main_window_state.h"
#include "native/trace_window.h"
#include "native/win32/testsupport/gui_test_window.h"
#include "native/win32/trace_window_win32.h"

namespace {

std::string chosen_path;
std::string last_text, last_caption;

bool fake_choose(HWND, char* path, bool) {
  snprintf(path, 4096, "%s", chosen_path.c_str());
  return true;
}

void fake_message(HWND, const char* text, const char* caption, UINT) {
  last_text = text;
  last_caption = caption;
}

const trace_window_ui_t fake_ui = {.choose = fake_choose, .message = fake_message};

const wchar_t* owner_class() {
  gui_test_register_class(L"VantrelTraceTestOwner", DefWindowProcW);
  gui_test_register_class(L"VantrelTrace", trace_wndproc, (HBRUSH)(COLOR_BTNFACE + 1));
  return L"VantrelTraceTestOwner";
}

void pump() { gui_test_pump(); }

// Pumps messages for ms milliseconds of real time.
void pump_for(DWORD ms) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    pump();
    Sleep(10);
  }
  pump();
}

// A left click in the middle of a control.
void click(HWND window, int id) {
  HWND control = GetDlgItem(window, id);
  RECT r;
  GetClientRect(control, &r);
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(control, WM_LBUTTONUP, 0, at);
  pump();
}

// Replaces a field's text by typing: select all, backspace, the characters.
void type(HWND window, int id, const char* text) {
  HWND field = GetDlgItem(window, id);
  SetFocus(field);
  SendMessageW(field, EM_SETSEL, 0, -1);
  SendMessageW(field, WM_CHAR, VK_BACK, 0);
  for (const char* p = text; *p; p++) SendMessageW(field, WM_CHAR, (WPARAM)(unsigned char)*p, 0);
  pump();
}

std::string status_text(HWND window) {
  char text[200] = "";
  GetDlgItemTextA(window, TRACE_ID_STATUS, text, sizeof text);
  return text;
}

TEST(TraceWindowGui, RangeRefusalStartStatusAndStop) {
  HWND owner = CreateWindowExW(0, owner_class(), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!owner && !getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_NE(owner, nullptr);
  calc_scene scene("global model \"41cx\" end\n", 100, 100, 0xFF406080);
  ASSERT_TRUE(scene.ok()) << scene.error();
  calc_t* calc = scene.calc();
  calc->sim = nut_test_sim(PLATFORM_COCONUT);
  nut_program_t program;
  program.words = {{0x0100, 0x000}, {0x0101, 0x3FB}};  // nop, then a jump back to it
  ASSERT_TRUE(nut_program_load(calc->sim, 0, program));
  calc->sim->ops->set_pc(calc->sim, 0x100);
  main_window_state.calc = calc;
  chosen_path = (std::filesystem::temp_directory_path() / "vl-trace-gui.txt").string();
  trace_window_set_ui(&fake_ui);

  EXPECT_FALSE(trace_command(owner, 141));
  ASSERT_TRUE(trace_command(owner, TRACE_WINDOW_COMMAND));
  HWND window = trace_window_handle();
  ASSERT_NE(window, nullptr);
  wchar_t title[64];
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Instruction Trace");
  EXPECT_EQ(status_text(window), "Trace inactive (64 MiB limit per session)");

  // An end below the start is refused in its box.
  type(window, TRACE_ID_LOW, "1000");
  type(window, TRACE_ID_HIGH, "0fff");
  click(window, TRACE_ID_START);
  EXPECT_EQ(last_text, "Enter an inclusive hex range from 0000 to FFFF.");
  EXPECT_EQ(last_caption, "Instruction trace");
  EXPECT_EQ(calc->trace, nullptr);

  // A good range starts the trace; the status line follows within 500 ms.
  last_text.clear();
  type(window, TRACE_ID_LOW, "0100");
  click(window, TRACE_ID_START);
  EXPECT_EQ(last_text, "");
  ASSERT_NE(calc->trace, nullptr);
  sim_start(calc->sim);
  nut_test_run(calc->sim, 6);
  pump_for(700);
  EXPECT_EQ(status_text(window).substr(0, 25), "Tracing (6 instructions, ") << status_text(window);

  // A second start while it writes is refused.
  click(window, TRACE_ID_START);
  EXPECT_EQ(last_text, "Cannot start trace. Stop any active trace and check the destination.");
  EXPECT_EQ(last_caption, "Trace");

  click(window, TRACE_ID_STOP);
  pump_for(700);
  EXPECT_EQ(status_text(window).substr(0, 30), "Trace stopped (6 instructions,") << status_text(window);
  std::ifstream in(chosen_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().substr(0, 41), "# Vantrel instruction trace; model=41cx; ");
  EXPECT_NE(text.str().find("# Instruction filter 0100-0FFF, bank any\n"), std::string::npos);
  EXPECT_NE(text.str().find("\n0100  000\t"), std::string::npos);
  in.close();

  // Closing only hides the window.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(trace_window_handle(), window);
  EXPECT_FALSE(IsWindowVisible(window));
  trace_window_set_ui(nullptr);
  main_window_state.calc = nullptr;
  DestroyWindow(window);
  EXPECT_EQ(trace_window_handle(), nullptr);
  DestroyWindow(owner);
  std::filesystem::remove(chosen_path);
}

}  // namespace
