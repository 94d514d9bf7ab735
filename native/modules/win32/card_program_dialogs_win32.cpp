/*
 * Runs the card reader's file dialogs. Each entry point checks the current calculator, asks for a
 * file path, hands both to the matching card action, and passes the filled-in result to show,
 * which reports it and returns its done flag. A failed check or a cancelled file dialog returns
 * false before any action runs.
 */
#include "native/modules/win32/card_program_dialogs_win32.h"

#include "native/card_program_actions.h"
#include "native/modules/win32/ports_window_win32.h"
#include "native/shell_speed.h"
#include "native/win32/card_library_win32.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"

namespace {

enum { CMD_PROGRAM_MEMORY = 188 };

// The current calculator when it is an HP-41.
bool hp41_current(calc_t** calc) {
  *calc = shell_current_calc();
  return card_actions_on_hp41(*calc);
}

// Shows the outcome: the Ports window's status line, then the box.
bool show(HWND owner, const card_action_t& a, const char* caption) {
  // With the Ports window closed the status text is dropped, and a change refreshes the card
  // library directly; otherwise modules_changed_refresh covers the library too.
  HWND ports = ports_window_handle();
  if (a.status[0] && ports) modules_set_status(ports, a.status);
  if (a.changed) {
    if (ports) modules_changed_refresh(ports);
    else card_library_refresh();
  }
  if (a.box == CARD_BOX_ERROR) message_box_utf8(owner, a.box_text, caption, MB_OK | MB_ICONERROR);
  if (a.box == CARD_BOX_INFO) message_box_utf8(owner, a.box_text, caption, MB_OK);
  return a.done;
}

}  // namespace

bool card_read_program_dialog(HWND owner) {
  calc_t* calc = nullptr;
  if (!hp41_current(&calc)) return false;
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(owner, path, false, FILTER_HP41_PROGRAM_CARD)) return false;
  card_action_t a;
  card_read_program(calc, path, &a);
  return show(owner, a, "Read Card");
}

bool card_write_program_dialog(HWND owner) {
  calc_t* calc = nullptr;
  if (!hp41_current(&calc)) return false;
  size_t count = card_write_program_count(calc);
  if (count == 0) {
    message_box_utf8(owner, "There are no programs in memory to write to a card.", "Write Card",
                     MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // One file takes one program here, so with two or more the main window's command takes over, and
  // false is returned because this call wrote nothing.
  if (count > 1) {
    if (shell.main_window) SendMessageW(shell.main_window, WM_COMMAND, CMD_PROGRAM_MEMORY, 0);
    return false;
  }
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(owner, path, true, FILTER_HP41_PROGRAM_CARD)) return false;
  card_action_t a;
  card_write_program(calc, path, &a);
  return show(owner, a, "Write Card");
}

bool hp41_data_track_dialog(HWND owner, bool record) {
  calc_t* calc = shell_current_calc();
  if (!calc) return false;
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(owner, path, record, FILTER_DATA_TRACK)) return false;
  card_action_t a;
  card_data_track(calc, path, record, &a);
  bool done = show(owner, a, "Data track");
  if (shell.main_window) InvalidateRect(shell.main_window, nullptr, FALSE);
  return done;
}
