/*
 * Runs the Ports window: four port groups and the card reader's buttons, driven by a shared model.
 * Button clicks go from command to the model, which calls back through window_ops to ask, choose
 * files, open the browser or report a change. Changes come back through modules_changed_refresh,
 * which redraws this window, the menus and the card library. The static ports_window is the single
 * instance, while model.calc is reloaded from the main window's state before use, as the current
 * calculator can change while the window is open.
 */
#include "native/modules/win32/ports_window_win32.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "native/main_window_state.h"
#include "native/modules/ports_window_model.h"
#include "native/modules/win32/card_program_dialogs_win32.h"
#include "native/modules/win32/module_browser_win32.h"
#include "native/settings.h"
#include "native/tool_window_kind.h"
#include "native/win32/card_library_win32.h"
#include "native/win32/child_window.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/menus_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/tool_window_win32.h"
#include "native/win32/win32_util.h"
#include "peripherals/modules/module_catalog.h"
#include "peripherals/modules/recent_modules.h"

namespace {

const char* const CAPTION = "HP-41 Modules";
// The ids from 200 to 250 are bases to which the port number 1 to 4 is added: 233 is Remove of
// port 3. A new base must stay a multiple of ten below ID_CARD_GROUP for command to take it apart.
enum {
  ID_NAME = 200,
  ID_CHOICES = 210,
  ID_LOAD = 220,
  ID_REMOVE = 230,
  ID_MOVE_TARGET = 240,
  ID_MOVE = 250,
  ID_READ_CARD = 301,
  ID_WRITE_CARD = 302,
  ID_HELP = 303,
  ID_INSERT_TRACK = 304,
  ID_BLANK_TRACK = 305,
  ID_STATUS = 310,
  ID_CLOSE = 311,
  ID_CARD_GROUP = 300,
  MSG_CHOICES_CLOSED = WM_APP + 57,
  CLIENT_WIDTH = 716,
  CLIENT_HEIGHT = 496,
  HELP_WIDTH = 668
};

HWND ports_window;
ports_window_t model;

// Offsets of a port's group in a grid of two by two: port 2 is at 352, 0, port 3 at 0, 160 and
// port 4 at 352, 160.
int port_x(int port) { return (port == 2 || port == 4) ? 352 : 0; }
int port_y(int port) { return port >= 3 ? 160 : 0; }

void set_text(HWND window, int id, const char* text) {
  wchar_t wide[PORTS_TEXT_MAX];
  // Text that cannot be converted is shown as empty, not left as it was.
  if (!win32_utf8_to_wide(text, wide, PORTS_TEXT_MAX)) wide[0] = 0;
  SetDlgItemTextW(window, id, wide);
}

// --- what the model asks of the window ---
HWND owner_of(void* data) { return (HWND)data; }

int ask(void* data, const char* text, const char* caption, bool three_way) {
  const int r = message_box_utf8(owner_of(data), text, caption, (three_way ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
  // Anything but Yes or No, a closed or failed box included, counts as Cancel.
  return r == IDYES ? PORTS_ANSWER_YES : r == IDNO ? PORTS_ANSWER_NO : PORTS_ANSWER_CANCEL;
}
void error(void* data, const char* text, const char* caption) {
  message_box_utf8(owner_of(data), text, caption, MB_OK | MB_ICONERROR);
}
void status(void* data, const char* text) { modules_set_status(owner_of(data), text); }
bool choose(void* data, char* path, size_t cap) {
  // choose_file is given no buffer size, so a buffer smaller than CHOOSE_FILE_PATH_MAX is refused
  // here.
  if (cap < CHOOSE_FILE_PATH_MAX) return false;
  path[0] = 0;
  return choose_file(owner_of(data), path, false, FILTER_MODULE_OR_ROM);
}
// Puts the folder for converted ROMs into path and makes sure it exists. The parent is created
// first because CreateDirectoryW makes only the last level of a path.
bool converted_folder(void*, char* path, size_t cap) {
  char folder[CHOOSE_FILE_PATH_MAX];
  if (!data_folder_create("LOCALAPPDATA", folder, sizeof folder)) return false;
  const int n = snprintf(path, cap, "%s\\ConvertedROMs", folder);
  // snprintf returns the length it needed, so a result of cap or more means the path was cut off.
  if (n < 0 || (size_t)n >= cap || n > 4095) return false;
  wchar_t wide[CHOOSE_FILE_PATH_MAX];
  if (!win32_utf8_to_wide(path, wide, CHOOSE_FILE_PATH_MAX)) return false;
  // A folder left from an earlier run is as good as a new one.
  return CreateDirectoryW(wide, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}
void open_browser(void* data, int port) { module_browser_open(owner_of(data), port); }
void remember(void*, int row) { recent_modules_remember(row); }
void changed(void* data) { modules_changed_refresh(owner_of(data)); }

const ports_window_ops_t window_ops = {
    .ask = ask,
    .error = error,
    .status = status,
    .choose_file = choose,
    .converted_folder = converted_folder,
    .open_browser = open_browser,
    .remember = remember,
    .changed = changed,
};

// --- the controls ---
void make_port_controls(HWND window, int port) {
  const int x = port_x(port), y = port_y(port);
  char text[32];
  snprintf(text, sizeof text, "Port %d", port);
  new_child_window(window, "BUTTON", text, BS_GROUPBOX, x + 12, y + 36, 340, 150, -1);
  new_child_window(window, "STATIC", "Empty", SS_ENDELLIPSIS, x + 24, y + 62, 316, 24, ID_NAME + port);
  // For a drop-down combo box the height of 300 includes the opened list, not just the closed
  // field.
  new_child_window(window, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, x + 24, y + 92, 222, 300,
                   ID_CHOICES + port);
  new_child_window(window, "BUTTON", "Load", BS_PUSHBUTTON | WS_TABSTOP, x + 252, y + 91, 88, 28, ID_LOAD + port);
  new_child_window(window, "BUTTON", "Remove", BS_PUSHBUTTON | WS_TABSTOP, x + 24, y + 136, 88, 28, ID_REMOVE + port);
  new_child_window(window, "STATIC", "Move to", 0, x + 118, y + 141, 76, 24, -1);
  new_child_window(window, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP, x + 196, y + 137, 80, 200,
                   ID_MOVE_TARGET + port);
  new_child_window(window, "BUTTON", "Move", BS_PUSHBUTTON | WS_TABSTOP, x + 282, y + 136, 58, 28, ID_MOVE + port);
}

void make_controls(HWND window) {
  // The help text's height h moves all that lies below it. With h = 40 the help spans 428 to 468,
  // its group box ends at 480, and Close spans 494 to 524 in a client area 496 + 40 = 536 high.
  const int h = modules_help_height();
  new_child_window(window, "STATIC", "Ports as on the top of the HP-41: 1 and 2 above 3 and 4.", 0, 12, 8, 692, 24, -1);
  for (int port = 1; port <= 4; port++) make_port_controls(window, port);
  new_child_window(window, "BUTTON", "82104A Card Reader", BS_GROUPBOX, 12, 364, 692, h + 76, ID_CARD_GROUP);
  new_child_window(window, "BUTTON", "Read Card...", BS_PUSHBUTTON | WS_TABSTOP, 24, 390, 130, 30, ID_READ_CARD);
  new_child_window(window, "BUTTON", "Write Card...", BS_PUSHBUTTON | WS_TABSTOP, 164, 390, 130, 30, ID_WRITE_CARD);
  new_child_window(window, "BUTTON", "Insert data track...", BS_PUSHBUTTON | WS_TABSTOP, 304, 390, 170, 30,
                   ID_INSERT_TRACK);
  new_child_window(window, "BUTTON", "Record blank track...", BS_PUSHBUTTON | WS_TABSTOP, 484, 390, 198, 30,
                   ID_BLANK_TRACK);
  new_child_window(window, "STATIC", "", 0, 24, 428, HELP_WIDTH, h, ID_HELP);
  new_child_window(window, "STATIC", PORTS_STATUS_START, 0, 12, h + 450, 596, 44, ID_STATUS);
  new_child_window(window, "BUTTON", "Close", BS_PUSHBUTTON | WS_TABSTOP, 616, h + 454, 88, 30, ID_CLOSE);
}

// Adds a line with its item number attached as item data, so that later code reads the number and
// not the text or position.
void combo_add(HWND list, const char* text, int item) {
  wchar_t wide[PORTS_CHOICE_TEXT];
  if (!win32_utf8_to_wide(text, wide, PORTS_CHOICE_TEXT)) wide[0] = 0;
  const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)wide);
  if (at >= 0) SendMessageW(list, CB_SETITEMDATA, (WPARAM)at, (LPARAM)item);
}

void modules_combo_add_fixed(HWND list) {
  // Goes in at the top while From file is appended, so lines already in the list end up between
  // the two.
  const LRESULT at = SendMessageW(list, CB_INSERTSTRING, 0, (LPARAM)L"Browse Modules...");
  if (at >= 0) SendMessageW(list, CB_SETITEMDATA, (WPARAM)at, (LPARAM)PORTS_ITEM_BROWSE);
  combo_add(list, "From file...", PORTS_ITEM_FROM_FILE);
  // No line is preselected; the user has to choose one.
  SendMessageW(list, CB_SETCURSEL, (WPARAM)-1, 0);
}

// Leaves *item untouched and returns false when nothing is selected.
bool selected_item(HWND list, int* item) {
  const LRESULT sel = SendMessageW(list, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return false;
  *item = (int)SendMessageW(list, CB_GETITEMDATA, (WPARAM)sel, 0);
  return true;
}

void select_item(HWND list, int item) {
  const int n = (int)SendMessageW(list, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++)
    if ((int)SendMessageW(list, CB_GETITEMDATA, (WPARAM)i, 0) == item) SendMessageW(list, CB_SETCURSEL, (WPARAM)i, 0);
}

void command(HWND window, int id, int code) {
  model.calc = main_window_state.calc;
  if (!model.calc) return;
  if (id == ID_CLOSE) {
    DestroyWindow(window);
    return;
  }
  if (id == ID_READ_CARD) card_read_program_dialog(window);
  if (id == ID_WRITE_CARD) card_write_program_dialog(window);
  if (id == ID_INSERT_TRACK || id == ID_BLANK_TRACK) hp41_data_track_dialog(window, id == ID_BLANK_TRACK);
  // Splits the id into port and group: 233 gives port 3 and group 230. Card reader ids would split
  // too (301 gives port 1), so everything from ID_CARD_GROUP up is turned away before the groups
  // are compared.
  const int port = id % 10;
  const int group = id - port;
  if (id >= ID_CARD_GROUP || port < 1 || port > 4) return;
  int item = 0;
  // The list is filled each time it drops down, so it shows the recent modules as stored at that
  // moment.
  if (group == ID_CHOICES && code == CBN_DROPDOWN) modules_fill_choices(window, port);
  // Posted, not called, so that the combo box has settled its selection by the time choices_closed
  // reads it.
  if (group == ID_CHOICES && code == CBN_CLOSEUP) PostMessageW(window, MSG_CHOICES_CLOSED, (WPARAM)port, 0);
  if (group == ID_LOAD && code == BN_CLICKED) {
    // Load is passed on even with nothing selected; has tells the model so.
    const bool has = selected_item(GetDlgItem(window, ID_CHOICES + port), &item);
    ports_load_clicked(&model, port, has, item);
  }
  if (group == ID_REMOVE && code == BN_CLICKED) ports_remove_clicked(&model, port);
  if (group == ID_MOVE && code == BN_CLICKED && selected_item(GetDlgItem(window, ID_MOVE_TARGET + port), &item))
    ports_move_clicked(&model, port, item);
}

void choices_closed(HWND window, int port) {
  HWND list = GetDlgItem(window, ID_CHOICES + port);
  int item = 0;
  if (!main_window_state.calc || !selected_item(list, &item) || item != PORTS_ITEM_BROWSE) return;
  // Cleared so that Browse Modules does not remain as the choice if the browser is cancelled.
  SendMessageW(list, CB_SETCURSEL, (WPARAM)-1, 0);
  module_browser_open(window, port);
}

}  // namespace

// Height for the taller of the two help texts when wrapped at HELP_WIDTH, plus 4 pixels. Measuring
// both keeps the window's size right when a card reader is plugged or removed later. It needs no
// window, so ports_window_show can use it before creation.
int modules_help_height() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, shell.ui_font ? shell.ui_font : GetStockObject(DEFAULT_GUI_FONT));
  int tallest = -1;
  for (const char* text : {PORTS_HELP_PLUGGED, PORTS_HELP_UNPLUGGED}) {
    wchar_t wide[400];
    win32_utf8_to_wide(text, wide, 400);
    RECT r = {0, 0, HELP_WIDTH, 0};
    DrawTextW(dc, wide, -1, &r, DT_CALCRECT | DT_WORDBREAK);
    if (r.bottom > tallest) tallest = r.bottom;
  }
  // The old font goes back before the screen's device context is released.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tallest < 0 ? 4 : tallest + 4;
}

