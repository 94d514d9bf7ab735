/*
 * Runs the window that shows a calculator's program as a list of steps and edits it as a draft.
 * Commands change the draft in pm.view, then pm_fill_list rebuilds the rows and pm_update_controls
 * enables what the new state allows; the calculator's memory is written through Apply or a .raw
 * import. The state lives in the single global pm, whose window handle is null while the window is
 * closed. Before a command runs, the current model is compared with the one last loaded, and a
 * change leads to a reload instead. Status texts are set last, since refilling and reopening can
 * overwrite them.
 */
#include "native/win32/program_memory_win32.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "instance/calc.h"
#include "instance/calc_key_calc.h"
#include "instance/calc_program_calc.h"
#include "native/main_window_state.h"
#include "native/program_memory_model.h"
#include "native/win32/display_copy_win32.h"
#include "native/win32/program_memory_state_win32.h"
#include "native/win32/tool_window_win32.h"
#include "native/win32/win32_util.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/memory/program_draft.h"
#include "programs/memory/program_store.h"

program_memory_window_t pm;

namespace {

enum { PROGRAM_MEMORY_KIND = 17, PICKER_MAX = 2800 };

// The ids and texts of each button row are parallel arrays, and program_memory_layout returns its
// rectangles by the same index, so all of them must be reordered together.
const int bottom_ids[PMW_BOTTOM_BUTTONS] = {PMW_RELOAD, PMW_INSERT, PMW_CHANGE, PMW_REMOVE, PMW_UNDO, PMW_REDO, PMW_APPLY};
const wchar_t* const bottom_texts[PMW_BOTTOM_BUTTONS] = {L"&Reload", L"&Insert Step", L"&Change Step",
                                                        L"Re&move Step", L"&Undo", L"Red&o", L"&Apply"};
const int top_ids[PMW_TOP_BUTTONS] = {PMW_EDIT_TEXT, PMW_IMPORT, PMW_EXPORT, PMW_EXPORT_ALL, PMW_COPY, PMW_PASTE};
const wchar_t* const top_texts[PMW_TOP_BUTTONS] = {L"Edit as Text", L"Import...", L"Export...",
                                                   L"Export All...", L"Copy", L"Paste"};
const wchar_t convert_text[] = L"Convert Text to Steps";

// Null when there is no calculator or it has no running simulation.
const char* current_model() {
  if (!main_window_state.calc || !main_window_state.calc->sim) return nullptr;
  key_calc_t keys = calc_key_calc(main_window_state.calc);
  return key_calc_model(&keys);
}

// A missing model counts as changed, so callers reload rather than work on a draft whose
// calculator is gone.
bool model_changed() {
  const char* model = current_model();
  return !model || strcmp(model, pm.model) != 0;
}

// Column 0 inserts the row and the other columns fill it in, so a row's column 0 must be set
// first. Inserting takes the row from the item and needs wparam 0, while setting text takes the
// row as wparam.
void set_item(int row, int column, const std::wstring& text) {
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = (LPWSTR)text.c_str();
  SendMessageW(pm.list, column ? LVM_SETITEMTEXTW : LVM_INSERTITEMW, column ? row : 0, (LPARAM)&item);
}

// Adds a tooltip to a control, or changes its text.
void tip(HWND tool, const char* text, bool add) {
  if (!pm.tooltip || !tool) return;
  std::wstring w = pm_wide(text);
  TOOLINFOW info = {};
  info.cbSize = sizeof info;
  // The tool is identified by its window handle, and TTF_SUBCLASS lets the tooltip watch the mouse
  // itself, so no messages need relaying.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = pm.window;
  info.uId = (UINT_PTR)tool;
  info.lpszText = (LPWSTR)w.c_str();
  SendMessageW(pm.tooltip, add ? TTM_ADDTOOLW : TTM_UPDATETIPTEXTW, 0, (LPARAM)&info);
}

// The picker's entry of the draft's new program comes and goes with it.
void sync_new_program_entry() {
  if (!pm.picker) return;
  const char* name = pm.loaded ? program_view_new_name(&pm.view) : "";
  if (name[0] && !pm.picker_extra) {
    LRESULT at = SendMessageW(pm.picker, CB_ADDSTRING, 0, (LPARAM)pm_wide(name).c_str());
    SendMessageW(pm.picker, CB_SETCURSEL, at, 0);
    pm.picker_extra = true;
  } else if (!name[0] && pm.picker_extra) {
    LRESULT count = SendMessageW(pm.picker, CB_GETCOUNT, 0, 0);
    // The combo box is unsorted, so the added entry is always the last one. The selection then
    // returns to the program the view was opened from.
    if (count > 0) SendMessageW(pm.picker, CB_DELETESTRING, count - 1, 0);
    SendMessageW(pm.picker, CB_SETCURSEL, pm.view.letter_index, 0);
    pm.picker_extra = false;
  }
}

// The chooser's entries, read after an HP-55 prefix key when one is given.
void fill_chooser(const char* prefix = nullptr) {
  int sel = (int)SendMessageW(pm.chooser, CB_GETCURSEL, 0, 0);
  SendMessageW(pm.chooser, CB_RESETCONTENT, 0, 0);
  SendMessageW(pm.chooser, CB_ADDSTRING, 0, (LPARAM)L"Choose an instruction\u2026");
  for (int i = 0; i < pm.view.choices.rows.count; i++)
    SendMessageW(pm.chooser, CB_ADDSTRING, 0, (LPARAM)pm_wide(program_choice_text(&pm.view, i, prefix).c_str()).c_str());
  // Rereading for a prefix keeps the chosen position, because the instructions stay in the same
  // order and only their texts change. Without a prefix the hint at index 0 is selected.
  SendMessageW(pm.chooser, CB_SETCURSEL, prefix && sel > 0 ? sel : 0, 0);
}

// The prefix the chooser's texts were last built for; null means the plain texts. pm_open_program
// resets it together with the entries.
const char* chooser_prefix = nullptr;

// The chooser follows the selected row: the entry with the row's key codes.
void chooser_follows_row() {
  int row = pm_selected_row();
  const program_snapshot_t* s = pm.view.current;
  if (!pm.loaded || !s || row < 0 || row >= s->rows.count) return;
  // On the HP-55 the entries read as they would after the row's prefix key.
  const char* prefix = program_hp55_prefix(&pm.view, row);
  // Refilling a long combo box on each row change would be slow, so it happens only when the
  // prefix pointer differs.
  if (prefix != chooser_prefix) fill_chooser(prefix);
  chooser_prefix = prefix;
  for (int i = 0; i < pm.view.choices.rows.count; i++)
    if (strcmp(pm.view.choices.rows.rows[i].keycodes, s->rows.rows[row].keycodes) == 0) {
      // Entry 0 is the hint, so choice i sits at i + 1: choice 4 is entry 5. If no choice has the
      // row's codes, the chooser stays as it is.
      SendMessageW(pm.chooser, CB_SETCURSEL, i + 1, 0);
      return;
    }
}

// Throws the draft away and reads the calculator afresh. The cell and text editors close first
// without applying, as their contents belong to the old draft.
void reload() {
  pm_cell_close(false);
  pm_show_editor(false);
  pm.calc = calc_program_calc(main_window_state.calc);
  const char* model = current_model();
  snprintf(pm.model, sizeof pm.model, "%s", model ? model : "");
  int index = 0;
  if (pm.picker) {
    // The new program's entry does not survive the reread, so the index of the program opened
    // before it is used instead. pm_fill_picker may correct the index, hence the second query
    // below.
    index = pm.picker_extra ? pm.view.letter_index : (int)SendMessageW(pm.picker, CB_GETCURSEL, 0, 0);
    pm.picker_extra = false;
    pm_fill_picker(index);
    index = (int)SendMessageW(pm.picker, CB_GETCURSEL, 0, 0);
    if (index < 0) index = 0;
    // An empty picker can be normal, so on the HP-41 the memory itself is checked. Only an invalid
    // snapshot drops the view and leaves the window unloaded with an empty list.
    if (SendMessageW(pm.picker, CB_GETCOUNT, 0, 0) == 0 && listing_program_model(&pm.calc) == PROGRAM_KIND_HP41 &&
        !hp41_snapshot_valid(hp41_ram_snapshot(&pm.calc.hp41).get())) {
      program_view_free(&pm.view);
      pm.loaded = false;
      SendMessageW(pm.list, LVM_DELETEALLITEMS, 0, 0);
      pm_update_controls();
      return pm_status("Could not read program memory.");
    }
  }
  pm_open_program(index);
}

// Writes the draft to the calculator. Views of kind PROGRAM_KIND_NONE need a recovery file first,
// and nothing is applied if that file cannot be made.
void apply_draft() {
  char path[MAX_PATH * 3] = "";
  wchar_t folder[MAX_PATH], file[MAX_PATH];
  if (pm.view.kind == PROGRAM_KIND_NONE) {
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"vlm", 0, file) ||
        !wide_to_utf8(file, path, sizeof path)) {
      pm_status("Error: Could not create a recovery snapshot.");
      return;
    }
  }
  bool ok = program_view_apply(&pm.view, path);
  // path is non-empty only when the temporary file was created, so file is not read uninitialised.
  // The view decides whether the file must outlive the call.
  if (path[0] && !pm.view.keep_recovery_file) DeleteFileW(file);
  if (ok && pm.picker) {
    pm.picker_extra = false;
    // Applying can change the names and sizes shown, and a new program becomes an ordinary entry,
    // so the picker is reread at the view's index.
    pm_fill_picker(pm.view.letter_index);
  }
  pm_fill_list(-1);
  pm_status(pm.view.message);
}

