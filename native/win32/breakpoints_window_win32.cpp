// The Breakpoints window and the Step N window: standard controls whose
// commands go to the portable breakpoint texts and stepping.
#include <windows.h>

#include <cstdio>

#include "core/debug/breakpoint.h"
#include "core/sim/sim.h"
#include "debugger/breakpoint_text.h"
#include "debugger/execution_control.h"
#include "instance/calc.h"
#include "instance/calc_debug_target.h"
#include "native/main_window_state.h"
#include "native/win32/debugger_windows_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/tool_window_win32.h"
#include "native/win32/win32_util.h"

namespace {

// Control ids need to be unique only within their own window, so BP_ and STEP_ ids may share
// numbers.
enum {
  KIND_STEP_N = 1,
  KIND_BREAKPOINTS = 2,
  BP_EDIT = 1,
  BP_SET = 2,
  BP_CLEAR = 3,
  BP_STATUS = 4,
  BP_LIST = 5,
  BP_TOGGLE = 6,
  BP_REMOVE = 7,
  BP_ENABLE = 8,
  STEP_EDIT = 1,
  STEP_GO = 2,
  STEP_RESULT = 3,
  CMD_INTERNAL_DEBUGGER_INTO = 107,
  CMD_BREAKPOINTS = 121,
  CMD_STEP_N = 186
};

// Both handles are set in WM_CREATE and cleared in WM_DESTROY, so a non-null one means that the
// window exists, though it may be hidden.
HWND breakpoints_window;
HWND step_n_window;

// Labels that are never looked up pass -1 as id. The font stays the shell's and has to outlive the
// controls.
HWND control(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y, int w, int h,
             DWORD ex = 0) {
  HWND c = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, (HMENU)(INT_PTR)id,
                           shell.instance, nullptr);
  SendMessageW(c, WM_SETFONT, (WPARAM)shell.ui_font, FALSE);
  return c;
}

// max_chars may be at most 255, because the buffer also holds the terminator. An empty field
// succeeds, since the terminator counts as a converted byte; text too long for the output fails.
bool edit_utf8(HWND edit, int max_chars, char* text, size_t size) {
  wchar_t wide[256];
  GetWindowTextW(edit, wide, max_chars + 1);
  return WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, (int)size, nullptr, nullptr) > 0;
}

void breakpoints_command(HWND window, int id) {
  calc_t* calc = main_window_state.calc;
  if (!calc || !calc->sim) return;
  debug_target_t t = calc_debug_target(calc);
  HWND list = GetDlgItem(window, BP_LIST);
  // This is -1 when nothing is selected. Toggle and Remove act only if sim_breakpoint_get accepts
  // the index.
  int selected = (int)SendMessageW(list, LB_GETCURSEL, 0, 0);
  switch (id) {
    case BP_SET:
    case BP_CLEAR: {
      char text[512];
      if (!edit_utf8(GetDlgItem(window, BP_EDIT), 127, text, sizeof text)) return;
      bool ok;
      if (id == BP_SET) {
        ok = breakpoint_add_text(&t, text);
      } else {
        int32_t bank = -1;
        uint32_t address = 0;
        // Clearing reads the address in the same notations as setting. Here ok tells only that the
        // text was understood.
        ok = breakpoint_parse(&t, text, &bank, &address);
        if (ok) sim_clear_breakpoint(calc->sim, address, bank);
      }
      breakpoints_refresh();
      SetDlgItemTextW(window, BP_STATUS,
                      ok ? L"Breakpoint list updated." : L"Invalid address/name, or breakpoint list is full.");
      break;
    }
    case BP_TOGGLE: {
      bool enabled = false;
      if (sim_breakpoint_get(calc->sim, selected, nullptr, nullptr, &enabled))
        sim_breakpoint_set_enabled(calc->sim, selected, !enabled);
      breakpoints_refresh();
      break;
    }
    case BP_REMOVE: {
      uint32_t address = 0;
      int32_t bank = 0;
      // Clearing works by address and bank, not by list index, so both are read from the selected
      // entry first.
      if (sim_breakpoint_get(calc->sim, selected, &address, &bank, nullptr)) sim_clear_breakpoint(calc->sim, address, bank);
      breakpoints_refresh();
      break;
    }
    case BP_ENABLE:
      // An automatic check box has already changed its mark when the command arrives, so this
      // reads the new state.
      sim_breakpoints_enable(calc->sim, SendMessageW(GetDlgItem(window, BP_ENABLE), BM_GETCHECK, 0, 0) == BST_CHECKED);
      breakpoints_refresh();
      break;
    // Notifications from the edit field and the list also come as WM_COMMAND and end here, without
    // a debugger refresh.
    default: return;
  }
  debugger_refresh();
}

