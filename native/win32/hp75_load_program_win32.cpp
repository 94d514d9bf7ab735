/*
 * Reads a file picked for the HP-75, lets the user choose among the files it holds and loads those
 * into the running calculator. The command reads the list, takes its preset choices, shows the
 * modal dialog only when the list calls for it, and then asks about names already in memory.
 * Dialog and command share one dialog_t, whose flags run in list order. The dialog rewrites them
 * only on Load, so Cancel has nothing to undo. Once the read has been tried, every way out frees
 * the list.
 */
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "core/util/strings.h"
#include "hpil/lif/hp75_files.h"
#include "instance/calc.h"
#include "instance/hp75_automation.h"
#include "instance/hp75_load_program.h"
#include "instance/hp75_windows_view.h"
#include "native/main_window_state.h"
#include "native/win32/child_window.h"
#include "native/win32/hp75_windows_win32.h"
#include "native/win32/win32_util.h"

namespace {

// The client size is in pixels, like the positions in init: the widest controls start at 12 and
// are 616 wide, so they end at 628 and leave a margin of 12 inside the 640.
enum { ID_LIST = 700, ID_NOTE = 701, CLIENT_W = 640, CLIENT_H = 380, TEXT_MAX = 2048 };

const char* const caption = "Load Program";

struct dialog_t {
  hp75_file_list_t* list;
  const char* file_name;
  // One flag per file, found by row number, so the rows have to stay in list order.
  std::vector<uint8_t> chosen;
};

void column(HWND list, int index, const wchar_t* title, int width, int format) {
  LVCOLUMNW c = {};
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  c.pszText = (wchar_t*)title;
  c.cx = width;
  c.fmt = format;
  SendMessageW(list, LVM_INSERTCOLUMNW, (WPARAM)index, (LPARAM)&c);
}

// Column 0 inserts the row and the other columns fill it in, so column 0 must be written first.
// Text that does not convert leaves the cell empty.
void cell(HWND list, int row, int sub, const char* text) {
  wchar_t wide[256];
  if (!win32_utf8_to_wide(text, wide, 256)) wide[0] = 0;
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = sub;
  item.pszText = wide;
  SendMessageW(list, sub ? LVM_SETITEMTEXTW : LVM_INSERTITEMW, (WPARAM)row, (LPARAM)&item);
}

// A check box is the row's state image, kept in bits 12 to 15: image 1 is unchecked and image 2
// checked, so a checked row has 0x2000. is_checked shifts that back down to 2.
void set_checked(HWND list, int row, bool on) {
  LVITEMW item = {};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
  SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&item);
}

bool is_checked(HWND list, int row) {
  return ((SendMessageW(list, LVM_GETITEMSTATE, (WPARAM)row, LVIS_STATEIMAGEMASK) >> 12) & 0xF) == 2;
}

void init(HWND w, dialog_t* d) {
  // The pointer is stored before any row exists, because checking a row already sends
  // LVN_ITEMCHANGING to dialog_proc, which needs the list.
  SetWindowLongPtrW(w, DWLP_USER, (LONG_PTR)d);
  // The template gives its size in dialog units, so the window is resized here: the frame is added
  // around the wanted client area in pixels.
  RECT r = {0, 0, CLIENT_W, CLIENT_H};
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrW(w, GWL_STYLE), FALSE, (DWORD)GetWindowLongPtrW(w, GWL_EXSTYLE));
  SetWindowPos(w, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  char text[600];
  snprintf(text, sizeof text, "%s, %s: check the files to load into the HP-75's memory.", d->file_name, d->list->title);
  new_child_window(w, "STATIC", text, 0, 12, 10, 616, 20, -1);
  HWND list = new_child_window(w, "SysListView32", "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 12,
                               36, 616, 276, ID_LIST);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  column(list, 0, L"Name", 100, LVCFMT_LEFT);
  column(list, 1, L"Type", 110, LVCFMT_LEFT);
  column(list, 2, L"Bytes", 64, LVCFMT_RIGHT);
  column(list, 3, L"Date", 116, LVCFMT_LEFT);
  column(list, 4, L"", 200, LVCFMT_LEFT);
  for (int i = 0; i < d->list->count; i++) {
    hp75_load_row_t row;
    hp75_load_row(d->list, i, &row);
    cell(list, i, 0, row.name);
    cell(list, i, 1, row.type);
    cell(list, i, 2, row.bytes);
    cell(list, i, 3, row.date);
    cell(list, i, 4, row.description);
    set_checked(list, i, d->chosen[i] != 0);
  }
  new_child_window(w, "STATIC", "Only the HP-75's files can be loaded; the others are listed unchecked.", 0, 12, 320,
                   616, 20, ID_NOTE);
  new_child_window(w, "BUTTON", "Load", BS_DEFPUSHBUTTON | WS_TABSTOP, 428, 344, 96, 28, IDOK);
  new_child_window(w, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 532, 344, 96, 28, IDCANCEL);
}

