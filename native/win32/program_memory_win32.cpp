#include "native/win32/program_memory_win32.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/util/file_read.h"
#include "core/util/save_temp.h"
#include "core/util/utf8_decode.h"
#include "instance/calc.h"
#include "instance/calc_key_calc.h"
#include "instance/calc_program_calc.h"
#include "native/main_window_state.h"
#include "native/program_memory_model.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/tool_window_win32.h"
#include "native/win32/win32_util.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/memory/program_draft.h"
#include "programs/memory/program_store.h"

namespace {

enum { PROGRAM_MEMORY_KIND = 17, PICKER_MAX = 2800 };

const int bottom_ids[PMW_BOTTOM_BUTTONS] = {PMW_RELOAD, PMW_INSERT, PMW_CHANGE, PMW_REMOVE, PMW_UNDO, PMW_REDO, PMW_APPLY};
const wchar_t* const bottom_texts[PMW_BOTTOM_BUTTONS] = {L"&Reload", L"&Insert Step", L"&Change Step",
                                                        L"Re&move Step", L"&Undo", L"Red&o", L"&Apply"};

struct program_memory_window_t {
  HWND window = nullptr;
  HWND list = nullptr, picker = nullptr, chooser = nullptr, status = nullptr, export_button = nullptr,
       import_button = nullptr;
  HFONT font = nullptr;
  char model[16] = "";
  bool loaded = false;
  program_calc_t calc;
  program_view_t view{};
};

program_memory_window_t pm;

std::wstring wide(const char* text) {
  std::wstring out(strlen(text ? text : "") * 2 + 2, L'\0');
  if (!win32_utf8_to_wide(text ? text : "", out.data(), (int)out.size())) return L"";
  out.resize(wcslen(out.c_str()));
  return out;
}

void set_status(const char* text) { SetWindowTextW(pm.status, wide(text).c_str()); }

const char* current_model() {
  if (!main_window_state.calc || !main_window_state.calc->sim) return nullptr;
  key_calc_t keys = calc_key_calc(main_window_state.calc);
  return key_calc_model(&keys);
}

int selected_row() { return (int)SendMessageW(pm.list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED); }

void set_item(int row, int column, const std::wstring& text) {
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = (LPWSTR)text.c_str();
  SendMessageW(pm.list, column ? LVM_SETITEMTEXTW : LVM_INSERTITEMW, column ? row : 0, (LPARAM)&item);
}

void update_controls() {
  bool loaded = pm.loaded && pm.view.current;
  bool row = loaded && selected_row() >= 0;
  EnableWindow(GetDlgItem(pm.window, PMW_INSERT), loaded);
  EnableWindow(GetDlgItem(pm.window, PMW_APPLY), loaded);
  EnableWindow(GetDlgItem(pm.window, PMW_CHANGE), row);
  EnableWindow(GetDlgItem(pm.window, PMW_REMOVE), row);
  EnableWindow(GetDlgItem(pm.window, PMW_UNDO), loaded && program_view_undo_label(&pm.view, false)[0]);
  EnableWindow(GetDlgItem(pm.window, PMW_REDO), loaded && program_view_undo_label(&pm.view, true)[0]);
  EnableWindow(pm.chooser, loaded);
  if (pm.picker)
    EnableWindow(pm.picker, loaded && !pm.view.current->older && SendMessageW(pm.picker, CB_GETCOUNT, 0, 0) > 0);
}

void fill_list(int select) {
  SendMessageW(pm.list, LVM_DELETEALLITEMS, 0, 0);
  const program_snapshot_t* s = pm.view.current;
  for (int i = 0; s && i < s->rows.count; i++) {
    char step[16];
    if (pm.view.kind == PROGRAM_KIND_HP95C) snprintf(step, sizeof step, "%c-%03d", 'A' + pm.view.letter_index, i + 1);
    else snprintf(step, sizeof step, "%d", i + 1);
    set_item(i, 0, wide(step));
    set_item(i, 1, wide(s->rows.rows[i].keycodes));
    set_item(i, 2, wide(s->rows.rows[i].mnemonic));
  }
  if (s && select >= 0 && select < s->rows.count) {
    LVITEMW item = {};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(pm.list, LVM_SETITEMSTATE, select, (LPARAM)&item);
    SendMessageW(pm.list, LVM_ENSUREVISIBLE, select, FALSE);
  }
  update_controls();
}

void fill_chooser() {
  SendMessageW(pm.chooser, CB_RESETCONTENT, 0, 0);
  SendMessageW(pm.chooser, CB_ADDSTRING, 0, (LPARAM)L"Choose an instruction\u2026");
  for (int i = 0; i < pm.view.choices.rows.count; i++) {
    std::string text = std::string(pm.view.choices.rows.rows[i].keycodes) + ": " + pm.view.choices.rows.rows[i].mnemonic;
    SendMessageW(pm.chooser, CB_ADDSTRING, 0, (LPARAM)wide(text.c_str()).c_str());
  }
  SendMessageW(pm.chooser, CB_SETCURSEL, 0, 0);
}

void reload() {
  pm.calc = calc_program_calc(main_window_state.calc);
  const char* model = current_model();
  snprintf(pm.model, sizeof pm.model, "%s", model ? model : "");
  int index = 0;
  if (pm.picker) {
    index = (int)SendMessageW(pm.picker, CB_GETCURSEL, 0, 0);
    SendMessageW(pm.picker, CB_RESETCONTENT, 0, 0);
    std::unique_ptr<program_entry_t[]> entries(new (std::nothrow) program_entry_t[PICKER_MAX]);
    size_t n = entries ? listing_program_list(&pm.calc, entries.get(), PICKER_MAX) : 0;
    for (size_t i = 0; i < n; i++) {
      char text[96];
      if (entries[i].size) snprintf(text, sizeof text, "%s (%llu bytes)", entries[i].name, (unsigned long long)entries[i].size);
      else snprintf(text, sizeof text, "%s", entries[i].name);
      SendMessageW(pm.picker, CB_ADDSTRING, 0, (LPARAM)wide(text).c_str());
    }
    if (index < 0 || index >= (int)n) index = 0;
    SendMessageW(pm.picker, CB_SETCURSEL, index, 0);
  }
  pm.loaded = program_view_open(&pm.view, &pm.calc, index);
  fill_chooser();
  fill_list(-1);
  set_status(pm.view.message);
}

void apply_draft() {
  char path[MAX_PATH * 3] = "";
  wchar_t folder[MAX_PATH], file[MAX_PATH];
  if (pm.view.kind == PROGRAM_KIND_NONE) {
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"vlm", 0, file) ||
        !wide_to_utf8(file, path, sizeof path)) {
      set_status("Error: Could not create a recovery snapshot.");
      return;
    }
  }
  bool ok = program_view_apply(&pm.view, path);
  if (path[0] && !pm.view.keep_recovery_file) DeleteFileW(file);
  fill_list(-1);
  if (ok && pm.picker) SendMessageW(pm.picker, CB_SETCURSEL, pm.view.letter_index, 0);
  set_status(pm.view.message);
}