// Brings everything that depends on the ports up to date after a change. The owner of the Ports
// window is the window whose menu bar is refreshed and which is repainted; without one, those two
// steps are left out.
void modules_changed_refresh(HWND window) {
  HWND owner = GetWindow(window, GW_OWNER);
  if (owner) menu_bar_refresh(owner);
  modules_refresh(window);
  card_library_refresh();
  if (owner) InvalidateRect(owner, nullptr, FALSE);
}

void modules_set_status(HWND window, const char* text) {
  if (window) set_text(window, ID_STATUS, text);
}

void modules_fill_choices(HWND window, int port) {
  HWND list = GetDlgItem(window, ID_CHOICES + port);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  char recent[RECENT_MODULES_TEXT] = "";
  registry_read_text("", "RecentModules", recent, sizeof recent);
  static ports_choice_t choices[PORTS_CHOICES_LIMIT];
  model.calc = main_window_state.calc;
  const int n = ports_fill_choices(&model, port, recent, choices, PORTS_CHOICES_LIMIT);
  // The model's first and last entries are skipped, and the two fixed lines take their places.
  // With n = 5, entries 1, 2 and 3 are added; with n of 2 or less, none.
  for (int i = 1; i + 1 < n; i++) combo_add(list, choices[i].text, choices[i].item);
  modules_combo_add_fixed(list);
}