void edit_as_text() {
  if (pm.text_shown) return;
  char* text = program_view_edit_text(&pm.view);
  if (!text) return pm_status("Could not read a lossless listing.");
  char* shown = program_editor_text(text);
  free(text);
  bool ok = false;
  if (shown) {
    // UTF-8 never needs more UTF-16 units than it has bytes, so the byte length plus a terminator
    // is enough.
    std::vector<wchar_t> wide(strlen(shown) + 1);
    ok = win32_utf8_to_wide(shown, wide.data(), (int)wide.size()) && SetWindowTextW(pm.editor, wide.data());
  }
  free(shown);
  if (!ok) return pm_status("Could not open the listing editor.");
  // Shown only after the text is in place; a failure above leaves the list visible and the draft
  // untouched.
  pm_show_editor(true);
  SetFocus(pm.editor);
}

// The steps of a text replace the draft; the list shows them again.
void convert(const char* text) {
  // A refused text changes nothing on screen: the editor stays open with the user's text and the
  // status gives the reason.
  if (!program_view_convert_text(&pm.view, text)) return pm_status(pm.view.message);
  pm_show_editor(false);
  pm_fill_list(-1);
  pm_status(pm.view.message);
}

void convert_editor() {
  if (!pm.text_shown) return;
  std::string text;
  if (!pm_window_text(pm.editor, &text)) return pm_status("Cannot read the UTF-8 listing.");
  convert(text.c_str());
}

