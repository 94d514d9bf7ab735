/*
 * Runs the window that changes the plug-in hardware of the emulated HP-75: its three ports, its
 * memory module and its Expansion Pod. A button click passes through command to the handler for
 * that part, which asks where something would be replaced or lost, sets the status line, carries
 * out the change and reports. Reporting rereads the machine's state into the controls, so they
 * show what the machine holds and not what was requested. The handlers use the current calculator
 * without testing it, and rely on command having done so.
 */
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_modules.h"
#include "core/util/strings.h"
#include "instance/calc.h"
#include "instance/hp75_modules_command.h"
#include "instance/hp75_windows_view.h"
#include "native/main_window_state.h"
#include "native/win32/child_window.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/hp75_windows_win32.h"
#include "native/win32/menus_win32.h"
#include "native/win32/win32_util.h"

namespace {

// The label, list, load and remove values are bases: the control of port n has the base plus n, so
// port 2 uses 402, 412, 422 and 432. The bases themselves belong to no control, and a new id must
// stay out of the three values after each.
enum {
  ID_LABEL = 400,
  ID_LIST = 410,
  ID_LOAD = 420,
  ID_REMOVE = 430,
  ID_STATUS = 440,
  ID_CLOSE = 441,
  ID_MEMORY_TEXT = 450,
  ID_MEMORY = 451,
  ID_POD_TEXT = 460,
  ID_POD_SIZE = 461,
  ID_POD = 462,
  TEXT_MAX = 600
};

const char* const caption = "HP-75 Modules";
// Set while the window exists and null otherwise; the window procedure keeps it.
HWND modules_window = nullptr;

// Text that does not convert leaves the control with what it showed before.
void set_text(HWND window, int id, const char* text) {
  wchar_t wide[TEXT_MAX];
  if (win32_utf8_to_wide(text, wide, TEXT_MAX)) SetDlgItemTextW(window, id, wide);
}

void status(HWND window, const char* text) { set_text(window, ID_STATUS, text); }

void make_controls(HWND w) {
  new_child_window(w, "STATIC", "The HP-75C's three front ports, left to right.", 0, 12, 8, 692, 24, -1);
  for (int n = 1; n <= 3; n++) {
    // The group boxes are 224 wide and 10 apart: x is 12, 246 and 480, so the third ends at 704,
    // level with the 692 wide boxes below.
    int x = 12 + 234 * (n - 1);
    char title[16];
    snprintf(title, sizeof title, "Port %d", n);
    new_child_window(w, "BUTTON", title, BS_GROUPBOX, x, 36, 224, 150, -1);
    new_child_window(w, "STATIC", "", 0, x + 12, 62, 200, 24, ID_LABEL + n);
    // The height of a drop-down list includes its opened part, hence 300 for a control that looks
    // one line high.
    new_child_window(w, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, x + 12, 92, 200, 300, ID_LIST + n);
    new_child_window(w, "BUTTON", "Load", BS_PUSHBUTTON | WS_TABSTOP, x + 12, 136, 96, 28, ID_LOAD + n);
    new_child_window(w, "BUTTON", "Remove", BS_PUSHBUTTON | WS_TABSTOP, x + 116, 136, 96, 28, ID_REMOVE + n);
  }
  new_child_window(w, "BUTTON", "Memory slot: 8 KB memory module", BS_GROUPBOX, 12, 196, 692, 66, -1);
  new_child_window(w, "STATIC", "", 0, 24, 226, 560, 24, ID_MEMORY_TEXT);
  new_child_window(w, "BUTTON", "Add", BS_PUSHBUTTON | WS_TABSTOP, 596, 220, 96, 28, ID_MEMORY);
  new_child_window(w, "BUTTON", "Expansion Pod (HP 82718A)", BS_GROUPBOX, 12, 272, 692, 66, -1);
  new_child_window(w, "STATIC", "Not attached", 0, 24, 302, 456, 24, ID_POD_TEXT);
  HWND sizes = new_child_window(w, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP, 488, 298, 100, 200, ID_POD_SIZE);
  SendMessageW(sizes, CB_ADDSTRING, 0, (LPARAM)L"32 KB");
  SendMessageW(sizes, CB_ADDSTRING, 0, (LPARAM)L"64 KB");
  SendMessageW(sizes, CB_SETCURSEL, 0, 0);
  new_child_window(w, "BUTTON", "Attach", BS_PUSHBUTTON | WS_TABSTOP, 596, 296, 96, 28, ID_POD);
  new_child_window(w, "STATIC",
                   "Changes are made with the HP-75 off, as on a real one: it is turned off (SHIFT ATTN) for the "
                   "change and on again. Its memory is kept, unless the memory module comes out.",
                   0, 12, 350, 596, 44, ID_STATUS);
  new_child_window(w, "BUTTON", "Close", BS_PUSHBUTTON | WS_TABSTOP, 616, 354, 88, 30, ID_CLOSE);
}

// The list's entries: "Choose..." (-1), the catalog rows found (their
// index), "From file..." (-2).
void add_item(HWND list, const char* text, LPARAM data) {
  wchar_t wide[128];
  if (!win32_utf8_to_wide(text, wide, 128)) return;
  // The data goes to the index the list returns. A negative index means the entry was not added,
  // and there is nothing to attach the data to.
  LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)wide);
  if (at >= 0) SendMessageW(list, CB_SETITEMDATA, (WPARAM)at, data);
}

