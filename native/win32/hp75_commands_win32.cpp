/*
 * Opens the HP-75 tool windows and runs its clock and program-loading commands. An existing tool
 * window is shown again instead of being made twice, which relies on the handle its own window
 * code reports.
 */
#include <cstring>

#include "core/capricorn/hp75_machine.h"
#include "instance/calc.h"
#include "instance/hp75_loop_settings.h"
#include "native/main_window_state.h"
#include "native/tool_window_kind.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/hp75_windows_win32.h"
#include "native/win32/tool_window_win32.h"

namespace {

enum { CMD_MODULES = 196, CMD_HPIL_DEVICES = 5011, CMD_HOST_CLOCK = 5012, CMD_LOAD_PROGRAM = 5013 };

bool hp75_open(const calc_t* calc) { return calc && calc->sim && capricorn_machine(calc->sim); }

// Made once, at its place with a client area of the size; shown and brought
// forward.
void show_tool(HWND owner, HWND existing, int kind, const wchar_t* class_name, int x, int y, int width, int height) {
  HWND w = existing;
  if (!w) {
    RECT r = {0, 0, width, height};
    // The frame grows the rectangle outwards, so left and top can turn negative. With 3 pixels on
    // each side a width of 716 becomes -3 to 719, or 722 in all, which is why the differences are
    // passed below.
    AdjustWindowRectEx(&r, WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW);
    w = tool_window_create(owner, kind, class_name, nullptr, x, y, r.right - r.left, r.bottom - r.top, WS_VISIBLE,
                           nullptr);
  }
  if (!w) return;
  ShowWindow(w, SW_SHOW);
  SetForegroundWindow(w);
}

}  // namespace

bool hp75_command(HWND window, int id) {
  calc_t* calc = main_window_state.calc;
  switch (id) {
    case CMD_MODULES:
      // The modules window needs just an open calculator; the HP-IL window and program loading
      // also need a Capricorn machine.
      if (calc) show_tool(window, hp75_modules_window(), TOOL_HP75_MODULES, L"VantrelHp75Modules", 160, 160, 716, 396);
      return true;
    case CMD_HPIL_DEVICES:
      if (hp75_open(calc))
        show_tool(window, hp75_hpil_devices_window(), TOOL_HP75_HPIL_DEVICES, L"VantrelHp75Hpil", 180, 160, 716, 512);
      return true;
    case CMD_HOST_CLOCK:
      hp75_toggle_host_clock();
      return true;
    case CMD_LOAD_PROGRAM: {
      // Without an HP-75 the command is still taken, and no file dialog appears.
      if (!hp75_open(calc)) return true;
      char path[CHOOSE_FILE_PATH_MAX] = "";
      if (choose_file(window, path, false, FILTER_HP75_FILES)) hp75_load_program_command(window, path);
      return true;
    }
    default:
      return false;
  }
}