// Copies what is on screen: the raw editor text while it is shown, otherwise a listing made from
// the draft. Success leaves the status line alone.
void copy_listing() {
  std::string text;
  if (pm.text_shown) {
    if (!pm_window_text(pm.editor, &text)) return pm_status("Could not copy the listing.");
  } else {
    char* own = program_view_edit_text(&pm.view);
    if (!own) return pm_status("Could not copy the listing.");
    text = own;
    free(own);
  }
  if (!clipboard_set_unicode(pm.window, text.c_str())) pm_status("Could not copy the listing.");
}

// The clipboard's text; false with the reason.
bool clipboard_listing(std::string* text, const char** reason) {
  // The clipboard is shared by all programs and may be held by another one. Once opened it must be
  // closed on every path, or other programs stay locked out.
  if (!OpenClipboard(pm.window)) return *reason = "Clipboard busy.", false;
  bool ok = false;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const uint16_t* units = (const uint16_t*)GlobalLock(data)) {
      // The length comes from the size of the memory block, in 16-bit units, so the reader does
      // not depend on a terminator. The handle belongs to the clipboard and is only unlocked, not
      // freed.
      ok = program_clipboard_text(units, GlobalSize(data) / sizeof(uint16_t), text);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  if (!ok) *reason = "Clipboard must contain a UTF-8 representable listing.";
  return ok;
}

void paste_listing() {
  std::string text;
  const char* reason = nullptr;
  if (!clipboard_listing(&text, &reason)) return pm_status(reason);
  convert(text.c_str());
}