// Rebuilds the controls from a fresh view of the machine. Without a view they stay as they are.
// The status line is left alone, so a message set before a refresh survives it.
void refresh(HWND w) {
  hp75_modules_view_t v;
  if (!hp75_modules_view(main_window_state.calc, &v)) return;
  const hp75_catalog_entry_t* catalog = hp75_module_catalog();
  for (int n = 1; n <= 3; n++) {
    const hp75_port_view_t& p = v.ports[n - 1];
    set_text(w, ID_LABEL + n, p.label);
    set_text(w, ID_LOAD + n, p.load);
    HWND list = GetDlgItem(w, ID_LIST + n);
    // The list is emptied and filled again, which drops the user's selection: after a change or a
    // new showing, the port is back at "Choose...".
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    add_item(list, "Choose...", -1);
    // The view holds positions in the catalog, not entries. The position also becomes the item's
    // data, so load_port can look the entry up directly.
    for (int i = 0; i < v.catalog_count; i++) add_item(list, catalog[v.catalog[i]].title, v.catalog[i]);
    add_item(list, "From file...", -2);
    SendMessageW(list, CB_SETCURSEL, 0, 0);
    EnableWindow(list, p.list_enabled);
    EnableWindow(GetDlgItem(w, ID_LOAD + n), p.load_enabled);
    EnableWindow(GetDlgItem(w, ID_REMOVE + n), p.remove_enabled);
  }
  set_text(w, ID_MEMORY_TEXT, v.memory_text);
  set_text(w, ID_MEMORY, v.memory_button);
  set_text(w, ID_POD_TEXT, v.pod_text);
  set_text(w, ID_POD, v.pod_button);
  EnableWindow(GetDlgItem(w, ID_POD), v.pod_button_enabled);
  HWND sizes = GetDlgItem(w, ID_POD_SIZE);
  EnableWindow(sizes, v.pod_size_enabled);
  // While the size cannot be chosen, the list shows the one the view gives. Otherwise the user's
  // own selection is kept across refreshes.
  if (!v.pod_size_enabled) SendMessageW(sizes, CB_SETCURSEL, (WPARAM)v.pod_size_index, 0);
}

// Brings the menu bar, this window and the owner's picture in line with the machine after a
// change.
void changed(HWND w) {
  HWND owner = GetWindow(w, GW_OWNER);
  if (owner) menu_bar_refresh(owner);
  refresh(w);
  if (owner) InvalidateRect(owner, nullptr, FALSE);
}

bool ask(HWND w, const char* text, bool warning) {
  // A warning makes No the default button, so pressing Enter by habit does not lose anything.
  UINT flags = MB_YESNO | (warning ? MB_ICONWARNING | MB_DEFBUTTON2 : MB_ICONQUESTION);
  return message_box_utf8(w, text, caption, flags) == IDYES;
}