void export_draft() {
  char* text = program_view_export_text(&pm.view);
  if (!text) {
    set_status("Could not export the listing.");
    return;
  }
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (pm.picker && pm.view.kind == PROGRAM_KIND_HP41) {
    wchar_t entry[128] = L"";
    int sel = (int)SendMessageW(pm.picker, CB_GETCURSEL, 0, 0);
    char utf8[384] = "";
    if (sel >= 0 && SendMessageW(pm.picker, CB_GETLBTEXTLEN, sel, 0) < 127) {
      SendMessageW(pm.picker, CB_GETLBTEXT, sel, (LPARAM)entry);
      wide_to_utf8(entry, utf8, sizeof utf8);
    }
    program_export_name(utf8, path, sizeof path);
  }
  if (choose_file(pm.window, path, true, FILTER_LISTINGS)) {
    bool ok = save_file_atomic(path, text, strlen(text));
    const char* name = strrchr(path, '\\');
    std::string m = ok ? std::string("Saved ") + (name ? name + 1 : path) + "." : "Could not export the listing.";
    set_status(m.c_str());
  }
  free(text);
}

bool has_extension(const char* path, const char* extension) {
  size_t n = strlen(path), e = strlen(extension);
  return n >= e && _stricmp(path + n - e, extension) == 0;
}