// A paste into the text editor takes CR LF line ends, whatever the other
// program wrote.
LRESULT CALLBACK editor_subclass(HWND h, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (message != WM_PASTE) return DefSubclassProc(h, message, wparam, lparam);
  std::string text;
  const char* reason = nullptr;
  char* shown = clipboard_listing(&text, &reason) ? program_editor_text(text.c_str()) : nullptr;
  if (!shown) {
    // reason is still null when the clipboard was read but the text could not be prepared for the
    // editor.
    pm_status(reason ? reason : "Could not open the listing editor.");
    return 0;
  }
  // Replaces the selection as a normal paste does; TRUE lets the user undo it.
  SendMessageW(h, EM_REPLACESEL, TRUE, (LPARAM)pm_wide(shown).c_str());
  free(shown);
  return 0;
}

void new_program() {
  if (!pm_new_program_dialog()) return;
  // Refilling also runs sync_new_program_entry, which adds the program to the picker. Selecting
  // row 0 makes the chooser follow that row, so the hint is put back afterwards.
  pm_fill_list(0);
  SendMessageW(pm.chooser, CB_SETCURSEL, 0, 0);
  SetFocus(pm.list);
  pm_status(pm.view.message);
}

// Children start at a token 10 by 10 size and get their places from pm_layout. Controls that a
// model lacks stay null, and the rest of the code tests for that.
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
  // Only these two kinds hold several programs to choose from; elsewhere picker and its label stay
  // null.
  if (kind == PROGRAM_KIND_HP41 || kind == PROGRAM_KIND_HP95C) {
    pm.picker_label = child(L"STATIC", L"Program", SS_LEFT | SS_CENTERIMAGE, -1);
    pm.picker = child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, PMW_PICKER);
  }
  if (kind == PROGRAM_KIND_HP41) pm.new_button = child(L"BUTTON", L"New...", BS_PUSHBUTTON | WS_TABSTOP, PMW_NEW);
  for (int i = 0; i < PMW_TOP_BUTTONS; i++) child(L"BUTTON", top_texts[i], BS_PUSHBUTTON | WS_TABSTOP, top_ids[i]);
  pm.cancel = child(L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, PMW_CANCEL);
  pm.convert = child(L"BUTTON", convert_text, BS_PUSHBUTTON | WS_TABSTOP, PMW_CONVERT);
  // The window starts in list mode, matching text_shown = false, so the text editor and its two
  // buttons are hidden.
  ShowWindow(pm.cancel, SW_HIDE);
  ShowWindow(pm.convert, SW_HIDE);
  pm.list = child(WC_LISTVIEWW, L"",
                  LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP |
                      WS_CLIPSIBLINGS,
                  PMW_LIST);
  SendMessageW(pm.list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  SendMessageW(pm.list, CCM_SETUNICODEFORMAT, TRUE, 0);
  const wchar_t* headers[3] = {L"Step", kind == PROGRAM_KIND_HP41 ? L"Opcode (hex)" : L"Key code", L"Mnemonic"};
  for (int i = 0; i < 3; i++) {
    LVCOLUMNW c = {};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = (LPWSTR)headers[i];
    c.cx = 100;
    SendMessageW(pm.list, LVM_INSERTCOLUMNW, i, (LPARAM)&c);
  }
  pm.editor = child(L"EDIT", L"",
                    ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL |
                        WS_BORDER | WS_TABSTOP,
                    -1);
  SendMessageW(pm.editor, EM_SETLIMITTEXT, PMW_EDITOR_MAX, 0);
  // Must be undone with the same procedure and id 1, as WM_DESTROY does.
  SetWindowSubclass(pm.editor, editor_subclass, 1, 0);
  ShowWindow(pm.editor, SW_HIDE);
  pm.chooser = child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, PMW_CHOOSER);
  for (int i = 0; i < PMW_BOTTOM_BUTTONS; i++) child(L"BUTTON", bottom_texts[i], BS_PUSHBUTTON | WS_TABSTOP, bottom_ids[i]);
  for (HWND& s : pm.separators) s = child(L"STATIC", L"", SS_ETCHEDVERT, -1);
  pm.status = child(L"STATIC", L"", SS_ENDELLIPSIS | SS_NOPREFIX | SS_LEFTNOWORDWRAP, PMW_STATUS);
  pm.tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance, nullptr);
  // The tooltip must exist before tools are added. Later updates only change the texts of Undo and
  // Redo.
  tip(GetDlgItem(window, PMW_RELOAD), "Discard all unapplied changes and reread from the calculator", true);
  tip(GetDlgItem(window, PMW_UNDO), "Undo", true);
  tip(GetDlgItem(window, PMW_REDO), "Redo", true);
}