// A failure appears both in a box and on the status line, where it stays after the box is closed.
// The controls are reread in both cases, as the machine's state decides what they show.
void report(HWND w, bool ok, const char* success, const char* failure) {
  if (ok) {
    status(w, success);
  } else {
    message_box_utf8(w, failure, caption, MB_OK | MB_ICONERROR);
    status(w, failure);
  }
  changed(w);
}

void label_of(int port, char* text, size_t size) {
  hp75_machine_t* m = capricorn_machine(main_window_state.calc->sim);
  hp75_port_label(m, port, text, size);
}

void load_port(HWND w, int n) {
  HWND list = GetDlgItem(w, ID_LIST + n);
  LRESULT at = SendMessageW(list, CB_GETCURSEL, 0, 0);
  // With nothing selected the index is negative, and the case is treated like "Choose...".
  LPARAM data = at >= 0 ? SendMessageW(list, CB_GETITEMDATA, (WPARAM)at, 0) : -1;
  char text[TEXT_MAX], file[CHOOSE_FILE_PATH_MAX] = "";
  if (data == -1) {
    snprintf(text, sizeof text, "Choose a module for port %d first.", n);
    status(w, text);
    return;
  }
  if (data == -2) {
    if (!choose_file(w, file, false, FILTER_HP75_ROM)) return;
  } else {
    // The data is neither -1 nor -2 here, so it is a position in the catalog.
    snprintf(file, sizeof file, "%s", hp75_module_catalog()[data].file);
  }
  // A module of the ROM folder goes by its plain name.
  hp75_machine_t* m = capricorn_machine(main_window_state.calc->sim);
  const char* base = path_basename(file);
  char inside[CHOOSE_FILE_PATH_MAX + 8];
  snprintf(inside, sizeof inside, "%s\\%s", m->rom_folder, base);
  // The comparison ignores case. With the ROM folder C:\ROMS, picking c:\roms\A.BIN gives A.BIN,
  // while D:\A.BIN keeps its full path. Catalog entries always take the plain name.
  const char* name = str_equal_nocase(inside, file) || data >= 0 ? base : file;
  char old_label[96], new_label[96];
  // The old label is read before the command, because afterwards the port answers with its new
  // content.
  label_of(n, old_label, sizeof old_label);
  // The Diagnostic ROM is recognised by file name alone, from whatever folder it comes, and has
  // its own warning in place of the question about replacing.
  if (str_equal_nocase(base, "DIAG75.BIN")) {
    if (!ask(w,
             "Start the Diagnostic ROM? It takes over the calculator and uses its memory for tests. Removing it "
             "restores the memory from before the tests.",
             true))
      return;
  } else if (strcmp(old_label, "Empty") != 0 && !m->diagnostic_rom) {
    char title[96];
    snprintf(title, sizeof title, "%s", data >= 0 ? hp75_module_catalog()[data].title : base);
    snprintf(text, sizeof text,
             "Replace %s in port %d with %s?\n\nThe HP-75 is turned off for the change and on again, as a real one "
             "must be. Its memory is kept.",
             old_label, n, title);
    if (!ask(w, text, false)) return;
  }
  status(w, "Turning the HP-75 off for the change...");
  UpdateWindow(w);
  char msg[TEXT_MAX] = "";
  bool ok = hp75_port_command(main_window_state.calc, n, name, msg, sizeof msg);
  // Read again after the command, so the success text names what the port now holds. After a
  // failure report uses msg and this text is dropped.
  label_of(n, new_label, sizeof new_label);
  snprintf(text, sizeof text, "%s is in port %d.", new_label, n);
  report(w, ok, text, msg);
}

void remove_port(HWND w, int n) {
  hp75_machine_t* m = capricorn_machine(main_window_state.calc->sim);
  char label[96], text[TEXT_MAX];
  label_of(n, label, sizeof label);
  // Both conditions are needed: the diagnostic mode may be on while another port is the one being
  // emptied, and then the usual text applies.
  bool diag = m->diagnostic_rom && str_equal_nocase(path_basename(hp75_machine_port_name(m, n)), "DIAG75.BIN");
  snprintf(text, sizeof text, "Remove %s from port %d?\n\n%s", label, n,
           diag ? "The HP-75 restarts in normal mode."
                : "The HP-75 is turned off for the change and on again, as a real one must be. Its memory is kept.");
  if (!ask(w, text, false)) return;
  status(w, "Turning the HP-75 off for the change...");
  UpdateWindow(w);
  char msg[TEXT_MAX] = "";
  // A null name asks for the port to be emptied.
  bool ok = hp75_port_command(main_window_state.calc, n, nullptr, msg, sizeof msg);
  snprintf(text, sizeof text, "Port %d is empty.", n);
  report(w, ok, text, msg);
}

