/*
 * Builds the modal Settings window from a list of control descriptions, shows settings_active in
 * it, and on OK commits the new values and applies them to the running program. The shared state
 * sw ties the steps together. settings_window_open must set sw.kind before it creates the window,
 * because WM_CREATE arrives inside CreateWindowExW and controls_create reads the kind there. OK
 * interprets the controls with that same kind. OK, Cancel and the close box all end in
 * close_window, which gives the main window back its input.
 */
#include "native/win32/settings_window_win32.h"

#include "core/debug/disasm_style.h"
#include "core/sim/sim.h"
#include "core/sound/beeper.h"
#include "instance/calc.h"
#include "instance/face_skin/skin_state.h"
#include "instance/paper_area.h"
#include "native/capabilities.h"
#include "native/settings_dialog.h"
#include "native/win32/paper_window_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"
#include "peripherals/printer/printer_kind.h"
#include "programs/keymap/keymap.h"

namespace {

// window is null while no Settings window exists, and that is what keeps a second one from being
// created. kind is a snapshot taken at opening, so filling and reading the controls agree.
struct settings_window_t {
  HWND window;
  HWND main_window;
  settings_window_kind_t kind;
} sw;

// Without a calculator the beep box is off, the paper list is on and each dialect is enabled. A
// calculator without a simulator also leaves all dialects enabled, since there is no instruction
// set to ask.
settings_window_kind_t kind_for(calc_t* calc) {
  settings_window_kind_t k = {};
  k.beep_box = calc && calc_has_beeper(calc);
  printer_view_t view = {};
  if (calc) view = calc_printer_view(calc);
  k.paper_list = !calc || paper_has_printer(&view);
  k.paper_41_style = calc && paper_kind_is_41_style(&view);
  for (int i = 0; i < SETTINGS_DIALECTS; i++)
    k.dialect_enabled[i] = !calc || !calc->sim || mnemonic_style_supported(calc->sim->ops, i);
  return k;
}

HWND control_create(HWND parent, const settings_control_t& c) {
  const wchar_t* cls = L"Button";
  DWORD style = WS_CHILD | WS_VISIBLE;
  switch (c.kind) {
    case SETTINGS_GROUP: style |= BS_GROUPBOX; break;
    case SETTINGS_CHECK: style |= BS_AUTOCHECKBOX | WS_TABSTOP; break;
    case SETTINGS_LABEL: cls = L"Static"; break;
    case SETTINGS_LIST: cls = L"ComboBox", style |= CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL; break;
    case SETTINGS_RADIO:
      // Only the first dialect button starts a group and takes Tab. The arrow keys then move
      // within the group, and checking one button by hand clears the others, up to the next
      // control with WS_GROUP.
      style |= BS_AUTORADIOBUTTON | (c.id == SETTINGS_CTRL_DIALECT_FIRST ? WS_GROUP | WS_TABSTOP : 0);
      break;
    case SETTINGS_DEFAULT_BUTTON: style |= BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP; break;
    case SETTINGS_BUTTON: style |= BS_PUSHBUTTON | WS_TABSTOP; break;
  }
  wchar_t text[400];
  // The text of a list holds its items, not a caption, so the window text stays empty. A failed
  // conversion also leaves an empty text.
  if (!win32_utf8_to_wide(c.kind == SETTINGS_LIST ? "" : c.text, text, 400)) text[0] = 0;
  HWND h = CreateWindowExW(0, cls, text, style, c.x, c.y, c.w, c.h, parent, (HMENU)(INT_PTR)c.id, shell.instance, nullptr);
  if (h && shell.ui_font) SendMessageW(h, WM_SETFONT, (WPARAM)shell.ui_font, FALSE);
  if (h && c.kind == SETTINGS_LIST) {
    // Items are separated by newlines: "A\nB" adds A and then B. A final newline adds no empty
    // item, because the loop ends at the terminating zero.
    for (const char* p = c.text; *p;) {
      const char* end = p;
      while (*end && *end != '\n') end++;
      char item[128];
      // An item is cut at 127 bytes to leave room for the zero, while p still moves past the whole
      // item.
      size_t n = (size_t)(end - p) < sizeof item - 1 ? (size_t)(end - p) : sizeof item - 1;
      memcpy(item, p, n);
      item[n] = 0;
      wchar_t wide[128];
      if (win32_utf8_to_wide(item, wide, 128)) SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)wide);
      p = *end ? end + 1 : end;
    }
  }
  return h;
}