void place(HWND h, const pm_rect_t& r) {
  if (h) MoveWindow(h, r.x, r.y, r.width, r.height, TRUE);
}

// Measured with the window's own font, so the button fits its text at any font size. The old font
// must be selected back before the DC is released.
int convert_text_width() {
  HDC dc = GetDC(pm.window);
  HGDIOBJ old = pm.font ? SelectObject(dc, pm.font) : nullptr;
  SIZE size = {};
  GetTextExtentPoint32W(dc, convert_text, (int)wcslen(convert_text), &size);
  if (old) SelectObject(dc, old);
  ReleaseDC(pm.window, dc);
  return size.cx;
}

void run_command(int id) {
  switch (id) {
    case PMW_RELOAD:
      return reload();
    case PMW_INSERT:
    case PMW_CHANGE:
    case PMW_REMOVE: {
      const char* operation = id == PMW_INSERT ? "insert" : id == PMW_CHANGE ? "replace" : "delete";
      int row = pm_selected_row();
      // Entry 0 is the hint, so it becomes -1 here, and no selection at all becomes -2; both are
      // refused below for insert and change.
      int choice = (int)SendMessageW(pm.chooser, CB_GETCURSEL, 0, 0) - 1;
      const char* codes = nullptr;
      if (id != PMW_REMOVE) {
        if (choice < 0 || choice >= pm.view.choices.rows.count) return pm_status("Choose an instruction.");
        codes = pm.view.choices.rows.rows[choice].keycodes;
      }
      bool ok = program_view_edit(&pm.view, operation, row, codes);
      int select = row;
      // An insert without a selected row lands at the end, on the HP-41 before its END.
      if (ok && id == PMW_INSERT && row < 0) {
        const program_rows_t& r = pm.view.current->rows;
        const char* last = r.count ? r.rows[r.count - 1].mnemonic : "";
        bool end = pm.view.kind == PROGRAM_KIND_HP41 && (!strcmp(last, "END") || !strcmp(last, ".END."));
        // With 5 rows ending in END, an insert gives 6: END is at index 5 and the new step at 6 -
        // 2 = 4. Without END it is the last row, 6 - 1 = 5.
        select = r.count - (end && r.count > 1 ? 2 : 1);
      }
      // Removing the last of 5 rows leaves 4, so the selection moves from 4 to 3. When no rows are
      // left it becomes -1, which selects nothing.
      if (ok && id == PMW_REMOVE && select >= pm.view.current->rows.count) select = pm.view.current->rows.count - 1;
      pm_fill_list(select);
      return pm_status(pm.view.message);
    }
    case PMW_APPLY:
      return apply_draft();
    case PMW_EDIT_TEXT:
      return edit_as_text();
    case PMW_CONVERT:
      return convert_editor();
    case PMW_CANCEL:
      pm_show_editor(false);
      // pm_show_editor does nothing when the editor is already hidden, so the controls are updated
      // here in any case.
      return pm_update_controls();
    case PMW_COPY:
      return copy_listing();
    case PMW_PASTE:
      return paste_listing();
    case PMW_IMPORT:
      return pm_import_file();
    case PMW_EXPORT:
      return pm_export_draft();
    case PMW_EXPORT_ALL:
      return pm_export_all();
    case PMW_UNDO:
    case PMW_REDO: {
      int row = pm_selected_row();
      program_view_undo(&pm.view, id == PMW_REDO);
      pm_fill_list(row);
      return pm_status(pm.view.message);
    }
    case PMW_NEW:
      return new_program();
    default:
      return;
  }
}

}  // namespace

