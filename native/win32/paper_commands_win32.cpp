/*
 * Runs the printer commands against the calculator held in main_window_state and tells the user
 * the outcome in message boxes. paper_command filters and dispatches the ids. Handlers take a
 * snapshot of facts, let paper_command_decide choose a step and a box, and then do the Win32 part:
 * clipboard, file dialog, settings file, menu checks or repaint. There may be no calculator when a
 * command arrives, so the decided step has to come before the paper is touched. The menu functions
 * bring the check marks into line with the printer's mode and the settings.
 */
#include "native/win32/paper_commands_win32.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/util/save_temp.h"
#include "instance/calc.h"
#include "instance/paper_area.h"
#include "native/capabilities.h"
#include "native/capability_word.h"
#include "native/menu_model.h"
#include "native/paper_commands.h"
#include "native/settings.h"
#include "native/win32/display_copy_win32.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/menus_win32.h"
#include "native/win32/paper_window_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_export.h"
#include "peripherals/printer/printer_kind.h"

namespace {

enum { CMD_MAGNIFY = 189 };

// Returns 0 when there is no box, which equals no button id, so a caller testing for IDYES takes
// it as not confirmed. Questions make No the default button, so a stray Enter declines.
int show_box(HWND owner, const paper_box_t& box) {
  if (box.kind == PAPER_BOX_NONE) return 0;
  const UINT style = box.kind == PAPER_BOX_QUESTION    ? MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION
                     : box.kind == PAPER_BOX_ERROR     ? MB_OK | MB_ICONERROR
                                                       : MB_OK | MB_ICONINFORMATION;
  return message_box_utf8(owner, box.text, box.caption, style);
}

bool blue() { return settings_active.flags & SETTINGS_BLUE_PRINT; }

// The paper pointer is null without a calculator. The facts are a snapshot, so commands gather
// them anew instead of keeping them.
paper_command_facts_t facts_now(bool text) {
  calc_t* calc = main_window_state.calc;
  return {calc != nullptr, calc_capabilities(calc), calc ? &calc->paper : nullptr, text, -1};
}

// The current calculator's paper as text with CR LF line ends, or none
// after telling the user why.
char* paper_text_or_warn(HWND owner, int id, size_t* length) {
  calc_t* calc = main_window_state.calc;
  printer_view_t view = calc_printer_view(calc);
  char* text = calc ? paper_text(&view, "\r\n", length) : nullptr;
  // Whether there is text feeds the decision, so the text is made first. A non-null result belongs
  // to the caller, who releases it with free.
  const paper_command_facts_t facts = facts_now(text != nullptr);
  show_box(owner, paper_command_decide(id, &facts).box);
  return text;
}

void copy_text(HWND window) {
  size_t length = 0;
  char* text = paper_text_or_warn(window, PAPER_CMD_COPY_TEXT, &length);
  if (!text) return;
  if (!clipboard_set_unicode(window, text)) show_box(window, paper_command_failure(PAPER_CMD_COPY_TEXT));
  free(text);
}

void save_text(HWND window) {
  size_t length = 0;
  char* text = paper_text_or_warn(window, PAPER_CMD_SAVE_TEXT, &length);
  if (!text) return;
  char path[CHOOSE_FILE_PATH_MAX] = "";
  // Cancelling the dialog short-circuits the save, so it shows no failure box.
  if (choose_file(window, path, true, FILTER_TEXT) && !save_file_atomic(path, text, length))
    show_box(window, paper_command_failure(PAPER_CMD_SAVE_TEXT));
  free(text);
}

bool ends_with_pbm(const char* path) {
  const size_t n = strlen(path);
  // The length test keeps the pointer from starting before the string. Case is ignored, so
  // "TAPE.PBM" matches.
  return n >= 4 && strcasecmp(path + n - 4, ".pbm") == 0;
}

void export_image(HWND window) {
  const paper_command_facts_t facts = facts_now(false);
  // The paper is used below without another null check, so this step must stay ahead of it.
  if (paper_command_decide(PAPER_CMD_EXPORT, &facts).step != PAPER_STEP_RUN) return;
  calc_t* calc = main_window_state.calc;
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(window, path, true, FILTER_PAPER_IMAGE)) return;
  // A name without the .pbm ending is written as PNG, and the blue ink setting reaches PNG alone.
  const bool ok = ends_with_pbm(path) ? paper_export_pbm(&calc->paper, path)
                                      : paper_export_png(&calc->paper, path, blue());
  if (!ok) show_box(window, paper_command_failure(PAPER_CMD_EXPORT));
}