void controls_create(HWND window) {
  settings_control_t controls[SETTINGS_CONTROLS_MAX];
  int n = settings_window_controls(&sw.kind, controls, SETTINGS_CONTROLS_MAX);
  for (int i = 0; i < n; i++) control_create(window, controls[i]);
  settings_controls_t c = settings_controls_from(&settings_active, &sw.kind);
  // The check boxes have the ids 10 + index, and ok_pressed reads them back by the same rule. For
  // the lists, the position of an item is the value itself, so the order of the items matters.
  for (int i = 0; i < SETTINGS_CHECKS; i++) CheckDlgButton(window, 10 + i, c.checks[i] ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window, SETTINGS_CTRL_BEEP, c.beep ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageW(window, SETTINGS_CTRL_CHOOSE, CB_SETCURSEL, (WPARAM)c.choose, 0);
  SendDlgItemMessageW(window, SETTINGS_CTRL_SCALING, CB_SETCURSEL, (WPARAM)c.scaling, 0);
  SendDlgItemMessageW(window, SETTINGS_CTRL_PAPER, CB_SETCURSEL, (WPARAM)c.paper, 0);
  SendDlgItemMessageW(window, SETTINGS_CTRL_KEYBOARD, CB_SETCURSEL, (WPARAM)c.keyboard, 0);
  for (int i = 0; i < SETTINGS_DIALECTS; i++) {
    CheckDlgButton(window, SETTINGS_CTRL_DIALECT_FIRST + i, i == c.dialect ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(window, SETTINGS_CTRL_DIALECT_FIRST + i), sw.kind.dialect_enabled[i]);
  }
}

// A list with no selection answers CB_ERR and a control that does not exist answers 0; both are
// read as 0.
int selection(HWND window, int id) {
  LRESULT r = SendDlgItemMessageW(window, id, CB_GETCURSEL, 0, 0);
  return r == CB_ERR ? 0 : (int)r;
}

void close_window(HWND window) {
  HWND main_window = sw.main_window;
  // The main window is enabled before the destroy. Were it still disabled then, Windows could not
  // activate it and might bring another program's window to the front.
  EnableWindow(main_window, TRUE);
  DestroyWindow(window);
  sw.window = nullptr;
  SetActiveWindow(main_window);
}

void ok_pressed(HWND window) {
  settings_controls_t c = {};
  for (int i = 0; i < SETTINGS_CHECKS; i++) c.checks[i] = IsDlgButtonChecked(window, 10 + i) == BST_CHECKED;
  c.beep = IsDlgButtonChecked(window, SETTINGS_CTRL_BEEP) == BST_CHECKED;
  c.choose = selection(window, SETTINGS_CTRL_CHOOSE);
  c.scaling = selection(window, SETTINGS_CTRL_SCALING);
  c.paper = selection(window, SETTINGS_CTRL_PAPER);
  c.keyboard = selection(window, SETTINGS_CTRL_KEYBOARD);
  for (int i = 0; i < SETTINGS_DIALECTS; i++)
    if (IsDlgButtonChecked(window, SETTINGS_CTRL_DIALECT_FIRST + i) == BST_CHECKED) c.dialect = i;
  // Copied before the commit, because the beeper test below compares the old flags with the new
  // ones in settings_active.
  settings_t old = settings_active;
  settings_t changed = settings_from_controls(&old, &c, &sw.kind);
  // When the write fails, nothing has been applied yet and the window stays open with the user's
  // choices.
  if (!settings_commit(&changed)) {
    message_box_utf8(window, settings_write_failed_text, "Settings", MB_OK | MB_ICONERROR);
    return;
  }
  bool beep_on = !(settings_active.flags & SETTINGS_BEEP_OFF);
  // The XOR leaves the bit set only when the beeper choice changed, so an unchanged choice does
  // not touch the beeper. The flag means off: going from set to clear enables the beeper without a
  // reset.
  if ((old.flags ^ settings_active.flags) & SETTINGS_BEEP_OFF) {
    beeper_enable(beep_on);
    if (!beep_on) beeper_reset();
  }
  mnemonic_style_set((int)settings_active.dialect);
  calc_t* calc = main_window_state.calc;
  // Keys are released before the keymap changes, so none pressed under the old mapping stays down
  // under the new one.
  if (calc) calc_release_all_keys(calc);
  keymap_mode_set((settings_active.flags & SETTINGS_KEYMAP_ALPHABETIC) ? KEYMAP_ALPHABETIC : KEYMAP_SEMANTIC);
  if (calc) {
    skin_refresh_keyboard_mappings(calc);
    InvalidateRect(sw.main_window, nullptr, FALSE);
  }
  window_chrome_apply(sw.main_window);
  if (HWND paper = paper_window_handle()) InvalidateRect(paper, nullptr, FALSE);
  close_window(window);
}

}  // namespace

HWND settings_window_handle() { return sw.window; }

void settings_window_open(HWND main_window) {
  if (sw.window) {
    SetForegroundWindow(sw.window);
    return;
  }
  sw.main_window = main_window;
  sw.kind = kind_for(main_window_state.calc);
  HWND w = CreateWindowExW(WS_EX_DLGMODALFRAME, L"VantrelSettings", L"Settings", WS_CAPTION | WS_SYSMENU, 100, 100,
                           SETTINGS_WIDTH, settings_window_height(&sw.kind), main_window, nullptr, shell.instance,
                           nullptr);
  // The main window is disabled only after this check, so a failed creation leaves it usable.
  if (!w) return;
  EnableWindow(main_window, FALSE);
  ShowWindow(w, SW_SHOW);
  SetFocus(GetDlgItem(w, SETTINGS_CTRL_ALWAYS_ON_TOP));
}

LRESULT CALLBACK settings_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      sw.window = window;
      controls_create(window);
      return 0;
    case WM_COMMAND:
      // Notifications of the other controls are ignored, since their state is read at OK. The
      // window may be gone after ok_pressed, but the next test looks only at wparam.
      if (LOWORD(wparam) == IDOK) ok_pressed(window);
      if (LOWORD(wparam) == IDCANCEL) close_window(window);
      return 0;
    // Handled here because DefWindowProcW would destroy the window and leave the main window
    // disabled.
    case WM_CLOSE:
      close_window(window);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
