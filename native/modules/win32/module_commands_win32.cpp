/*
 * Handles five menu commands of the main window. module_command recognizes the id, takes the
 * current calculator from the main window's state, and either opens a window or runs one of the
 * two helpers, which change the calculator, report a failure in a box and refresh the views that
 * show its modules.
 */
#include "native/modules/win32/module_commands_win32.h"

#include "instance/calc.h"
#include "instance/hp41_rebuild.h"
#include "instance/port_changes.h"
#include "native/main_window_state.h"
#include "native/modules/win32/module_report_window_win32.h"
#include "native/modules/win32/ports_window_win32.h"
#include "native/tool_window_kind.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/menus_win32.h"
#include "native/win32/win32_util.h"

namespace {

enum {
  CMD_LOAD_MODULE = 117,
  CMD_HP41_MODULES = 125,
  CMD_ROM_PAGE_VIEW = 150,
  CMD_MODULE_INFORMATION = 151,
  CMD_NEW_HP41_SESSION = 177
};

void load_module(HWND window, calc_t* calc) {
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(window, path, false, FILTER_MODULE)) return;
  char error[200] = "";
  // A plugged module can alter the menus as well as the port names, so both are refreshed. On
  // failure the reason left in error is shown, or the general text when it is still empty.
  if (module_plug_first_free(calc, path, error, sizeof error)) {
    menu_bar_refresh(window);
    ports_window_refresh();
    return;
  }
  message_box_utf8(window, error[0] ? error : "Cannot load module. Select a MOD1 or MOD2 file for an HP-41 with a free port.",
                   "Modules", MB_OK | MB_ICONERROR);
}

void new_session(HWND window, calc_t* calc) {
  const int answer = message_box_utf8(
      window, "Start a new HP-41 session with cleared calculator memory.\n\nRemove the plug-in modules too?",
      "New HP-41 session", MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return;
  // Yes passes true for removing the modules and No passes false; Cancel has already returned with
  // the session untouched.
  if (!hp41_new_session(calc, answer == IDYES)) {
    message_box_utf8(window, HP41_NEW_SESSION_FAILED, "New HP-41 session", MB_OK | MB_ICONERROR);
    return;
  }
  ports_window_refresh();
  InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

bool module_command(HWND window, int id) {
  if (id != CMD_LOAD_MODULE && id != CMD_HP41_MODULES && id != CMD_ROM_PAGE_VIEW && id != CMD_MODULE_INFORMATION &&
      id != CMD_NEW_HP41_SESSION)
    return false;
  calc_t* calc = main_window_state.calc;
  // The id is still claimed without a calculator, so the caller does not take it for an unknown
  // command.
  if (!calc) return true;
  switch (id) {
    case CMD_LOAD_MODULE: load_module(window, calc); break;
    case CMD_HP41_MODULES: ports_window_show(window); break;
    case CMD_ROM_PAGE_VIEW: module_report_show(window, TOOL_ROM_PAGE_VIEW); break;
    case CMD_MODULE_INFORMATION: module_report_show(window, TOOL_MODULE_INFORMATION); break;
    default: new_session(window, calc); break;
  }
  return true;
}
