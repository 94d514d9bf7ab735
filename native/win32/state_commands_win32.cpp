/*
 * Saves the calculator's state to a chosen file, loads one back, and remembers in the registry
 * which file each model used last. Both commands ask for a path first, do nothing if none is
 * chosen, and record it only after the save or load has succeeded. Opening passes through
 * state_restore and then sets the paused flag from the loaded machine.
 */
#include "native/win32/state_commands_win32.h"

#include "core/state/state_reader.h"
#include "core/util/strings.h"
#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "instance/calc_state.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"

namespace {

// Holds two values per model: for "41cx", the path in "41cx" and the time of choosing in
// "41cx.selected".
const char* const LAST_STATE_KEY = "LastState";

// The notice of the last load (modules that were not found, and the like).
void state_notice_show(HWND window, const char* caption) {
  if (state_error()[0]) message_box_utf8(window, state_error(), caption, MB_OK | MB_ICONWARNING);
}

// A loaded state may be running or stopped, so the flag is read from the simulator. Without one it
// is false.
void paused_from_machine(HWND window) {
  calc_t* calc = main_window_state.calc;
  main_window_state.paused = calc && calc->sim && !sim_running(calc->sim);
  CheckMenuItem(shell.edit_menu, CMD_PAUSE, MF_BYCOMMAND | (main_window_state.paused ? MF_CHECKED : MF_UNCHECKED));
  InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

void last_state_save(const char* model, const char* path) {
  if (!model || !is_safe_name(model) || !path) return;
  wchar_t wide[SHELL_PATH_MAX], full[SHELL_PATH_MAX];
  char full_utf8[SHELL_PATH_MAX];
  if (!win32_utf8_to_wide(path, wide, SHELL_PATH_MAX)) return;
  // Stored as a full path so that it does not depend on the current folder. A result of
  // SHELL_PATH_MAX or more means it did not fit.
  DWORD n = GetFullPathNameW(wide, SHELL_PATH_MAX, full, nullptr);
  if (n == 0 || n >= SHELL_PATH_MAX || !wide_to_utf8(full, full_utf8, sizeof full_utf8)) return;
  char selected[96];
  snprintf(selected, sizeof selected, "%s.selected", model);
  // Removed first and written last, so a failed path write does not leave an old time behind.
  registry_delete_value(LAST_STATE_KEY, selected);
  if (!registry_write_text(LAST_STATE_KEY, model, full_utf8)) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  registry_write_binary(LAST_STATE_KEY, selected, &now, sizeof now);
}

void save_state_command(HWND window) {
  calc_t* calc = main_window_state.calc;
  if (!calc) return;
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(window, path, true, FILTER_STATE)) return;
  calc_release_all_keys(calc);
  if (!state_save(calc, path)) {
    message_box_utf8(window, "Cannot save state. Check the path and free space. The previous state file has been preserved.",
                     "Save state", MB_OK | MB_ICONERROR);
    return;
  }
  last_state_save(calc_skin_model(calc), path);
}

bool state_restore(HWND window, const char* path) {
  calc_t* calc = main_window_state.calc;
  wchar_t wide[SHELL_PATH_MAX];
  // Held open, shared for reading only, so that nothing changes or deletes
  // the file while it is read.
  HANDLE guard = win32_utf8_to_wide(path, wide, SHELL_PATH_MAX)
                     ? CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                     : INVALID_HANDLE_VALUE;
  if (guard == INVALID_HANDLE_VALUE) {
    message_box_utf8(window, "Cannot read and protect the selected state. Restore was cancelled.", "Restore state",
                     MB_OK | MB_ICONERROR);
    return false;
  }
  // Comes after the guard is held, so an unreadable file leaves the calculator untouched.
  calc_release_all_keys(calc);
  bool ok = state_load(calc, path);
  // Closed before any message box, which would otherwise keep the file locked while it waits.
  CloseHandle(guard);
  if (!ok) {
    const char* why = state_load_message();
    message_box_utf8(window, why[0] ? why : "Cannot restore this state. Check the calculator model, file and module paths.",
                     "Restore state", MB_OK | MB_ICONERROR);
    return false;
  }
  state_notice_show(window, "Restore state");
  return true;
}

void open_state_command(HWND window) {
  calc_t* calc = main_window_state.calc;
  if (!calc) return;
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(window, path, false, FILTER_STATE)) return;
  if (!state_restore(window, path)) return;
  paused_from_machine(window);
  last_state_save(calc_skin_model(main_window_state.calc), path);
}