// An HP-41 .raw file adds its programs to memory; any other file is a
// listing that replaces the draft.
void import_file() {
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(pm.window, path, false, FILTER_LISTINGS)) return;
  char* data = nullptr;
  size_t size = 0;
  bool raw = pm.view.kind == PROGRAM_KIND_HP41 && has_extension(path, ".raw");
  file_read_status_t status = file_read_all(path, raw ? HP41_MAX_CODE : 262144, &data, &size);
  if (status == FILE_READ_TOO_LARGE && raw) return set_status("The file is too large for HP-41 program memory.");
  if (status != FILE_READ_OK) return set_status("Cannot read the UTF-8 listing.");
  if (raw) {
    free(data);
    if (pm.view.current && pm.view.current->older &&
        message_box_utf8(pm.window,
                         "Importing a .raw file adds its programs to calculator memory and discards the unapplied "
                         "edits here. Continue?",
                         "Program Memory", MB_OKCANCEL) != IDOK)
      return;
    char message[320] = "";
    bool ok = hp41_import_programs_file(&pm.calc.hp41, path, message, sizeof message);
    reload();
    return set_status(message[0] ? message : ok ? "Imported the programs." : "Could not import the programs.");
  }
  bool text = memchr(data, 0, size) == nullptr && utf8_valid(data, size);
  if (text) program_view_import(&pm.view, data);
  free(data);
  if (!text) return set_status("Cannot read the UTF-8 listing.");
  fill_list(-1);
  set_status(pm.view.message);
}

void create_controls(HWND window) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    HWND h = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window, (HMENU)(INT_PTR)id,
                             instance, nullptr);
    if (pm.font) SendMessageW(h, WM_SETFONT, (WPARAM)pm.font, FALSE);
    return h;
  };
  pm.calc = calc_program_calc(main_window_state.calc);
  int kind = listing_program_model(&pm.calc);
  if (kind == PROGRAM_KIND_HP41 || kind == PROGRAM_KIND_HP95C)
    pm.picker = child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, PMW_PICKER);
  pm.list = child(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP,
                  PMW_LIST);
  SendMessageW(pm.list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  const wchar_t* headers[3] = {L"Step", kind == PROGRAM_KIND_HP41 ? L"Opcode (hex)" : L"Key code", L"Mnemonic"};
  int widths[3] = {pm.picker ? 66 : 46, 150, 388};
  for (int i = 0; i < 3; i++) {
    LVCOLUMNW c = {};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = (LPWSTR)headers[i];
    c.cx = widths[i];
    SendMessageW(pm.list, LVM_INSERTCOLUMNW, i, (LPARAM)&c);
  }
  pm.chooser = child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, PMW_CHOOSER);
  for (int i = 0; i < PMW_BOTTOM_BUTTONS; i++) child(L"BUTTON", bottom_texts[i], BS_PUSHBUTTON | WS_TABSTOP, bottom_ids[i]);
  pm.import_button = child(L"BUTTON", L"Import...", BS_PUSHBUTTON | WS_TABSTOP, PMW_IMPORT);
  pm.export_button = child(L"BUTTON", L"Export...", BS_PUSHBUTTON | WS_TABSTOP, PMW_EXPORT);
  pm.status = child(L"STATIC", L"", SS_ENDELLIPSIS | SS_NOPREFIX, PMW_STATUS);
}

void place(HWND h, const pm_rect_t& r) {
  if (h) MoveWindow(h, r.x, r.y, r.width, r.height, TRUE);
}

void layout() {
  RECT client;
  GetClientRect(pm.window, &client);
  pm_layout_t l;
  program_memory_layout(client.right, client.bottom, pm.picker != nullptr, &l);
  place(pm.picker, l.picker);
  place(pm.list, l.list);
  place(pm.chooser, l.chooser);
  for (int i = 0; i < PMW_BOTTOM_BUTTONS; i++) place(GetDlgItem(pm.window, bottom_ids[i]), l.bottom[i]);
  place(pm.import_button, {6, l.list.y - 30, 100, 24});
  place(pm.export_button, {112, l.list.y - 30, 100, 24});
  place(pm.status, l.status);
}

