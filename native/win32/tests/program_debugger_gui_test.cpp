// The Program Debugger on an HP-41CX test machine with two programs in RAM:
// it lists the shown program's steps with the current step selected, Into
// (F7) while held at a step steps on to the next arrival, the Breakpoint
// button sets a program-step breakpoint at the selected row, the
// calculator's SST and R/S are taken while it is held, and the window does
// not open on a firmware whose words differ from the program-memory map.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/debug/sim_recorder.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "debugger/usercode.h"
#include "instance/calc.h"
#include "instance/calc_keys.h"
#include "instance/testsupport/calc_scene.h"
#include "native/main_window_state.h"
#include "native/win32/program_debugger_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/testsupport/gui_test_window.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/keymap/keymap.h"

namespace {

// Dispatches waiting messages through the window's key hook, as the main
// message loop does.
void pump() {
  for (int i = 0; i < 5; i++) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (progdbg_translate_key(&m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(5);
  }
}

std::string text_of(HWND control) {
  char text[512] = "";
  GetWindowTextA(control, text, sizeof text);
  return text;
}

std::wstring row_of(HWND list, int row) {
  wchar_t text[512] = L"";
  if (SendMessageW(list, LB_GETTEXTLEN, (WPARAM)row, 0) < 512) SendMessageW(list, LB_GETTEXT, (WPARAM)row, (LPARAM)text);
  return text;
}

// An HP-41CX whose firmware words at the step addresses are `last` at 311
// (444 is the supported firmware's), idling in a loop at 0.
sim_t* hp41(uint16_t last) {
  vcd_builder_t b;
  nut_program_t program;
  std::string error;
  if (!nut_assemble("start: nop\n goto start\n", 0, &program, &error)) return nullptr;
  program.words[296] = 624;
  program.words[305] = 28;
  program.words[311] = last;
  nut_test_definition(&b, "coconut", "41cx", 220000.0, program, 512);
  std::string text = vcd_text(&b);
  return sim_init_memory("41cx.vcd", text.data(), text.size(), nullptr, nullptr);
}

void set(sim_t* sim, int reg, uint64_t value) { sim_write_unchecked_ram(sim, reg, &value); }

// The program pointer at byte `byte` of register `reg`.
void point(sim_t* sim, int reg, int byte) { set(sim, HP41_REG_POINTER, (uint64_t)reg | (uint64_t)byte << 12); }

TEST(ProgramDebuggerGui, ListsStepsAndStepsIntoTheNext) {
  gui_test_register_class(L"VantrelProgramDebuggerTestOwner", DefWindowProcW);
  HWND owner = CreateWindowExW(0, L"VantrelProgramDebuggerTestOwner", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!owner && !getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_NE(owner, nullptr);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  shell.instance = GetModuleHandleW(nullptr);
  calc_scene scene("global model \"41cx\" end\n", 100, 100, 0xFF406080);
  ASSERT_TRUE(scene.ok()) << scene.error();
  calc_t* calc = scene.calc();
  main_window_state.calc = calc;

  // Another firmware: nothing opens.
  calc->sim = hp41(445);
  ASSERT_NE(calc->sim, nullptr);
  progdbg_open(owner);
  EXPECT_EQ(progdbg_handle(), nullptr);
  sim_quit(calc->sim);

  calc->sim = hp41(444);
  ASSERT_NE(calc->sim, nullptr);
  sim_t* sim = calc->sim;
  // LBL "AB", CLX, END and LBL "C", END below the curtain at 0x100, then
  // the .END.; the pointer at the CLX.
  set(sim, 0xFF, 0xC000F300414277ull);
  set(sim, 0xFE, 0xC0000DC000F200ull);
  set(sim, 0xFD, 0x43C0000D000000ull);
  set(sim, 0xFC, 0x000000C0002Dull);
  set(sim, HP41_REG_CHAIN, 0xFCull | (0x100ull << 12));
  point(sim, 0xFF, 0);

  progdbg_open(owner);
  HWND window = progdbg_handle();
  ASSERT_NE(window, nullptr);
  pump();
  EXPECT_EQ(text_of(window), "HP-41CX Program Debugger");
  EXPECT_EQ(text_of(GetDlgItem(window, 502)), "Into  F7");
  HWND list = GetDlgItem(window, 600);
  HWND status = GetDlgItem(window, 602);
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3) << text_of(status);
  EXPECT_EQ(row_of(list, 1), L"002\t77\tCLX");
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(text_of(status).rfind("Step 002   ", 0), 0u) << text_of(status);
  HWND chooser = GetDlgItem(window, 601);
  EXPECT_TRUE(IsWindowVisible(chooser));
  EXPECT_EQ(SendMessageW(chooser, CB_GETCOUNT, 0, 0), 2);
  sim_recorder_t* rec = sim_recorder_get(sim);
  ASSERT_NE(rec, nullptr);
  EXPECT_TRUE(rec->progdbg_attached);

  // Held at step 2 by the debugger: F7 steps; the firmware's next step
  // begins at the END, where the step stops.
  rec->stop_decided = 1;
  rec->in_step = 1;
  rec->arrival_key = program_key_of(0, 2);
  rec->arrival_cycles = sim_get_cycle_count(sim) + 1;
  progdbg_refresh();
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 502)));
  PostMessageW(list, WM_KEYDOWN, VK_F7, 1);
  pump();
  EXPECT_TRUE(sim_running(sim));
  EXPECT_FALSE(main_window_state.paused);
  EXPECT_EQ(rec->step_mode, 1);
  point(sim, 0xFE, 6);
  ASSERT_TRUE(usercode_step_check(sim, 296));
  sim_stop(sim);
  progdbg_refresh();
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(text_of(status).rfind("Step 003   ", 0), 0u) << text_of(status);

  // Breakpoint (F2 in the list) at the selected row; the box unticked
  // turns program-step breakpoints off.
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  PostMessageW(list, WM_KEYDOWN, VK_F2, 1);
  pump();
  EXPECT_EQ(program_breakpoint_state(sim, program_key_of(0, 1)), 1);
  HWND box = GetDlgItem(window, 539);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  gui_test_click(box);
  EXPECT_TRUE(rec->program_breakpoints_off);

  // Choosing the second program lists its two steps.
  SendMessageW(chooser, CB_SETCURSEL, 1, 0);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(601, CBN_SELCHANGE), (LPARAM)chooser);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(row_of(list, 0), L"001\tC0 00 F2 00 43\tLBL \"C\"");

  // Still held at the step: the calculator's own SST steps and its R/S
  // runs under the debugger; neither key reaches the calculator.
  const keymap_t* keys = keymap_model_find("41cx");
  ASSERT_NE(keys, nullptr);
  calc->key_down = CALC_NO_KEY;
  calc->key_queue_length = 0;
  keys_press(calc, 65536 + 1, keymap_code_by_name(keys, "SST"));
  EXPECT_TRUE(sim_running(sim));
  EXPECT_EQ(rec->step_mode, 1);
  sim_stop(sim);
  rec->stop_decided = 1;
  keys_press(calc, 65536 + 2, keymap_code_by_name(keys, "R/S"));
  EXPECT_TRUE(sim_running(sim));
  EXPECT_EQ(rec->step_mode, 0);
  EXPECT_EQ(calc->key_queue_length, 0);
  sim_stop(sim);

  DestroyWindow(window);
  pump();
  EXPECT_EQ(progdbg_handle(), nullptr);
  EXPECT_FALSE(sim_recorder_get(sim) && sim_recorder_get(sim)->progdbg_attached);
  DestroyWindow(owner);
  main_window_state.calc = nullptr;
}

}  // namespace