// Null and malformed UTF-8 both give an empty string. The buffer starts larger than needed and is
// then cut at the terminator, so size() matches the text.
std::wstring pm_wide(const char* text) {
  std::wstring out(strlen(text ? text : "") * 2 + 2, L'\0');
  if (!win32_utf8_to_wide(text ? text : "", out.data(), (int)out.size())) return L"";
  out.resize(wcslen(out.c_str()));
  return out;
}

void pm_status(const char* text) { SetWindowTextW(pm.status, pm_wide(text).c_str()); }

bool pm_window_text(HWND control, std::string* out) {
  int n = GetWindowTextLengthW(control);
  std::vector<wchar_t> wide((size_t)n + 1);
  GetWindowTextW(control, wide.data(), n + 1);
  // One UTF-16 unit takes at most three UTF-8 bytes, and a surrogate pair takes four for two
  // units, so n * 3 + 1 always suffices.
  std::vector<char> utf8((size_t)n * 3 + 1);
  if (!wide_to_utf8(wide.data(), utf8.data(), utf8.size())) return false;
  *out = utf8.data();
  return true;
}

// Gives -1 when no row is selected, which callers pass on as it is.
int pm_selected_row() { return (int)SendMessageW(pm.list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED); }

// Gathers the window's state, lets program_memory_states decide, and applies the result. Controls
// that do not exist on this model are skipped.
void pm_update_controls() {
  if (!pm.window) return;
  sync_new_program_entry();
  pm_state_in_t in = {};
  in.loaded = pm.loaded && pm.view.current;
  in.row_selected = pm_selected_row() >= 0;
  in.text_shown = pm.text_shown;
  in.hp41 = pm.view.kind == PROGRAM_KIND_HP41;
  // A snapshot with an older one behind it means the draft has been changed since it was loaded.
  in.edited = in.loaded && pm.view.current->older;
  in.picker_entries = pm.picker ? (int)SendMessageW(pm.picker, CB_GETCOUNT, 0, 0) : 0;
  in.undo_label = in.loaded ? program_view_undo_label(&pm.view, false) : "";
  in.redo_label = in.loaded ? program_view_undo_label(&pm.view, true) : "";
  pm_states_t s;
  program_memory_states(&in, &s);
  const struct {
    int id;
    bool enabled;
  } states[] = {{PMW_RELOAD, s.reload},         {PMW_INSERT, s.insert},   {PMW_CHANGE, s.change},
                {PMW_REMOVE, s.remove},         {PMW_APPLY, s.apply},     {PMW_CHOOSER, s.chooser},
                {PMW_EDIT_TEXT, s.edit_text},   {PMW_UNDO, s.undo},       {PMW_REDO, s.redo},
                {PMW_EXPORT_ALL, s.export_all}, {PMW_NEW, s.new_program}, {PMW_PICKER, s.picker}};
  for (const auto& st : states)
    if (HWND h = GetDlgItem(pm.window, st.id)) EnableWindow(h, st.enabled);
  tip(GetDlgItem(pm.window, PMW_UNDO), s.undo_tip, false);
  tip(GetDlgItem(pm.window, PMW_REDO), s.redo_tip, false);
}

void pm_fill_list(int select) {
  SendMessageW(pm.list, LVM_DELETEALLITEMS, 0, 0);
  const program_snapshot_t* s = pm.loaded ? pm.view.current : nullptr;
  for (int i = 0; s && i < s->rows.count; i++) {
    char step[16];
    // On the HP-95C the program letter leads: letter_index 0 and the first row give "A-001". Other
    // models number plainly from 1.
    if (pm.view.kind == PROGRAM_KIND_HP95C) snprintf(step, sizeof step, "%c-%03d", 'A' + pm.view.letter_index, i + 1);
    else snprintf(step, sizeof step, "%d", i + 1);
    set_item(i, 0, pm_wide(step));
    set_item(i, 1, pm_wide(s->rows.rows[i].keycodes));
    set_item(i, 2, pm_wide(program_row_mnemonic(&pm.view, i).c_str()));
  }
  if (s && select >= 0 && select < s->rows.count) {
    LVITEMW item = {};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Selecting the row sends LVN_ITEMCHANGED, which moves the chooser to that row's instruction.
    SendMessageW(pm.list, LVM_SETITEMSTATE, select, (LPARAM)&item);
    SendMessageW(pm.list, LVM_ENSUREVISIBLE, select, FALSE);
  }
  pm_update_controls();
}