void edit(const char* operation) {
  int row = selected_row();
  int choice = (int)SendMessageW(pm.chooser, CB_GETCURSEL, 0, 0) - 1;
  const char* codes = nullptr;
  if (strcmp(operation, "delete") != 0) {
    if (choice < 0 || choice >= pm.view.choices.rows.count) {
      set_status("Choose an instruction.");
      return;
    }
    codes = pm.view.choices.rows.rows[choice].keycodes;
  }
  bool ok = program_view_edit(&pm.view, operation, row, codes);
  int select = row;
  if (ok && strcmp(operation, "insert") == 0 && row < 0) select = pm.view.current->rows.count - 1;
  fill_list(ok ? select : row);
  set_status(pm.view.message);
}

}  // namespace

HWND program_memory_handle() { return pm.window; }

bool program_memory_dialog_message(MSG* message) {
  HWND w = pm.window;
  if (!w || !IsWindowVisible(w) || (message->hwnd != w && !IsChild(w, message->hwnd))) return false;
  if (message->message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) &&
      (message->wParam == 'Z' || message->wParam == 'Y')) {
    program_memory_command(message->wParam == 'Z' ? PMW_UNDO : PMW_REDO);
    return true;
  }
  return IsDialogMessageW(w, message) != 0;
}

void program_memory_open(HWND owner, HFONT font) {
  if (pm.window) {
    const char* model = current_model();
    ShowWindow(pm.window, SW_SHOW);
    SetForegroundWindow(pm.window);
    if (!model || strcmp(model, pm.model) != 0) reload();
    return;
  }
  pm.font = font;
  HWND window = tool_window_create(owner, PROGRAM_MEMORY_KIND, L"VantrelProgramMemory", nullptr, 210, 160, 640, 460,
                                   WS_THICKFRAME | WS_MAXIMIZEBOX, nullptr);
  if (!window) return;
  pm.window = window;
  create_controls(window);
  layout();
  reload();
  ShowWindow(window, SW_SHOW);
}

void program_memory_window_close() {
  if (pm.window) DestroyWindow(pm.window);
}

void program_memory_command(int id) {
  if (!pm.window) return;
  const char* model = current_model();
  if (id != PMW_RELOAD && (!model || strcmp(model, pm.model) != 0)) return reload();
  switch (id) {
    case PMW_RELOAD:
      return reload();
    case PMW_INSERT:
      return edit("insert");
    case PMW_CHANGE:
      return edit("replace");
    case PMW_REMOVE:
      return edit("delete");
    case PMW_APPLY:
      return apply_draft();
    case PMW_IMPORT:
      return import_file();
    case PMW_EXPORT:
      return export_draft();
    case PMW_UNDO:
    case PMW_REDO: {
      int row = selected_row();
      program_view_undo(&pm.view, id == PMW_REDO);
      fill_list(row);
      return set_status(pm.view.message);
    }
    default:
      return;
  }
}

LRESULT CALLBACK program_memory_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      int id = LOWORD(wparam);
      if (id == PMW_PICKER && HIWORD(wparam) == CBN_SELCHANGE) {
        int sel = (int)SendMessageW(pm.picker, CB_GETCURSEL, 0, 0);
        pm.loaded = program_view_open(&pm.view, &pm.calc, sel < 0 ? 0 : sel);
        fill_chooser();
        fill_list(-1);
        set_status(pm.view.message);
      } else if (HIWORD(wparam) == BN_CLICKED && id != PMW_PICKER && id != PMW_CHOOSER) {
        program_memory_command(id);
      }
      return 0;
    }
    case WM_NOTIFY: {
      const NMHDR* n = (const NMHDR*)lparam;
      if (n->idFrom == PMW_LIST && n->code == LVN_ITEMCHANGED) update_controls();
      return 0;
    }
    case WM_SIZE:
      if (pm.window == window) layout();
      return 0;
    case WM_GETMINMAXINFO:
      ((MINMAXINFO*)lparam)->ptMinTrackSize = {460, 220};
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE && pm.window == window) {
        const char* model = current_model();
        if (!model || strcmp(model, pm.model) != 0) reload();
      }
      return 0;
    case WM_DESTROY:
      if (pm.window == window) {
        program_view_free(&pm.view);
        pm = program_memory_window_t{};
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}