void memory(HWND w) {
  hp75_machine_t* m = capricorn_machine(main_window_state.calc->sim);
  // The wanted state, the opposite of the present one. It is fixed before the command, since the
  // success text still needs the direction after the module has changed. Only taking the module
  // out asks first.
  bool in = !m->ram_module;
  if (!in && !ask(w,
                  "Take the 8 KB memory module out?\n\nThe HP-75 loses its memory, as a real one does: its programs "
                  "and files are cleared, and it starts again and asks for the time.",
                  true))
    return;
  status(w, "Turning the HP-75 off for the change...");
  UpdateWindow(w);
  char msg[TEXT_MAX] = "";
  bool ok = hp75_memory_module_command(main_window_state.calc, in, msg, sizeof msg);
  report(w, ok,
         in ? "The 8 KB memory module is in: the HP-75 has 24 KB of memory."
            : "The memory module is out: the HP-75 has 16 KB of memory, cleared.",
         msg);
}

void pod(HWND w) {
  calc_t* calc = main_window_state.calc;
  bool attach = hp75_expansion_pod_kb(calc) == 0;
  if (!attach && !ask(w,
                      "Take the Expansion Pod away?\n\nThe files on its electronic disc (\":XMEM\") are lost. The "
                      "HP-75's own memory is kept.",
                      true))
    return;
  // A size of 0 takes the pod away. To attach, list index 1 gives 64 KB and anything else, no
  // selection included, gives 32 KB.
  uint32_t kb = !attach ? 0 : SendDlgItemMessageW(w, ID_POD_SIZE, CB_GETCURSEL, 0, 0) == 1 ? 64 : 32;
  status(w, "Turning the HP-75 off for the change...");
  UpdateWindow(w);
  char msg[TEXT_MAX] = "", text[TEXT_MAX];
  bool ok = hp75_expansion_pod_command(calc, kb, msg, sizeof msg);
  if (attach)
    snprintf(text, sizeof text, "The Expansion Pod is attached with %u KB. INITIALIZE \":XMEM\" prepares its disc.", kb);
  else
    snprintf(text, sizeof text, "The Expansion Pod is away: port 3 is empty.");
  report(w, ok, text, msg);
}

void command(HWND w, int id, int code) {
  // Close is handled before the machine is tested, so the window can be closed with no HP-75
  // present.
  if (id == ID_CLOSE) {
    DestroyWindow(w);
    return;
  }
  calc_t* calc = main_window_state.calc;
  // Lists and labels send their notifications through here too; only a click, code 0, goes on.
  if (!calc || !calc->sim || !capricorn_machine(calc->sim) || code != BN_CLICKED) return;
  // The range test turns an id back into a port: 422 is above 420 and at most 423, so it loads
  // port 2.
  if (id > ID_LOAD && id <= ID_LOAD + 3) load_port(w, id - ID_LOAD);
  if (id > ID_REMOVE && id <= ID_REMOVE + 3) remove_port(w, id - ID_REMOVE);
  if (id == ID_MEMORY) memory(w);
  if (id == ID_POD) pod(w);
}

}  // namespace

LRESULT CALLBACK hp75_modules_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      modules_window = window;
      make_controls(window);
      refresh(window);
      return 0;
    case WM_SHOWWINDOW:
      // The machine may have changed while the window was hidden, so it is reread whenever the
      // window is shown.
      if (wparam) refresh(window);
      break;
    case WM_COMMAND:
      command(window, LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      // Clears the handle so that hp75_modules_window stops returning a destroyed window.
      if (modules_window == window) modules_window = nullptr;
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND hp75_modules_window() { return modules_window; }