void step_n_command(HWND window) {
  calc_t* calc = main_window_state.calc;
  if (!calc || !calc->sim) return;
  char text[64];
  uint32_t count = 0;
  // A field that can't be converted gets the same message as a count that doesn't parse, and
  // nothing is stepped.
  if (!edit_utf8(GetDlgItem(window, STEP_EDIT), 31, text, sizeof text) || !step_n_parse_count(text, &count)) {
    MessageBoxW(window, L"Enter 1 through 100000 instructions.", L"Step count", MB_OK);
    return;
  }
  debug_target_t t = calc_debug_target(calc);
  uint32_t done = debugger_step_n(&t, count);
  // Stepping leaves the calculator paused, even if it was running before. The menu's check mark is
  // set by hand to agree with the flag.
  main_window_state.paused = true;
  CheckMenuItem(shell.edit_menu, CMD_PAUSE, MF_BYCOMMAND | MF_CHECKED);
  debugger_notify_changed();
  char result[64];
  step_n_result_text(done, result, sizeof result);
  wchar_t wide[64];
  win32_utf8_to_wide(result, wide, 64);
  SetDlgItemTextW(window, STEP_RESULT, wide);
}

}  // namespace

HWND breakpoints_handle() { return breakpoints_window; }
HWND step_n_handle() { return step_n_window; }

// Rebuilds the list from the simulator. The commands use the list position as the breakpoint
// index, so lines are added in index order and the list box must stay unsorted.
void breakpoints_refresh() {
  if (!breakpoints_window) return;
  HWND list = GetDlgItem(breakpoints_window, BP_LIST);
  // The selection is kept as a position, not as a breakpoint. With three entries, removing the one
  // at 1 selects the former third; removing the last one leaves nothing selected.
  LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  calc_t* calc = main_window_state.calc;
  if (calc && calc->sim) {
    debug_target_t t = calc_debug_target(calc);
    SendMessageW(GetDlgItem(breakpoints_window, BP_ENABLE), BM_SETCHECK,
                 sim_breakpoints_enabled(calc->sim) ? BST_CHECKED : BST_UNCHECKED, 0);
    for (int i = 0, n = sim_breakpoint_count(calc->sim); i < n; i++) {
      bool enabled = false;
      char description[160] = "";
      sim_breakpoint_get(calc->sim, i, nullptr, nullptr, &enabled);
      breakpoint_describe(&t, i, description, sizeof description);
      char line[200];
      // An enabled breakpoint's line starts with "[x] ", a disabled one's with "[ ] ".
      snprintf(line, sizeof line, "[%c] %s", enabled ? 'x' : ' ', description);
      wchar_t wide[200];
      if (win32_utf8_to_wide(line, wide, 200)) SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)wide);
    }
  }
  SendMessageW(list, LB_SETCURSEL, (WPARAM)selected, 0);
}

