/*
 * Shows and edits the devices on the HP-75's HP-IL loop: two drives, a printer and the DOSLINK
 * files. Each button edits a local copy of the settings, and only an accepted edit is saved, after
 * which the controls are filled again from the calculator's view. Clear pointer is the exception:
 * it acts on the calculator directly and has no settings to save. The window handle is kept from
 * WM_CREATE to WM_DESTROY, so that the opening command finds the existing window.
 */
#include <cstdio>
#include <cstring>

#include "core/capricorn/hp75_machine.h"
#include "hpil/lif/lif_volume.h"
#include "instance/calc.h"
#include "instance/hp75_loop_settings.h"
#include "instance/hp75_windows_view.h"
#include "native/main_window_state.h"
#include "native/win32/child_window.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/hp75_windows_win32.h"
#include "native/win32/win32_util.h"

namespace {

// The ids for drive controls come in pairs, the second drive being one higher: ID_EJECT + 1 is
// 509, for drive 2. The two loop switches run the other way, 512 for drive 2 and 513 for drive 1,
// so they are chosen by name and not by adding the index. A new id must not fall inside a pair.
enum {
  ID_PATH = 500,         // + drive index
  ID_DESCRIPTION = 502,  // + drive index
  ID_CHOOSE = 504,
  ID_NEW = 506,
  ID_EJECT = 508,
  ID_PROTECT = 510,
  ID_DRIVE2_ON = 512,
  ID_DRIVE1_ON = 513,
  ID_PRINTER_ON = 520,
  ID_DOSLINK_ON = 530,
  ID_DOS_IN = 531,
  ID_IN_CHOOSE = 532,
  ID_IN_NONE = 533,
  ID_DOS_OUT = 534,
  ID_OUT_CHOOSE = 535,
  ID_OUT_NONE = 536,
  ID_CLEAR = 537,
  ID_STATUS = 540,
  ID_CLOSE = 541,
  ID_MEDIUM = 600,
  MEDIA = 7,
  TEXT_MAX = 2400
};

const char* const caption = "HP-75 HP-IL Devices";
// Null while no such window exists.
HWND devices_window = nullptr;

void set_text(HWND window, int id, const char* text) {
  // The static buffer is shared by all calls, so this belongs to the window's thread alone. A text
  // that does not convert leaves the control as it was.
  static wchar_t wide[TEXT_MAX];
  if (win32_utf8_to_wide(text, wide, TEXT_MAX)) SetDlgItemTextW(window, id, wide);
}

// Positions are in client pixels and match the 716 by 512 client area the window is opened with.
// Controls that are never read or changed get the id -1.
void make_controls(HWND w) {
  new_child_window(w, "STATIC",
                   "The HP-IL loop in order, after any Large Screen. ASSIGN IO names the devices, for example D1, D2, "
                   "PR and DL.",
                   0, 12, 8, 692, 24, -1);
  for (int i = 0; i < 2; i++) {
    // The controls of a drive are placed relative to y: the Choose button sits at 98 for the first
    // drive and at 200 for the second.
    int y = i ? 138 : 36;
    new_child_window(w, "BUTTON", i ? "HDRIVE2: a drive" : "HDRIVE1: a drive", BS_GROUPBOX, 12, y, 692, 96, -1);
    // An automatic check box has already flipped when its click arrives, so command can read the
    // new state from it.
    new_child_window(w, "BUTTON", "On the loop", BS_AUTOCHECKBOX | WS_TABSTOP, 560, y + 22, 132, 22,
                     i ? ID_DRIVE2_ON : ID_DRIVE1_ON);
    new_child_window(w, "STATIC", "No medium", SS_PATHELLIPSIS, 24, y + 24, 524, 20, ID_PATH + i);
    new_child_window(w, "STATIC", "", 0, 24, y + 44, 668, 18, ID_DESCRIPTION + i);
    new_child_window(w, "BUTTON", "Choose...", BS_PUSHBUTTON | WS_TABSTOP, 24, y + 62, 96, 26, ID_CHOOSE + i);
    new_child_window(w, "BUTTON", "New...", BS_PUSHBUTTON | WS_TABSTOP, 128, y + 62, 96, 26, ID_NEW + i);
    new_child_window(w, "BUTTON", "Eject", BS_PUSHBUTTON | WS_TABSTOP, 232, y + 62, 96, 26, ID_EJECT + i);
    new_child_window(w, "BUTTON", "Write protected", BS_AUTOCHECKBOX | WS_TABSTOP, 344, y + 64, 180, 22,
                     ID_PROTECT + i);
  }
  new_child_window(w, "BUTTON", "LPRTER1: the printer", BS_GROUPBOX, 12, 240, 692, 52, -1);
  new_child_window(w, "BUTTON", "On the loop: it prints on the printer paper", BS_AUTOCHECKBOX | WS_TABSTOP, 24, 262,
                   400, 22, ID_PRINTER_ON);
  new_child_window(w, "BUTTON", "DOSLINK: files on this computer", BS_GROUPBOX, 12, 298, 692, 158, -1);
  new_child_window(w, "BUTTON", "On the loop", BS_AUTOCHECKBOX | WS_TABSTOP, 560, 320, 132, 22, ID_DOSLINK_ON);
  new_child_window(w, "STATIC", "PRINTER IS sends to the output file; the I/O ROM's ENTER reads the input file.", 0,
                   24, 322, 524, 20, -1);
  new_child_window(w, "STATIC", "In:", 0, 24, 352, 34, 20, -1);
  new_child_window(w, "STATIC", "", SS_PATHELLIPSIS, 60, 352, 424, 20, ID_DOS_IN);
  new_child_window(w, "BUTTON", "Choose...", BS_PUSHBUTTON | WS_TABSTOP, 492, 347, 96, 26, ID_IN_CHOOSE);
  new_child_window(w, "BUTTON", "None", BS_PUSHBUTTON | WS_TABSTOP, 596, 347, 96, 26, ID_IN_NONE);
  new_child_window(w, "STATIC", "Out:", 0, 24, 384, 34, 20, -1);
  new_child_window(w, "STATIC", "", SS_PATHELLIPSIS, 60, 384, 424, 20, ID_DOS_OUT);
  new_child_window(w, "BUTTON", "Choose...", BS_PUSHBUTTON | WS_TABSTOP, 492, 379, 96, 26, ID_OUT_CHOOSE);
  new_child_window(w, "BUTTON", "None", BS_PUSHBUTTON | WS_TABSTOP, 596, 379, 96, 26, ID_OUT_NONE);
  new_child_window(w, "BUTTON", "Clear pointer", BS_PUSHBUTTON | WS_TABSTOP, 60, 414, 140, 26, ID_CLEAR);
  new_child_window(w, "STATIC", "A change applies at once, to this HP-75 and every one opened after.", 0, 12, 466, 596,
                   40, ID_STATUS);
  new_child_window(w, "BUTTON", "Close", BS_PUSHBUTTON | WS_TABSTOP, 616, 470, 88, 30, ID_CLOSE);
}

void check(HWND w, int id, bool on) { CheckDlgButton(w, id, on ? BST_CHECKED : BST_UNCHECKED); }
void enable(HWND w, int id, bool on) { EnableWindow(GetDlgItem(w, id), on); }

// Fills the controls from one view of the calculator's settings, checks and enabled states
// included. The status line is left alone, so a message there survives a refresh.
void refresh(HWND w) {
  static hpil_devices_view_t v;
  hpil_devices_view(main_window_state.calc, &v);
  for (int i = 0; i < 2; i++) {
    const hpil_drive_view_t& d = v.drives[i];
    set_text(w, ID_PATH + i, d.path);
    set_text(w, ID_DESCRIPTION + i, d.description);
    check(w, ID_PROTECT + i, d.protect_checked);
    check(w, i ? ID_DRIVE2_ON : ID_DRIVE1_ON, d.on);
    enable(w, ID_CHOOSE + i, d.choose_enabled);
    enable(w, ID_NEW + i, d.new_enabled);
    enable(w, ID_EJECT + i, d.eject_enabled);
    enable(w, ID_PROTECT + i, d.protect_enabled);
  }
  check(w, ID_PRINTER_ON, v.printer_on);
  check(w, ID_DOSLINK_ON, v.doslink_on);
  set_text(w, ID_DOS_IN, v.dos_in);
  set_text(w, ID_DOS_OUT, v.dos_out);
  enable(w, ID_IN_NONE, v.in_none_enabled);
  enable(w, ID_OUT_NONE, v.out_none_enabled);
  enable(w, ID_CLEAR, v.clear_enabled);
}

// Saves first and refreshes after, so the controls show what the calculator took over and not
// merely what was clicked. The owner is repainted as well, because its picture may depend on the
// devices.
void save(HWND w, const hpil_device_settings_t* s, const char* text) {
  hpil_save_settings(main_window_state.calc, s);
  refresh(w);
  set_text(w, ID_STATUS, text);
  HWND owner = GetWindow(w, GW_OWNER);
  if (owner) InvalidateRect(owner, nullptr, FALSE);
}

// A file from a dialog; false when cancelled or refused as too long.
bool pick(HWND w, bool save_dialog, file_filter_id_t filter, char* path) {
  // An empty path gives the dialog no initial name, which matters because the caller's buffer is
  // static and still holds the last choice.
  path[0] = 0;
  if (!choose_file(w, path, save_dialog, filter)) return false;
  // The dialog allows longer paths than the settings can hold; the strict comparison leaves room
  // for the terminator.
  if (strlen(path) < HPIL_DEVICE_PATH_MAX) return true;
  message_box_utf8(w, "The path of that file is too long.", caption, MB_OK | MB_ICONWARNING);
  return false;
}

// The media menu under the button: the medium chosen, -1 when cancelled.
int choose_medium(HWND w, int button) {
  HMENU menu = CreatePopupMenu();
  const lif_medium_t* media = lif_standard_media();
  for (int i = 0; i < MEDIA; i++) {
    // An entry whose text does not convert is left out, but the others keep their ids, so an id
    // still gives the right index.
    wchar_t wide[128];
    if (win32_utf8_to_wide(media[i].text, wide, 128)) AppendMenuW(menu, MF_STRING, ID_MEDIUM + i, wide);
  }
  // The last medium, id 606, is the default item and is shown in bold.
  SetMenuDefaultItem(menu, ID_MEDIUM + MEDIA - 1, FALSE);
  RECT r;
  GetWindowRect(GetDlgItem(w, button), &r);
  // TPM_RETURNCMD makes the call return the chosen id and send no WM_COMMAND; 0 means the menu was
  // dismissed.
  int id = (int)TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0, w, nullptr);
  DestroyMenu(menu);
  // Id 603 gives medium 3, and the 0 of a dismissed menu falls outside the range and gives -1.
  return id >= ID_MEDIUM && id < ID_MEDIUM + MEDIA ? id - ID_MEDIUM : -1;
}