void modules_refresh(HWND window) {
  calc_t* calc = main_window_state.calc;
  model.calc = calc;
  for (int port = 1; port <= 4; port++) {
    char name[PORTS_CHOICE_TEXT];
    ports_port_text(calc, port, name, sizeof name);
    // Occupancy is read from the port's text, so ports_port_text must give exactly "Empty" for a
    // free port.
    const bool occupied = strcmp(name, "Empty") != 0;
    set_text(window, ID_NAME + port, name);
    HWND list = GetDlgItem(window, ID_CHOICES + port);
    // Drops the choice shown before, so a refresh leaves only the two fixed lines until the list
    // is opened or a pick fills it.
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    modules_combo_add_fixed(list);
    SetDlgItemTextW(window, ID_LOAD + port, occupied ? L"Replace" : L"Load");
    HWND targets = GetDlgItem(window, ID_MOVE_TARGET + port);
    SendMessageW(targets, CB_RESETCONTENT, 0, 0);
    // Offers the three other ports, the lowest one selected: port 1 gets 2, 3 and 4 and starts at
    // 2.
    for (int other = 1; other <= 4; other++) {
      if (other == port) continue;
      char text[16];
      snprintf(text, sizeof text, "Port %d", other);
      combo_add(targets, text, other);
    }
    SendMessageW(targets, CB_SETCURSEL, 0, 0);
    // An empty port has nothing to remove or move.
    for (int id : {ID_REMOVE, ID_MOVE_TARGET, ID_MOVE}) EnableWindow(GetDlgItem(window, id + port), occupied);
  }
  const bool reader = ports_card_reader_plugged(calc);
  for (int id : {ID_READ_CARD, ID_WRITE_CARD, ID_INSERT_TRACK, ID_BLANK_TRACK})
    ShowWindow(GetDlgItem(window, id), reader ? SW_SHOW : SW_HIDE);
  set_text(window, ID_HELP, ports_card_reader_help(reader));
}