void printer_mode_choose(HWND window, int id) {
  printer_view_t view = calc_printer_view(main_window_state.calc);
  paper_command_facts_t facts = facts_now(false);
  // The offset from the first mode id is the index: PAPER_CMD_MODE_MAN gives 0, the id after it 1.
  facts.mode = printer_mode(&view, id - PAPER_CMD_MODE_MAN);
  show_box(window, paper_command_decide(id, &facts).box);
  printer_mode_menu_check(window);
}

void blue_print_toggle(HWND window) {
  const paper_command_facts_t facts = facts_now(false);
  if (paper_command_decide(PAPER_CMD_BLUE_PRINT, &facts).step != PAPER_STEP_RUN) return;
  // The flag is flipped in a copy that becomes active only once it is on disk, so a failed write
  // leaves the running settings as they were.
  settings_t copy = settings_active;
  copy.flags ^= SETTINGS_BLUE_PRINT;
  char path[SHELL_PATH_MAX];
  if (!settings_path(path, sizeof path) || !settings_write(path, &copy)) {
    show_box(window, paper_command_failure(PAPER_CMD_BLUE_PRINT));
    return;
  }
  settings_active = copy;
  CheckMenuItem(main_menu(window), PAPER_CMD_BLUE_PRINT, MF_BYCOMMAND | (blue() ? MF_CHECKED : MF_UNCHECKED));
  InvalidateRect(window, nullptr, FALSE);
  if (paper_window_handle()) InvalidateRect(paper_window_handle(), nullptr, FALSE);
}

}  // namespace

void paper_confirm_tear_off(HWND owner) {
  calc_t* calc = main_window_state.calc;
  const paper_command_facts_t facts = facts_now(false);
  const paper_decision_t decision = paper_command_decide(PAPER_CMD_TEAR_OFF, &facts);
  if (decision.step != PAPER_STEP_RUN) return;
  // The message box runs its own message loop, so the current calculator can change while it is
  // open. Comparing with the one noted before the question keeps a Yes from clearing another
  // calculator's paper.
  if (show_box(owner, decision.box) != IDYES || main_window_state.calc != calc) return;
  paper_clear(&calc->paper);
  InvalidateRect(owner, nullptr, FALSE);
}

void printer_mode_menu_check(HWND window) {
  printer_view_t view = calc_printer_view(main_window_state.calc);
  const int32_t checked = paper_mode_item(printer_mode(&view, -1));
  HMENU menu = main_menu(window);
  // A mode whose item id lies outside this range leaves all the mode items unchecked.
  for (int id = PAPER_CMD_MODE_MAN; id <= PAPER_CMD_MODE_NORM; id++)
    CheckMenuItem(menu, UINT(id), MF_BYCOMMAND | (id == checked ? MF_CHECKED : MF_UNCHECKED));
}

void blue_print_menu_update(HWND window) {
  HMENU view = menu_popup(POPUP_VIEW);
  if (!view) return;
  const bool wanted = calc_capabilities(main_window_state.calc) & CAP_PRINTER;
  // GetMenuState gives -1 for an item that is not there, so repeated calls neither insert the item
  // twice nor remove it when absent.
  const bool present = GetMenuState(view, PAPER_CMD_BLUE_PRINT, MF_BYCOMMAND) != UINT(-1);
  if (wanted && !present) {
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_STRING;
    item.wID = PAPER_CMD_BLUE_PRINT;
    item.dwTypeData = const_cast<wchar_t*>(L"Blue Print Color");
    // FALSE makes CMD_MAGNIFY a command id, not a position; the new item goes in front of it.
    InsertMenuItemW(view, CMD_MAGNIFY, FALSE, &item);
  } else if (!wanted && present) {
    RemoveMenu(view, PAPER_CMD_BLUE_PRINT, MF_BYCOMMAND);
  }
  if (wanted) CheckMenuItem(view, PAPER_CMD_BLUE_PRINT, MF_BYCOMMAND | (blue() ? MF_CHECKED : MF_UNCHECKED));
}

bool paper_command(HWND window, int id) {
  if (!paper_command_is(id)) return false;
  switch (id) {
    case PAPER_CMD_WINDOW:
      paper_window_show(window);
      break;
    case PAPER_CMD_EXPORT:
      export_image(window);
      break;
    case PAPER_CMD_TEAR_OFF:
      paper_confirm_tear_off(window);
      break;
    case PAPER_CMD_COPY_TEXT:
      copy_text(window);
      break;
    case PAPER_CMD_SAVE_TEXT:
      save_text(window);
      break;
    case PAPER_CMD_BLUE_PRINT:
      blue_print_toggle(window);
      break;
    // Whatever paper_command_is accepts and no case names lands here as a mode id, so a new
    // command needs a case of its own.
    default:
      printer_mode_choose(window, id);
      break;
  }
  return true;
}