void pm_fill_picker(int select) {
  if (!pm.picker) return;
  SendMessageW(pm.picker, CB_RESETCONTENT, 0, 0);
  pm.picker_extra = false;
  // Kept on the heap because the array is large. If it cannot be allocated, the picker is simply
  // left empty.
  std::unique_ptr<program_entry_t[]> entries(new (std::nothrow) program_entry_t[PICKER_MAX]);
  size_t n = entries ? listing_program_list(&pm.calc, entries.get(), PICKER_MAX) : 0;
  for (size_t i = 0; i < n; i++) {
    char text[96];
    if (entries[i].size) snprintf(text, sizeof text, "%s (%llu bytes)", entries[i].name, (unsigned long long)entries[i].size);
    else snprintf(text, sizeof text, "%s", entries[i].name);
    SendMessageW(pm.picker, CB_ADDSTRING, 0, (LPARAM)pm_wide(text).c_str());
  }
  // An index outside the list falls back to the first program; an empty list selects nothing.
  if (select < 0 || select >= (int)n) select = 0;
  SendMessageW(pm.picker, CB_SETCURSEL, n ? select : -1, 0);
}

// The view must be opened before the chooser is filled, because its choices belong to the opened
// program. A failed open still runs through, so the list is emptied and the view's message
// appears.
void pm_open_program(int index) {
  pm_cell_close(false);
  pm.loaded = program_view_open(&pm.view, &pm.calc, index);
  chooser_prefix = nullptr;
  fill_chooser();
  pm_fill_list(-1);
  pm_status(pm.view.message);
}

void pm_show_editor(bool shown) {
  if (!pm.window || pm.text_shown == shown) return;
  // Set before pm_layout and pm_update_controls, which both read it.
  pm.text_shown = shown;
  ShowWindow(pm.editor, shown ? SW_SHOW : SW_HIDE);
  ShowWindow(pm.list, shown ? SW_HIDE : SW_SHOW);
  ShowWindow(pm.cancel, shown ? SW_SHOW : SW_HIDE);
  ShowWindow(pm.convert, shown ? SW_SHOW : SW_HIDE);
  pm_layout();
  pm_update_controls();
}

void pm_layout() {
  RECT client;
  GetClientRect(pm.window, &client);
  pm_layout_in_t in = {client.right, client.bottom, pm.picker != nullptr, pm.new_button != nullptr, pm.text_shown,
                       convert_text_width()};
  pm_layout_t l;
  program_memory_layout(&in, &l);
  place(pm.picker_label, l.label);
  place(pm.picker, l.picker);
  place(pm.new_button, l.new_button);
  for (int i = 0; i < PMW_TOP_BUTTONS; i++) place(GetDlgItem(pm.window, top_ids[i]), l.top[i]);
  if (pm.text_shown) {
    place(pm.cancel, l.cancel);
    place(pm.convert, l.convert);
  }
  place(pm.list, l.list);
  // The text editor takes the list's rectangle, since only one of the two is visible at a time.
  place(pm.editor, l.list);
  place(pm.chooser, l.chooser);
  for (int i = 0; i < PMW_BOTTOM_BUTTONS; i++) place(GetDlgItem(pm.window, bottom_ids[i]), l.bottom[i]);
  for (int i = 0; i < PMW_SEPARATORS; i++) place(pm.separators[i], l.separators[i]);
  place(pm.status, l.status);
  for (int i = 0; i < 3; i++) SendMessageW(pm.list, LVM_SETCOLUMNWIDTH, i, l.columns[i]);
}

HWND program_memory_handle() { return pm.window; }

bool program_memory_dialog_message(MSG* message) {
  HWND w = pm.window;
  if (!w || !IsWindowVisible(w) || (message->hwnd != w && !IsChild(w, message->hwnd))) return false;
  // Ctrl+Z and Ctrl+Y act on the draft only in list mode. While a cell or the text editor is open,
  // the keys go on to that edit control for its own undo.
  if (message->message == WM_KEYDOWN && !pm.cell && !pm.text_shown && (GetKeyState(VK_CONTROL) & 0x8000) &&
      (message->wParam == 'Z' || message->wParam == 'Y')) {
    program_memory_command(message->wParam == 'Z' ? PMW_UNDO : PMW_REDO);
    return true;
  }
  return IsDialogMessageW(w, message) != 0;
}