LRESULT CALLBACK modules_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      // The model is set up before the first refresh. ports_window is still null here while the
      // window is being created, so the handlers use their window argument.
      ports_window_init(&model, main_window_state.calc, &window_ops, window, shell.program_folder);
      make_controls(window);
      modules_refresh(window);
      return 0;
    case WM_SHOWWINDOW:
      // Ports may have changed while the window was hidden; wparam is nonzero when it is being
      // shown.
      if (wparam) modules_refresh(window);
      break;
    case WM_COMMAND:
      command(window, LOWORD(wparam), HIWORD(wparam));
      return 0;
    case MSG_CHOICES_CLOSED:
      choices_closed(window, (int)wparam);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      // The browser picks for this window, so it must not outlive it.
      module_browser_close();
      if (ports_window == window) ports_window = nullptr;
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void ports_window_show(HWND owner) {
  // The window is created once, then brought forward by later calls until it is closed.
  if (!ports_window) {
    RECT r = {0, 0, CLIENT_WIDTH, CLIENT_HEIGHT + modules_help_height()};
    AdjustWindowRectEx(&r, WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW);
    ports_window = tool_window_create(owner, TOOL_HP41_MODULES, L"VantrelModules", nullptr, 160, 160, r.right - r.left,
                                      r.bottom - r.top, WS_VISIBLE, nullptr);
  }
  if (!ports_window) return;
  ShowWindow(ports_window, SW_SHOW);
  SetForegroundWindow(ports_window);
}