INT_PTR CALLBACK dialog_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  dialog_t* d = (dialog_t*)GetWindowLongPtrW(w, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      init(w, (dialog_t*)lparam);
      return TRUE;
    case WM_NOTIFY: {
      const NMLISTVIEW* n = (const NMLISTVIEW*)lparam;
      if (!d || n->hdr.idFrom != ID_LIST || n->hdr.code != LVN_ITEMCHANGING || !(n->uChanged & LVIF_STATE)) break;
      bool to_checked = ((n->uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
      // A row of a file the HP-75 cannot take refuses the check.
      if (to_checked && n->iItem >= 0 && n->iItem < d->list->count && !d->list->files[n->iItem].chosen) {
        // A dialog procedure hands back a notification's result through DWLP_MSGRESULT. TRUE there
        // stops the change; the TRUE returned below only says that the message was handled.
        SetWindowLongPtrW(w, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      break;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK && d) {
        HWND list = GetDlgItem(w, ID_LIST);
        for (int i = 0; i < d->list->count; i++) d->chosen[i] = d->list->files[i].chosen && is_checked(list, i);
        EndDialog(w, IDOK);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(w, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// The modal dialog from a template in memory (no controls: they are made
// at its start).
INT_PTR run_dialog(HWND owner, dialog_t* d) {
  struct {
    DLGTEMPLATE t;
    // The two zero words mean no menu and the standard dialog class. The title's 12 characters and
    // its closing zero fill the 13 words exactly, so a longer title needs a larger array.
    WORD menu, window_class, title[13];
  } tpl = {};
  tpl.t.style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  tpl.t.cx = 320;
  tpl.t.cy = 190;
  const wchar_t* title = L"Load Program";
  for (int i = 0; title[i]; i++) tpl.title[i] = (WORD)title[i];
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &tpl.t, owner, dialog_proc, (LPARAM)d);
}

}  // namespace

void hp75_load_program_command(HWND owner, const char* path) {
  calc_t* calc = main_window_state.calc;
  if (!calc || !calc->sim || !capricorn_machine(calc->sim)) return;
  hp75_file_list_t list = {};
  char message[TEXT_MAX] = "";
  if (!hp75_read_file(path, &list, message, sizeof message)) {
    message_box_utf8(owner, message, caption, MB_OK | MB_ICONERROR);
    hp75_file_list_free(&list);
    return;
  }
  // The extra element keeps data() pointing at a real byte even when the list is empty.
  dialog_t d = {&list, path_basename(path), std::vector<uint8_t>((size_t)list.count + 1, 0)};
  for (int i = 0; i < list.count; i++) d.chosen[i] = list.files[i].chosen ? 1 : 0;
  // Without the dialog the preset flags stand as the choice. A dialog that could not be created
  // ends like Cancel, since its result is not IDOK either.
  if (hp75_load_needs_dialog(&list) && run_dialog(owner, &d) != IDOK) {
    hp75_file_list_free(&list);
    return;
  }
  // Counts the files still wanted after the questions. No drops just that file: with three flagged
  // and one refused, chosen is 2 and the load goes on.
  int chosen = 0;
  for (int i = 0; i < list.count; i++) {
    if (!d.chosen[i]) continue;
    if (hp75_file_exists(calc, list.files[i].name)) {
      char question[200];
      snprintf(question, sizeof question, "%s is already in the HP-75's memory. Replace it?", list.files[i].name);
      if (message_box_utf8(owner, question, caption, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES) {
        d.chosen[i] = 0;
        continue;
      }
    }
    chosen++;
  }
  if (!chosen) {
    hp75_file_list_free(&list);
    return;
  }
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  int loaded = hp75_load_programs(calc, &list, d.chosen.data(), message, sizeof message);
  SetCursor(old);
  InvalidateRect(owner, nullptr, FALSE);
  // The load writes its outcome into message, and the icon follows the counts: 2 loaded of 3
  // chosen shows the error icon.
  message_box_utf8(owner, message, caption, MB_OK | (loaded == chosen ? MB_ICONINFORMATION : MB_ICONERROR));
  hp75_file_list_free(&list);
}