void program_memory_open(HWND owner, HFONT font) {
  if (pm.window) {
    ShowWindow(pm.window, SW_SHOW);
    SetForegroundWindow(pm.window);
    // An open window keeps its draft when called up again, unless the calculator's model has
    // changed meanwhile.
    if (model_changed()) reload();
    return;
  }
  pm.font = font;
  HWND window = tool_window_create(owner, PROGRAM_MEMORY_KIND, L"VantrelProgramMemory", nullptr, 210, 160, 640, 460,
                                   WS_THICKFRAME | WS_MAXIMIZEBOX, nullptr);
  if (!window) return;
  // Set before the controls are made, because layout and control updates rely on it. Until then
  // the size and activation messages sent during creation are ignored.
  pm.window = window;
  create_controls(window);
  pm_layout();
  reload();
  ShowWindow(window, SW_SHOW);
}

void program_memory_window_close() {
  if (pm.window) DestroyWindow(pm.window);
}

void program_memory_command(int id) {
  if (!pm.window) return;
  // An open cell edit is dropped before any command, so it cannot land on a row that the command
  // has moved.
  pm_cell_close(false);
  // The command is not run after a model change, since its row and draft belong to the old model.
  // Reload needs no check as it rereads anyway.
  if (id != PMW_RELOAD && model_changed()) return reload();
  run_command(id);
}

LRESULT CALLBACK program_memory_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (pm.window == window && pm_cell_message(message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_COMMAND: {
      int id = LOWORD(wparam);
      if (id == PMW_PICKER && HIWORD(wparam) == CBN_SELCHANGE) {
        int sel = (int)SendMessageW(pm.picker, CB_GETCURSEL, 0, 0);
        if (model_changed()) return reload(), 0;
        // The last entry is skipped while it stands for the draft's new program: opening it would
        // look for a program that is not in calculator memory.
        if (!(pm.picker_extra && sel == SendMessageW(pm.picker, CB_GETCOUNT, 0, 0) - 1)) pm_open_program(sel < 0 ? 0 : sel);
      } else if (HIWORD(wparam) == BN_CLICKED && id >= PMW_RELOAD && id <= PMW_NEW && id != PMW_PICKER &&
                 id != PMW_CHOOSER) {
        program_memory_command(id);
      }
      return 0;
    }
    case WM_NOTIFY: {
      const NMHDR* n = (const NMHDR*)lparam;
      if (n->idFrom == PMW_LIST && n->code == LVN_ITEMCHANGED) {
        const NMLISTVIEW* v = (const NMLISTVIEW*)lparam;
        // Only a row that becomes selected moves the chooser; losing the selection still updates
        // the controls below.
        if ((v->uNewState & LVIS_SELECTED) && !(v->uOldState & LVIS_SELECTED)) chooser_follows_row();
        pm_update_controls();
      }
      return 0;
    }
    case WM_SIZE:
      if (pm.window == window) {
        // Here the cell edit is applied rather than dropped, since resizing is not a cancel; it
        // must close because the cell beneath it moves.
        pm_cell_close(true);
        pm_layout();
      }
      return 0;
    case WM_GETMINMAXINFO:
      if (pm.chooser) ((MINMAXINFO*)lparam)->ptMinTrackSize = {460, 220};
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE && pm.window == window) {
        // The model can change while another window is active, so it is checked on return. Focus
        // goes to the text editor if shown, else to an enabled picker, else to the list.
        if (model_changed()) reload();
        SetFocus(pm.text_shown ? pm.editor : pm.picker && IsWindowEnabled(pm.picker) ? pm.picker : pm.list);
      }
      return 0;
    case WM_DESTROY:
      if (pm.window == window) {
        // The view is freed and the subclass removed while pm still holds their handles. Resetting
        // pm then clears the window handle, so the next open builds a new window.
        program_view_free(&pm.view);
        if (pm.tooltip) DestroyWindow(pm.tooltip);
        RemoveWindowSubclass(pm.editor, editor_subclass, 1);
        pm = program_memory_window_t{};
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}