HWND ports_window_handle() { return ports_window; }

void ports_window_refresh() {
  if (ports_window) modules_refresh(ports_window);
}

void modules_browser_picked(int port, int row) {
  if (port < 1 || port > 4) return;
  // picked counts from 0, so port 3 is stored in picked[2]. It is set before the list is filled,
  // as the model takes part in that, and it is kept even when the Ports window is closed.
  model.picked[port - 1] = row;
  if (!ports_window) return;
  modules_fill_choices(ports_window, port);
  // Finds the line by its item number, which for a catalog module is the row.
  select_item(GetDlgItem(ports_window, ID_CHOICES + port), row);
  char text[PORTS_TEXT_MAX];
  snprintf(text, sizeof text, "%s is picked for port %d: Load plugs it in.", catalog_modules[row].title, port);
  modules_set_status(ports_window, text);
  // With the focus on Load, a press of the space bar plugs the pick in.
  SetFocus(GetDlgItem(ports_window, ID_LOAD + port));
}

// Adds a module to the stored list of recent ones. The range is checked before the row is used as
// an index, and HP modules are left out.
void recent_modules_remember(int row) {
  if (row < 0 || row >= CATALOG_ROWS || catalog_modules[row].hp) return;
  char old_text[RECENT_MODULES_TEXT] = "", text[RECENT_MODULES_TEXT];
  registry_read_text("", "RecentModules", old_text, sizeof old_text);
  // The list keeps file names from catalog_keys, not row numbers. The old text is the input and
  // text the output, so they are separate buffers.
  recent_modules_add(old_text, catalog_keys[row].file, text, sizeof text);
  registry_write_text("", "RecentModules", text);
}