void command(HWND w, int id) {
  // Tested before the calculator, so the window can be closed even when no HP-75 is open.
  if (id == ID_CLOSE) {
    DestroyWindow(w);
    return;
  }
  calc_t* calc = main_window_state.calc;
  if (!calc || !calc->sim || !capricorn_machine(calc->sim)) return;
  hpil_device_settings_t s;
  // The edits below change this copy alone. Every early return drops it and leaves the
  // calculator's settings as they were.
  hpil_copy_settings(calc, &s);
  static char path[CHOOSE_FILE_PATH_MAX];
  char text[TEXT_MAX] = "";
  bool ok = false;
  switch (id) {
    case ID_CHOOSE:
    case ID_CHOOSE + 1: {
      if (!pick(w, false, FILTER_LIF_IMAGES, path)) return;
      // The edit functions count the drives from 1: button 505 gives 505 - 504 + 1, drive 2.
      ok = hpil_edit_drive_image(&s, id - ID_CHOOSE + 1, path, text, sizeof text);
      if (!ok) {
        message_box_utf8(w, text, caption, MB_OK | MB_ICONWARNING);
        // The refusal also stays in the status line after the message box is closed.
        set_text(w, ID_STATUS, text);
        return;
      }
      break;
    }
    case ID_NEW:
    case ID_NEW + 1: {
      int medium = choose_medium(w, id);
      // The medium is asked for first, and cancelling either the menu or the file dialog ends the
      // command with nothing changed.
      if (medium < 0 || !pick(w, true, FILTER_LIF_NEW, path)) return;
      ok = hpil_edit_drive_new(&s, id - ID_NEW + 1, medium, path, text, sizeof text);
      if (!ok) {
        message_box_utf8(w, text, caption, MB_OK | MB_ICONWARNING);
        set_text(w, ID_STATUS, text);
        return;
      }
      break;
    }
    case ID_EJECT:
    case ID_EJECT + 1:
      ok = hpil_edit_drive_eject(&s, id - ID_EJECT + 1, text, sizeof text);
      break;
    case ID_PROTECT:
    case ID_PROTECT + 1:
      // The box has already changed, so its state is the protection the user now wants.
      ok = hpil_edit_drive_protect(&s, id - ID_PROTECT + 1, IsDlgButtonChecked(w, id) == BST_CHECKED, text, sizeof text);
      break;
    case ID_DRIVE1_ON:
      // The loop switches pass the device's bit and not the state of the box; the refresh after
      // saving sets the box from the saved settings.
      ok = hpil_edit_loop_bit(&s, HPIL_DEVICE_DRIVE1, text, sizeof text);
      break;
    case ID_DRIVE2_ON:
      ok = hpil_edit_loop_bit(&s, HPIL_DEVICE_DRIVE2, text, sizeof text);
      break;
    case ID_PRINTER_ON:
      ok = hpil_edit_loop_bit(&s, HPIL_DEVICE_PRINTER, text, sizeof text);
      break;
    case ID_DOSLINK_ON:
      ok = hpil_edit_loop_bit(&s, HPIL_DEVICE_DOSLINK, text, sizeof text);
      break;
    case ID_IN_CHOOSE:
      if (!pick(w, false, FILTER_ALL_FILES, path)) return;
      ok = hpil_edit_doslink_file(&s, 0, path, text, sizeof text);
      break;
    case ID_IN_NONE:
      // A null path takes the file away; the second argument is 0 for the input file and 1 for the
      // output file.
      ok = hpil_edit_doslink_file(&s, 0, nullptr, text, sizeof text);
      break;
    case ID_OUT_CHOOSE:
      if (!pick(w, true, FILTER_DATA_FILES, path)) return;
      ok = hpil_edit_doslink_file(&s, 1, path, text, sizeof text);
      if (!ok) {
        message_box_utf8(w, text, caption, MB_OK | MB_ICONWARNING);
        return;
      }
      break;
    case ID_OUT_NONE:
      ok = hpil_edit_doslink_file(&s, 1, nullptr, text, sizeof text);
      break;
    case ID_CLEAR:
      // Works on the calculator at once, so this case returns and does not reach the save below.
      hpil_clear_pointer(calc);
      set_text(w, ID_STATUS,
               "Clear pointer: the next read starts the input file again, and the next write starts the output file "
               "over (CLEAR LOOP does the same).");
      return;
    default:
      return;
  }
  // The text written by the edit becomes the status line once the settings are saved.
  if (ok) save(w, &s, text);
}

}  // namespace

LRESULT CALLBACK hp75_hpil_devices_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      // Stored before the controls are made, so the handle is known for the whole life of the
      // window.
      devices_window = window;
      make_controls(window);
      refresh(window);
      return 0;
    case WM_SHOWWINDOW:
      // The settings may have changed while the window was hidden, so it is filled again each time
      // it is shown.
      if (wparam) refresh(window);
      break;
    case WM_COMMAND:
      // Other notifications from the controls are ignored; only a click starts a command.
      if (HIWORD(wparam) == BN_CLICKED) command(window, LOWORD(wparam));
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      // The handle is cleared so that the next opening makes a new window and does not use a
      // destroyed one.
      if (devices_window == window) devices_window = nullptr;
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND hp75_hpil_devices_window() { return devices_window; }
