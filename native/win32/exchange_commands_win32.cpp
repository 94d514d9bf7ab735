/*
 * Runs the V41 and DM41 import and export commands: each asks for a file, passes it to the
 * exchange code and reports a failure. A V41 import prepares a separate calculator and then
 * installs it in the window, while a DM41 import works on the calculator already open. The exports
 * and the DM41 import do nothing without a calculator; the V41 import can start without one.
 */
#include "native/win32/exchange_commands_win32.h"

#include <cstdio>

#include "core/state/state_reader.h"
#include "instance/calc.h"
#include "instance/hp41_exchange.h"
#include "peripherals/modules/v41_config.h"
#include "native/main_window_state.h"
#include "native/recent_list.h"
#include "native/v41_prepare.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/menus_win32.h"
#include "native/win32/register_views_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"

namespace {

enum { CMD_DM41_IMPORT = 122, CMD_DM41_EXPORT = 123, CMD_V41_IMPORT = 128, CMD_V41_EXPORT = 129 };

const char* const V41_CAPTION = "V41 configuration";

void v41_export_command(HWND window, calc_t* calc) {
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(window, path, true, FILTER_V41)) return;
  if (!v41_export(calc, path)) {
    message_box_utf8(window,
                     "Cannot export LOD. Check the destination folder, installed module files, and HP-41 configuration.",
                     "V41 export", MB_OK | MB_ICONERROR);
    return;
  }
  // Only a finished export enters the recent files, and the menu is rebuilt at once to show it.
  recent_touch(path);
  recent_menu_rebuild(window);
}

void dm41_import_command(HWND window, calc_t* calc) {
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(window, path, false, FILTER_DM41_OPEN)) return;
  if (!dm41_import(calc, path)) {
    message_box_utf8(window, "Cannot import dump. Select the matching HP-41 memory configuration and a valid DM41 file.",
                     "DM41 import", MB_OK | MB_ICONERROR);
    return;
  }
  // The import changes the calculator outside its normal running, so the open views and the face
  // must be refreshed here.
  live_views_refresh();
  InvalidateRect(window, nullptr, FALSE);
  message_box_utf8(window, "Dump imported. Press ON to resume the calculator. Modules are configured separately.",
                   "DM41 import", MB_OK | MB_ICONINFORMATION);
}

void dm41_export_command(HWND window, calc_t* calc) {
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(window, path, true, FILTER_DM41_SAVE)) return;
  if (!dm41_export(calc, path))
    message_box_utf8(window, "Cannot export this calculator as a DM41 dump.", "DM41 export", MB_OK | MB_ICONERROR);
}

}  // namespace

bool v41_config_open(HWND window, const char* lod_path) {
  char skin[4096] = "";
  // Stays an empty string unless a reason is written, so the message can print it in any case; the
  // line break after it is added only when there is text.
  char why[V41_ERROR_MAX] = "";
  calc_t* calc = v41_config_prepare(shell.program_folder, lod_path, skin, sizeof skin, why, sizeof why);
  if (!calc) {
    char text[1400];
    snprintf(text, sizeof text,
             "Cannot open the V41 configuration or find its prepared calculator.\nKeep faceplates/41c, 41cv and 41cx (or "
             "their -adaptive faces) beside vantrel.exe (or use build/all-calculators). Check the .lod file and its "
             "MOD/RAW sidecars.\n%s%sThe current calculator was preserved.",
             why, why[0] ? "\n" : "");
    message_box_utf8(window, text, V41_CAPTION, MB_OK | MB_ICONERROR);
    return false;
  }
  // The last argument is the .lod path when one was given, otherwise the path of the prepared
  // skin.
  if (!calculator_install(window, calc, skin, lod_path && lod_path[0] ? lod_path : skin)) return false;
  // A state message left after a successful install is shown as information only; the result is
  // still true.
  if (state_error()[0]) message_box_utf8(window, state_error(), V41_CAPTION, MB_OK | MB_ICONINFORMATION);
  return true;
}

bool exchange_command(HWND window, int id) {
  calc_t* calc = main_window_state.calc;
  switch (id) {
    case CMD_V41_IMPORT: {
      char path[CHOOSE_FILE_PATH_MAX] = "";
      if (choose_file(window, path, false, FILTER_V41)) v41_config_open(window, path);
      return true;
    }
    case CMD_V41_EXPORT:
      // The command counts as handled even when no calculator is open.
      if (calc) v41_export_command(window, calc);
      return true;
    case CMD_DM41_IMPORT:
      if (calc) dm41_import_command(window, calc);
      return true;
    case CMD_DM41_EXPORT:
      if (calc) dm41_export_command(window, calc);
      return true;
    default:
      return false;
  }
}
