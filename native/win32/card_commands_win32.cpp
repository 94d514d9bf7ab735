/*
 * Carries out the card commands for the calculator in the main window and keeps the menu in step
 * with its card slot. The library, read, write and label commands just open their windows and do
 * not look at the calculator here. The other four act on the slot directly, report a failure in a
 * message box and end by having the face redrawn. No state is kept here between calls.
 */
#include "native/win32/card_commands_win32.h"

#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/calc_skin.h"
#include "instance/card_face.h"
#include "native/card_menu.h"
#include "native/modules/win32/card_program_dialogs_win32.h"
#include "native/win32/card_library_win32.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"

namespace {

enum {
  CMD_INSERT_CARD = 109,
  CMD_INSERT_BLANK_CARD = 110,
  CMD_SAVE_RETURNED_CARD = 111,
  CMD_CARD_LIBRARY = 172,
  CMD_READ_CARD = 178,
  CMD_WRITE_CARD = 179,
  CMD_LABEL_CARD = 203,
  CMD_WRITE_TO_CARD = 204
};

void card_failure(HWND window, const char* text, const char* caption = "Card reader") {
  message_box_utf8(window, text, caption, MB_OK | MB_ICONERROR);
}

}  // namespace

bool card_command(HWND window, int id) {
  if (id == CMD_CARD_LIBRARY) {
    card_library_open(window, shell.ui_font);
    return true;
  }
  if (id == CMD_READ_CARD || id == CMD_WRITE_CARD) {
    if (id == CMD_READ_CARD) card_read_program_dialog(window);
    else card_write_program_dialog(window);
    return true;
  }
  if (id == CMD_LABEL_CARD) {
    label_card_dialog(window);
    return true;
  }
  if (id != CMD_INSERT_CARD && id != CMD_INSERT_BLANK_CARD && id != CMD_SAVE_RETURNED_CARD && id != CMD_WRITE_TO_CARD)
    return false;
  calc_t* calc = main_window_state.calc;
  // The id is one of ours even with no calculator to act on, so it still counts as handled.
  if (!calc) return true;
  char path[CHOOSE_FILE_PATH_MAX] = "";
  const char* model = calc_skin_model(calc);
  switch (id) {
    case CMD_INSERT_CARD:
      // Cancelling leaves only the switch, so the face is refreshed below all the same.
      if (!choose_file(window, path, false, card_file_filter(model, false))) break;
      if (!card_insert(calc, path, false, false))
        card_failure(window, "Cannot insert card. Check format, reader availability, and whether a card is already in use.");
      break;
    case CMD_INSERT_BLANK_CARD: {
      // One command does both jobs: a card in the slot is taken out, and an empty slot gets a
      // blank card, which has no path. The menu text in card_menu_refresh follows the same state.
      bool ok = card_slot_info(calc) ? card_remove(calc) : card_insert(calc, nullptr, true, false);
      if (!ok) card_failure(window, "Card reader unavailable or busy.");
      break;
    }
    case CMD_SAVE_RETURNED_CARD:
      if (!choose_file(window, path, true, card_file_filter(model, true))) break;
      if (!card_save_returned(calc, path))
        card_failure(window, "No completed card to save, or the file could not be written.");
      break;
    case CMD_WRITE_TO_CARD:
      if (!card_reinsert(calc)) card_failure(window, "Set W/PRGM and use a writable card with the reader idle.", "Write to Card");
      break;
  }
  // The face shows the card in the slot now: its picture is chosen again.
  card_face_picture_clear();
  InvalidateRect(window, nullptr, FALSE);
  return true;
}

void card_menu_refresh(HMENU menu) {
  card_menu_state_t s = card_menu_state(main_window_state.calc);
  // The id is given twice, once to find the item and once as its new id, so only the text changes.
  ModifyMenuW(menu, CMD_INSERT_BLANK_CARD, MF_BYCOMMAND | MF_STRING, CMD_INSERT_BLANK_CARD,
              s.card_in_slot ? L"Remove Card" : L"Insert Blank Card");
  EnableMenuItem(menu, CMD_WRITE_TO_CARD, MF_BYCOMMAND | (s.writable ? MF_ENABLED : MF_GRAYED));
}
