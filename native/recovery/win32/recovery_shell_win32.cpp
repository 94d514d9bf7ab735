/*
 * Connects the recovery code to the main window: it supplies message boxes, a clock and the
 * registry store, and carries out the state commands on the shared main_window_state.
 * recovery_shell_install must run first, because the boxes have no owner window and the store is
 * not installed until then. After a state is loaded or cleared, the pause flag is taken from the
 * simulator and then the menu, debugger and window are refreshed from it. A path is recorded as
 * the model's last state only after its save or restore has succeeded.
 */
#include "native/recovery/win32/recovery_shell.h"

#include <cstdio>
#include <cstring>

#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "instance/calc_state.h"
#include "native/recovery/autosave.h"
#include "native/recovery/factory_reset.h"
#include "native/recovery/last_state.h"
#include "native/recovery/recovery_choose.h"
#include "native/recovery/recovery_ui.h"
#include "native/recovery/state_restore.h"
#include "native/recovery/win32/last_state_registry.h"
#include "native/settings.h"
#include "native/win32/debugger_windows_win32.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/menus_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"

namespace {

enum { CMD_SAVE_STATE_AS = 101, CMD_OPEN_STATE = 102, CMD_FACTORY_RESET = 194 };

// The box kind indexes the style table, so the table must keep the order of the RECOVERY_BOX
// constants. The last style makes Cancel the default button, so pressing Enter does not confirm.
int message(void* data, const char* text, const char* caption, int box) {
  static const UINT styles[] = {MB_OK | MB_ICONERROR, MB_OK | MB_ICONWARNING, MB_OK | MB_ICONINFORMATION,
                                MB_YESNOCANCEL | MB_ICONQUESTION, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2};
  int answer = message_box_utf8((HWND)data, text, caption, styles[box]);
  switch (answer) {
    case IDOK: return RECOVERY_OK;
    case IDYES: return RECOVERY_YES;
    case IDNO: return RECOVERY_NO;
    // A closed or failed box also counts as Cancel.
    default: return RECOVERY_CANCEL;
  }
}

uint64_t now_ms(void*) { return host_milliseconds(); }

// The data pointer is null until recovery_shell_install puts the owner window there.
recovery_ui_t ui = {message, now_ms, nullptr};


// Reads main_window_state.paused, so callers that change the flag must do so first.
void pause_follows_state(HWND window) {
  CheckMenuItem(shell.edit_menu, CMD_PAUSE, MF_BYCOMMAND | (main_window_state.paused ? MF_CHECKED : MF_UNCHECKED));
  menu_bar_refresh(window);
  debugger_reset_view();
  breakpoints_refresh();
  InvalidateRect(window, nullptr, FALSE);
}

bool open_for_choice(void* ctx, const char* kml_path) { return calculator_open((HWND)ctx, kml_path); }
void state_loaded(void* ctx) { pause_follows_state((HWND)ctx); }

void calculator_cleared(void* ctx) {
  main_window_state_t* st = &main_window_state;
  // Paused means a calculator whose simulator is not running; with no calculator or simulator the
  // flag is false.
  st->paused = st->calc && st->calc->sim && !sim_running(st->calc->sim);
  pause_follows_state((HWND)ctx);
}

// Does nothing without a calculator or when the dialog is cancelled.
void save_state_as(HWND window) {
  calc_t* calc = main_window_state.calc;
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!calc || !choose_file(window, path, true, FILTER_STATE)) return;
  // Keys are let go before saving, so the state is written with none held.
  calc_release_all_keys(calc);
  // A failed save returns before last_state_save, so the recorded last state still names the
  // earlier file.
  if (!state_save(calc, path)) {
    message_box_utf8(window, "Cannot save state. Check the path and free space. The previous state file has been preserved.",
                     "Save state", MB_OK | MB_ICONERROR);
    return;
  }
  last_state_save(calc_skin_model(calc), path);
}

void open_state(HWND window) {
  main_window_state_t* st = &main_window_state;
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!st->calc || !choose_file(window, path, false, FILTER_STATE)) return;
  // state_restore shows its own messages, so a refusal returns without another box and leaves the
  // pause flag and the recorded path alone.
  if (!state_restore(st, path)) return;
  st->paused = st->calc->sim && !sim_running(st->calc->sim);
  pause_follows_state(window);
  last_state_save(calc_skin_model(st->calc), path);
}

}  // namespace

void recovery_shell_install(HWND window) {
  ui.data = window;
  recovery_ui_install(&ui);
  last_state_store_install(last_state_registry());
}

// True means that the command belongs here, even if the user cancelled it or it failed.
bool recovery_command(HWND window, int id) {
  switch (id) {
    case CMD_SAVE_STATE_AS:
      save_state_as(window);
      return true;
    case CMD_OPEN_STATE:
      open_state(window);
      return true;
    case CMD_FACTORY_RESET: {
      // Lives on the stack, which is enough because it is used only during the factory_reset call.
      factory_reset_window_t w = {window, calculator_cleared};
      factory_reset(&main_window_state, &w);
      return true;
    }
    default:
      return false;
  }
}

bool recovery_open_entry(HWND window, const skin_catalog_entry_t* entry) {
  recovery_window_t w = {window, open_for_choice, state_loaded};
  return recovery_choose(&main_window_state, entry, &w);
}

bool recovery_window_closing(HWND window) {
  char note[AUTOSAVE_PATH_MAX + 300];
  if (!autosave_on_exit(&main_window_state, note, sizeof note)) return false;
  // An empty note means that there is nothing to tell; a note does not stop the window from
  // closing.
  if (note[0]) message_box_utf8(window, note, "Auto Save On Exit", MB_OK | MB_ICONINFORMATION);
  return true;
}