LRESULT CALLBACK breakpoints_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      // The handle is stored first because breakpoints_refresh, called at the end of this case,
      // does nothing without it.
      breakpoints_window = window;
      control(window, L"STATIC", L"Hex, octal (50400o), 2#5100, HP-41 name or @moduleLabel", 0, -1, 12, 12, 430, 22);
      control(window, L"EDIT", L"0000", WS_TABSTOP | ES_AUTOHSCROLL, BP_EDIT, 12, 38, 210, 26, WS_EX_CLIENTEDGE);
      control(window, L"BUTTON", L"Set", WS_TABSTOP | BS_PUSHBUTTON, BP_SET, 232, 38, 90, 28);
      control(window, L"BUTTON", L"Clear address", WS_TABSTOP | BS_PUSHBUTTON, BP_CLEAR, 332, 38, 110, 28);
      control(window, L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, BP_LIST, 12, 80, 430, 160);
      control(window, L"BUTTON", L"Enable / disable", BS_PUSHBUTTON, BP_TOGGLE, 12, 250, 140, 28);
      control(window, L"BUTTON", L"Remove selected", BS_PUSHBUTTON, BP_REMOVE, 162, 250, 140, 28);
      control(window, L"BUTTON", L"Enable breakpoints", BS_AUTOCHECKBOX, BP_ENABLE, 12, 288, 220, 26);
      control(window, L"STATIC", L"Run or Edit > Pause resumes from a breakpoint.", 0, BP_STATUS, 12, 325, 430, 42);
      breakpoints_refresh();
      return 0;
    case WM_SHOWWINDOW:
      // wparam is nonzero when the window is about to be shown, so the list is brought up to date
      // for each showing.
      if (wparam) breakpoints_refresh();
      break;
    case WM_COMMAND: breakpoints_command(window, LOWORD(wparam)); return 0;
    case WM_DESTROY: breakpoints_window = nullptr; return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK step_n_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      step_n_window = window;
      control(window, L"STATIC", L"Instructions (1-100000):", 0, -1, 12, 14, 190, 22);
      control(window, L"EDIT", L"100", WS_BORDER | WS_TABSTOP | ES_NUMBER, STEP_EDIT, 210, 12, 90, 24);
      control(window, L"BUTTON", L"Step", WS_TABSTOP | BS_DEFPUSHBUTTON, STEP_GO, 315, 10, 90, 26);
      control(window, L"STATIC", L"", 0, STEP_RESULT, 12, 48, 390, 22);
      return 0;
    case WM_COMMAND:
      // The count field sends notifications under its own id; only the button steps.
      if (LOWORD(wparam) == STEP_GO) step_n_command(window);
      return 0;
    // Closing only hides the window, so the typed count and last result are still there when it is
    // shown again.
    case WM_CLOSE: ShowWindow(window, SW_HIDE); return 0;
    case WM_DESTROY: step_n_window = nullptr; return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Returns true for an id that belongs here, even when no window could be opened, and false to let
// the caller try elsewhere.
bool debugger_window_command(HWND main_window, int id) {
  switch (id) {
    case CMD_INTERNAL_DEBUGGER:
    case CMD_INTERNAL_DEBUGGER_INTO:
      // Without a calculator the command counts as handled but does nothing.
      if (!main_window_state.calc) return true;
      debugger_open(main_window);
      // The debugger is opened before the command is passed on to it.
      if (id == CMD_INTERNAL_DEBUGGER_INTO) debugger_command(main_window, 502);
      return true;
    case CMD_BREAKPOINTS:
      if (!breakpoints_window)
        tool_window_create(main_window, KIND_BREAKPOINTS, L"VantrelBreakpoints", "Breakpoints", 160, 160, 480, 415, WS_VISIBLE,
                           nullptr);
      // WM_CREATE stores the handle during the creation above, so this test also covers a failed
      // creation. For a window already open, it is the only step.
      if (breakpoints_window) ShowWindow(breakpoints_window, SW_SHOW);
      return true;
    case CMD_STEP_N:
      if (!step_n_window)
        tool_window_create(main_window, KIND_STEP_N, L"VantrelStepN", "Step Multiple Instructions", 180, 180, 430, 120, 0,
                           nullptr);
      // The Step N window is created without WS_VISIBLE, so this call shows it the first time as
      // well as after it was hidden.
      if (step_n_window) ShowWindow(step_n_window, SW_SHOW);
      return true;
    default: return false;
  }
}
