#include "native/modules/win32/card_program_dialogs_win32.h"

#include "native/card_program_actions.h"
#include "native/modules/win32/ports_window_win32.h"
#include "native/shell_speed.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/win32_util.h"

namespace {

enum { CMD_PROGRAM_MEMORY = 188 };

// The current calculator when it is an HP-41.
bool hp41_current(calc_t** calc) {
  *calc = shell_current_calc();
  return card_actions_on_hp41(*calc);
}

// Shows the outcome: the status line, then the box.
bool show(HWND owner, const card_action_t& a, const char* caption) {
  if (a.status[0]) modules_set_status(owner, a.status);
  if (a.changed) modules_changed_refresh(owner);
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
  if (count > 1) {
    HWND main = GetWindow(owner, GW_OWNER);
    if (main) SendMessageW(main, WM_COMMAND, CMD_PROGRAM_MEMORY, 0);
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
  HWND main = GetWindow(owner, GW_OWNER);
  if (main) InvalidateRect(main, nullptr, FALSE);
  return done;
}
