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

enum {
  CMD_PAPER_WINDOW = 112,
  CMD_EXPORT_PAPER = 113,
  CMD_TEAR_OFF = 114,
  CMD_COPY_PAPER_TEXT = 115,
  CMD_SAVE_PAPER_TEXT = 116,
  CMD_PRINTER_MAN = 156,
  CMD_PRINTER_NORM = 158,
  CMD_BLUE_PRINT = 195,
  CMD_MAGNIFY = 189
};

const char* const CAPTION = "Printer";

void failure(HWND window, const char* text) { message_box_utf8(window, text, CAPTION, MB_OK | MB_ICONERROR); }

bool blue() { return settings_active.flags & SETTINGS_BLUE_PRINT; }

// The current calculator's paper as text with CR LF line ends, or none
// after telling the user why.
char* paper_text_or_warn(HWND owner, size_t* length) {
  calc_t* calc = main_window_state.calc;
  printer_view_t view = calc_printer_view(calc);
  char* text = calc ? paper_text(&view, "\r\n", length) : nullptr;
  if (!text)
    message_box_utf8(owner, paper_text_failure(calc ? &calc->paper : nullptr), CAPTION, MB_OK | MB_ICONINFORMATION);
  return text;
}

bool clipboard_put_unicode(HWND owner, const char* text) {
  const int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (units <= 0) return false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size_t(units) * sizeof(wchar_t));
  if (!block) return false;
  wchar_t* wide = (wchar_t*)GlobalLock(block);
  const bool converted = wide && MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, units) == units;
  if (wide) GlobalUnlock(block);
  if (converted && clipboard_open(owner)) {
    const bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    if (set) return true;
  }
  GlobalFree(block);
  return false;
}

void copy_text(HWND window) {
  size_t length = 0;
  char* text = paper_text_or_warn(window, &length);
  if (!text) return;
  if (!clipboard_put_unicode(window, text)) failure(window, "Could not put the paper's text on the clipboard.");
  free(text);
}

void save_text(HWND window) {
  size_t length = 0;
  char* text = paper_text_or_warn(window, &length);
  if (!text) return;
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (choose_file(window, path, true, FILTER_TEXT) && !save_file_atomic(path, text, length))
    failure(window, "The text file could not be written.");
  free(text);
}

bool ends_with_pbm(const char* path) {
  const size_t n = strlen(path);
  return n >= 4 && strcasecmp(path + n - 4, ".pbm") == 0;
}

void export_image(HWND window) {
  calc_t* calc = main_window_state.calc;
  if (!calc) return;
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(window, path, true, FILTER_PAPER_IMAGE)) return;
  const bool ok = ends_with_pbm(path) ? paper_export_pbm(&calc->paper, path)
                                      : paper_export_png(&calc->paper, path, blue());
  if (!ok) failure(window, "No paper to export, or the file could not be written.");
}

void printer_mode_choose(HWND window, int mode) {
  printer_view_t view = calc_printer_view(main_window_state.calc);
  if (printer_mode(&view, mode) < 0)
    message_box_utf8(window, "Load the HP-41 82143A printer module to change its physical mode switch.",
                     "82143A printer mode", MB_OK | MB_ICONINFORMATION);
  printer_mode_menu_check(window);
}

void blue_print_toggle(HWND window) {
  if (!(calc_capabilities(main_window_state.calc) & CAP_PRINTER)) return;
  settings_t copy = settings_active;
  copy.flags ^= SETTINGS_BLUE_PRINT;
  char path[SHELL_PATH_MAX];
  if (!settings_path(path, sizeof path) || !settings_write(path, &copy)) {
    message_box_utf8(window, "Blue Print Color could not be saved.", "Blue Print Color", MB_OK | MB_ICONERROR);
    return;
  }
  settings_active = copy;
  CheckMenuItem(main_menu(window), CMD_BLUE_PRINT, MF_BYCOMMAND | (blue() ? MF_CHECKED : MF_UNCHECKED));
  InvalidateRect(window, nullptr, FALSE);
  if (paper_window_handle()) InvalidateRect(paper_window_handle(), nullptr, FALSE);
}

}  // namespace

void paper_confirm_tear_off(HWND owner) {
  calc_t* calc = main_window_state.calc;
  if (!calc || !calc->paper.rows || calc->paper.row_count <= 0) return;
  const int answer = message_box_utf8(owner, "Tear off the printed paper?", CAPTION,
                                      MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
  if (answer != IDYES || main_window_state.calc != calc) return;
  paper_clear(&calc->paper);
  InvalidateRect(owner, nullptr, FALSE);
}

void printer_mode_menu_check(HWND window) {
  printer_view_t view = calc_printer_view(main_window_state.calc);
  const int mode = printer_mode(&view, -1);
  HMENU menu = main_menu(window);
  for (int id = CMD_PRINTER_MAN; id <= CMD_PRINTER_NORM; id++)
    CheckMenuItem(menu, UINT(id), MF_BYCOMMAND | (mode >= 0 && id == CMD_PRINTER_MAN + mode ? MF_CHECKED : MF_UNCHECKED));
}

void blue_print_menu_update(HWND window) {
  HMENU view = menu_popup(POPUP_VIEW);
  if (!view) return;
  const bool wanted = calc_capabilities(main_window_state.calc) & CAP_PRINTER;
  const bool present = GetMenuState(view, CMD_BLUE_PRINT, MF_BYCOMMAND) != UINT(-1);
  if (wanted && !present) {
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_STRING;
    item.wID = CMD_BLUE_PRINT;
    item.dwTypeData = const_cast<wchar_t*>(L"Blue Print Color");
    InsertMenuItemW(view, CMD_MAGNIFY, FALSE, &item);
  } else if (!wanted && present) {
    RemoveMenu(view, CMD_BLUE_PRINT, MF_BYCOMMAND);
  }
  if (wanted) CheckMenuItem(view, CMD_BLUE_PRINT, MF_BYCOMMAND | (blue() ? MF_CHECKED : MF_UNCHECKED));
}

bool paper_command(HWND window, int id) {
  switch (id) {
    case CMD_PAPER_WINDOW:
      paper_window_show(window);
      return true;
    case CMD_EXPORT_PAPER:
      export_image(window);
      return true;
    case CMD_TEAR_OFF:
      paper_confirm_tear_off(window);
      return true;
    case CMD_COPY_PAPER_TEXT:
      copy_text(window);
      return true;
    case CMD_SAVE_PAPER_TEXT:
      save_text(window);
      return true;
    case CMD_BLUE_PRINT:
      blue_print_toggle(window);
      return true;
  }
  if (id >= CMD_PRINTER_MAN && id <= CMD_PRINTER_NORM) {
    printer_mode_choose(window, id - CMD_PRINTER_MAN);
    return true;
  }
  return false;
}
