/*
 * Runs one tool window that lists a library's programs by book, shows the selected one's details
 * and loads it into the current calculator. The state is in lw, which the functions read and write
 * instead of passing handles around. program_library_open creates the window; after that
 * program_library_refresh rebuilds the books and calls program_library_fill for the rows, which
 * calls program_library_details for the text and the Load button. program_library_key_in plans a
 * load, asks, performs it, then fills again because free memory may have changed. The library_*
 * functions supply texts, rows and rectangles, and the code here puts them into Win32 controls.
 */
#include "native/win32/program_library_win32.h"

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <string>

#include "instance/calc.h"
#include "instance/hp41_card_reader.h"
#include "native/capabilities.h"
#include "native/capability_word.h"
#include "native/library/library_load.h"
#include "native/library/library_window_model.h"
#include "native/library/program_library_calc.h"
#include "native/library/program_library_store.h"
#include "native/main_window_state.h"
#include "native/tool_window_kind.h"
#include "native/win32/shell_win32.h"
#include "native/win32/tool_window_win32.h"
#include "native/win32/win32_util.h"

namespace {

const char HP65_NOTE[] =
    "The HP-65's own programs are in the Card Library. These are programs from other calculators that can be "
    "translated.";

// The handles are cleared when the window is destroyed, but view and view_ready stay, so a window
// created again keeps the details height and the view's other settings.
struct library_window_t {
  HWND window = nullptr, owner = nullptr;
  HFONT font = nullptr;
  HWND combo = nullptr, show_all = nullptr, list = nullptr, splitter = nullptr, details = nullptr;
  HWND load = nullptr, status = nullptr, note = nullptr, card_library = nullptr;
  library_view_t view;
  bool view_ready = false;
  // True from the button press on the splitter until release, cancel or loss of capture.
  // drag_start, in the window's client coordinates, and drag_height are fixed at the press.
  bool dragging = false;
  POINT drag_start = {};
  int drag_height = 0;
  // The static control's own procedure, to which the splitter's unhandled messages are passed on.
  WNDPROC splitter_proc = nullptr;
  program_library_box_fn box = nullptr;
  listing_result_t result;  // the last load's result
};

library_window_t lw;

int box(const char* text, const char* caption, UINT flags) {
  return lw.box ? lw.box(lw.window, text, caption, flags) : message_box_utf8(lw.window, text, caption, flags);
}

calc_t* current_calc() { return main_window_state.calc; }

bool current_is_hp41() { return (calc_capabilities(current_calc()) & CAP_HP41) != 0; }

const program_library_t* library() { return program_library_current(); }

// Adapter handed to library_details and library_load_plan, which know the calculator only as a
// context pointer. The context must therefore be a calc_t*.
bool preview(void* context, int n, char* out, size_t size) {
  return program_library_hp41_preview((calc_t*)context, library(), n, out, size);
}

// The buffer is large enough because UTF-16 never needs more units than UTF-8 has bytes: a
// two-byte letter becomes one unit and a four-byte character two. When the conversion fails the
// control is emptied.
void set_text(HWND control, const char* text) {
  std::wstring wide(strlen(text) + 1, L'\0');
  if (!win32_utf8_to_wide(text, wide.data(), (int)wide.size())) wide[0] = 0;
  SetWindowTextW(control, wide.c_str());
}

// The search starts at -1, before the first row, so row 0 can be found too. No selection and no
// list both give -1.
int selected_row() { return lw.list ? (int)SendMessageW(lw.list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) : -1; }

// Turns the list row into the library's program number through view.rows. This holds only while
// list rows and view.rows have the same order, so the list must not be sorted on its own.
int selected_program() {
  int row = selected_row();
  return row >= 0 && row < lw.view.row_count ? lw.view.rows[row] : -1;
}

// Measures the wrapped note at the current client width, so it is called again for each layout. It
// gives 0 when the view is not the HP-65's, and the layout then gets no note height.
int note_height() {
  if (!library_view_is_65(&lw.view) || !lw.note) return 0;
  RECT client;
  GetClientRect(lw.window, &client);
  RECT r = {0, 0, client.right - 172, 0};
  wchar_t wide[256];
  win32_utf8_to_wide(HP65_NOTE, wide, 256);
  HDC dc = GetDC(lw.note);
  // A fresh DC has the system font selected. Without the window's font the line breaks would be
  // measured differently from those drawn.
  HGDIOBJ old = lw.font ? SelectObject(dc, lw.font) : nullptr;
  int wrapped = DrawTextW(dc, wide, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  if (old) SelectObject(dc, old);
  ReleaseDC(lw.note, dc);
  return library_note_height(wrapped);
}

void place(HWND h, const library_rect_t& r) {
  if (h) MoveWindow(h, r.x, r.y, r.w, r.h, TRUE);
}

// Drags the border between list and details. Points are mapped to the window's coordinates because
// the splitter itself moves while it is dragged, and each move is worked out from the values at
// the press, so limits applied on the way do not add up.
LRESULT CALLBACK splitter_proc(HWND splitter, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETCURSOR: SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_SIZENS)); return TRUE;
    case WM_LBUTTONDOWN: {
      // The casts to short keep the sign: with the mouse captured, a point left of or above the
      // splitter is negative, and 0xFFFB must read as -5, not 65531.
      POINT p = {(short)LOWORD(lparam), (short)HIWORD(lparam)};
      MapWindowPoints(splitter, lw.window, &p, 1);
      SetCapture(splitter);
      lw.dragging = true;
      lw.drag_start = p;
      lw.drag_height = lw.view.details_height;
      return 0;
    }
    case WM_MOUSEMOVE:
      if (lw.dragging && GetCapture() == splitter) {
        POINT p = {(short)LOWORD(lparam), (short)HIWORD(lparam)};
        MapWindowPoints(splitter, lw.window, &p, 1);
        lw.view.details_height = library_splitter_drag(lw.drag_height, lw.drag_start.y, p.y);
        program_library_layout(lw.window);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      if (lw.dragging) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back to this
        // procedure; the nested call then finds no drag to end.
        lw.dragging = false;
        if (GetCapture() == splitter) ReleaseCapture();
      }
      if (message != WM_CAPTURECHANGED) return 0;
      break;
    default: break;
  }
  return CallWindowProcW(lw.splitter_proc, splitter, message, wparam, lparam);
}

// A class that already exists counts as registered. After another failure the flag stays false, so
// the next open tries again.
void register_class() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = program_library_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"VantrelProgramLibrary";
  registered = RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Creates the controls at a dummy 10 by 10 size; program_library_layout gives them their places
// later. The order of creation is also the order in which Tab visits them.
void create_controls(HWND window) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id, DWORD ex = 0) {
    return CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window, (HMENU)(INT_PTR)id,
                           instance, nullptr);
  };
  child(L"STATIC", L"Book:", 0, LIBRARY_ID_BOOK_LABEL);
  lw.combo = child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, LIBRARY_ID_BOOK);
  lw.show_all = child(L"BUTTON", L"Show programs for all models", BS_AUTOCHECKBOX | WS_TABSTOP, LIBRARY_ID_SHOW_ALL);
  lw.list = child(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                  LIBRARY_ID_LIST);
  // A mask of 0 in wparam means that the whole set of extended styles is replaced by lparam.
  SendMessageW(lw.list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  const wchar_t* headers[3] = {L"Program", L"Size", L"Page"};
  int widths[3] = {320, 100, 90};
  for (int i = 0; i < 3; i++) {
    LVCOLUMNW c = {};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = (LPWSTR)headers[i];
    c.cx = widths[i];
    SendMessageW(lw.list, LVM_INSERTCOLUMNW, i, (LPARAM)&c);
  }
  // SS_NOTIFY is needed for dragging: a static control without it is transparent to the mouse and
  // gets no button messages.
  lw.splitter = child(L"STATIC", L"", SS_ETCHEDHORZ | SS_NOTIFY, LIBRARY_ID_SPLITTER);
  lw.splitter_proc = (WNDPROC)SetWindowLongPtrW(lw.splitter, GWLP_WNDPROC, (LONG_PTR)splitter_proc);
  lw.details = child(L"EDIT", L"", ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
                     LIBRARY_ID_DETAILS);
  lw.load = child(L"BUTTON", L"Load", BS_DEFPUSHBUTTON | WS_TABSTOP, LIBRARY_ID_LOAD);
  lw.status = child(L"STATIC", L"", SS_NOPREFIX, LIBRARY_ID_STATUS);
  wchar_t note[256];
  win32_utf8_to_wide(HP65_NOTE, note, 256);
  lw.note = child(L"STATIC", note, SS_NOPREFIX, -1);
  lw.card_library = child(L"BUTTON", L"Open Card Library", BS_PUSHBUTTON | WS_TABSTOP, LIBRARY_ID_CARD_LIBRARY);
  // Both stay hidden until program_library_refresh finds that the view is the HP-65's.
  ShowWindow(lw.note, SW_HIDE);
  ShowWindow(lw.card_library, SW_HIDE);
}

// Needs lw.window and lw.font to be set. The height of 16 remains when the metrics cannot be read,
// so the layout never works with 0.
void measure_font() {
  lw.view.font_height = 16;
  HDC dc = GetDC(lw.window);
  HGDIOBJ old = lw.font ? SelectObject(dc, lw.font) : nullptr;
  TEXTMETRICW tm;
  if (GetTextMetricsW(dc, &tm) && tm.tmHeight > 0) lw.view.font_height = tm.tmHeight;
  if (old) SelectObject(dc, old);
  ReleaseDC(lw.window, dc);
}

void show_result_box(const library_load_outcome_t& outcome) {
  box(outcome.message, "Program Library", MB_OK | (outcome.failed ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace

const char* program_library_model() {
  library_calculator_t view = library_calculator_of(current_calc());
  return view.model;
}

// Also gives -1 when the memory information cannot be read, so 0 really means a full HP-41.
int program_library_room() {
  calc_t* calc = current_calc();
  if (!calc || !current_is_hp41()) return -1;
  hp41_calc_t view = hp41_calc_of(calc);
  hp41_memory_info_t info;
  return hp41_memory_info(&view, 0, &info) ? info.free_bytes : -1;
}

// Converts as set_text does, then cuts the text at LIBRARY_STATUS_MAX units. Before the controls
// exist it does nothing.
void program_library_status(const char* text) {
  if (!lw.status) return;
  std::wstring wide(strlen(text) + 1, L'\0');
  if (!win32_utf8_to_wide(text, wide.data(), (int)wide.size())) wide[0] = 0;
  if (wcslen(wide.c_str()) > LIBRARY_STATUS_MAX) wide[LIBRARY_STATUS_MAX] = 0;
  SetWindowTextW(lw.status, wide.c_str());
}

HWND program_library_handle() { return lw.window; }

// Messages for other windows are left alone, and so are all messages while this window is hidden,
// so the main window keeps its Tab and Enter keys.
bool program_library_dialog_message(MSG* message) {
  HWND w = lw.window;
  if (!w || !IsWindowVisible(w) || (message->hwnd != w && !IsChild(w, message->hwnd))) return false;
  return IsDialogMessageW(w, message) != 0;
}

void program_library_set_message_box(program_library_box_fn fn) { lw.box = fn; }

void program_library_layout(HWND window) {
  // WM_SIZE can arrive while the window is still being created, before there are controls to
  // place.
  if (!window || !lw.list) return;
  RECT client;
  GetClientRect(window, &client);
  library_layout_t l;
  // The details height goes in by address, so the layout can write back a height that fits the
  // window.
  library_layout(client.right, client.bottom, note_height(), lw.view.font_height, &lw.view.details_height, &l);
  place(GetDlgItem(window, LIBRARY_ID_BOOK_LABEL), l.label);
  place(lw.combo, l.combo);
  place(lw.show_all, l.show_all);
  place(lw.list, l.list);
  if (l.note_shown) {
    place(lw.note, l.note);
    place(lw.card_library, l.card_library);
    InvalidateRect(lw.note, nullptr, TRUE);
  }
  place(lw.splitter, l.splitter);
  place(lw.details, l.details);
  place(lw.load, l.load);
  place(lw.status, l.status);
  // Read after the list has its new size, because the column widths are shared out over its client
  // width, which leaves out a visible scroll bar.
  RECT list_client;
  GetClientRect(lw.list, &list_client);
  int widths[3];
  library_columns(list_client.right, widths);
  for (int i = 0; i < 3; i++) SendMessageW(lw.list, LVM_SETCOLUMNWIDTH, i, widths[i]);
}

// Rebuilds everything from the current calculator. The view is refreshed first, since the check
// box, the note, the layout and the books are all read from it.
void program_library_refresh() {
  if (!lw.window) return;
  calc_t* calc = current_calc();
  library_calculator_t view = library_calculator_of(calc);
  library_view_refresh(&lw.view, library(), &view, program_library_room());
  lw.view_ready = true;
  SendMessageW(lw.show_all, BM_SETCHECK, library_view_show_all(&lw.view) ? BST_CHECKED : BST_UNCHECKED, 0);
  int show = library_view_is_65(&lw.view) ? SW_SHOW : SW_HIDE;
  ShowWindow(lw.note, show);
  ShowWindow(lw.card_library, show);
  program_library_layout(lw.window);
  SendMessageW(lw.combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < lw.view.book_count; i++) {
    wchar_t title[LIBRARY_BOOK_TITLE_MAX];
    if (!win32_utf8_to_wide(lw.view.book_titles[i], title, LIBRARY_BOOK_TITLE_MAX)) title[0] = 0;
    SendMessageW(lw.combo, CB_ADDSTRING, 0, (LPARAM)title);
  }
  // Selects the first book, or none when there are no books. CB_SETCURSEL sends no CBN_SELCHANGE,
  // so the rows must be filled by the direct call that follows.
  SendMessageW(lw.combo, CB_SETCURSEL, lw.view.book_count > 0 ? 0 : (WPARAM)-1, 0);
  program_library_fill();
  program_library_status(lw.view.status);
}

// Rebuilds the rows for the selected book and selects the first one. Without a book the index
// passed to library_view_fill is -1.
void program_library_fill() {
  if (!lw.window) return;
  library_calculator_t view = library_calculator_of(current_calc());
  SendMessageW(lw.list, LVM_DELETEALLITEMS, 0, 0);
  library_view_fill(&lw.view, library(), &view, (int)SendMessageW(lw.combo, CB_GETCURSEL, 0, 0));
  for (int row = 0; row < lw.view.row_count; row++) {
    library_row_texts_t texts;
    library_row_texts(library(), lw.view.rows[row], &view, &texts);
    const char* cells[3] = {texts.program, texts.size, texts.page};
    for (int column = 0; column < 3; column++) {
      wchar_t wide[256];
      if (!win32_utf8_to_wide(cells[column], wide, 256)) wide[0] = 0;
      LVITEMW item = {};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.iSubItem = column;
      item.pszText = wide;
      // Column 0 inserts the row; the other columns can only set their text once it exists.
      SendMessageW(lw.list, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, row, (LPARAM)&item);
    }
  }
  if (lw.view.row_count > 0) {
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(lw.list, LVM_SETITEMSTATE, 0, (LPARAM)&item);
  }
  // Selecting a row already updates the details through LVN_ITEMCHANGED, but an empty list selects
  // nothing, and this call clears the previous program's details.
  program_library_details();
}

void program_library_details() {
  if (!lw.window) return;
  calc_t* calc = current_calc();
  library_calculator_t view = library_calculator_of(calc);
  auto d = std::make_unique<library_details_t>();
  library_details(library(), selected_program(), &view, current_is_hp41(), preview, calc, d.get());
  set_text(lw.details, d->text);
  set_text(lw.load, d->load_label);
  EnableWindow(lw.load, d->load_enabled);
  ShowWindow(lw.load, d->load_shown ? SW_SHOW : SW_HIDE);
}

// Loads the selected program in steps: plan, warn or ask, check an HP-41 offer again, load,
// report. Nothing reaches the calculator before the question is answered.
void program_library_key_in(HWND window) {
  calc_t* calc = current_calc();
  int n = selected_program();
  if (n < 0 || !calc) return;
  library_calculator_t view = library_calculator_of(calc);
  library_load_plan_t plan;
  library_load_plan(library(), n, &view, current_is_hp41(), preview, calc, &plan);
  if (plan.action == LIBRARY_LOAD_NOTHING) return;
  if (plan.action == LIBRARY_LOAD_WARN) {
    box(plan.text, plan.caption, MB_OK | MB_ICONWARNING);
    if (plan.status) program_library_status(plan.status);
    return;
  }
  UINT buttons = plan.yes_no_cancel ? MB_YESNOCANCEL : MB_OKCANCEL;
  int answer = box(plan.text, plan.caption, buttons | MB_ICONQUESTION);
  bool confirm;
  // OK and Yes take the plan's confirm_on_yes. No, offered only with three buttons, still loads
  // but with confirm false. Cancel or closing the box ends here without loading.
  if (answer == IDOK || answer == IDYES)
    confirm = plan.confirm_on_yes;
  else if (answer == IDNO && plan.yes_no_cancel)
    confirm = false;
  else
    return;
  // The question box runs its own message loop, so the calculator can change while it is open. The
  // preview is made again and compared with the text the user agreed to; a difference ends the
  // load with a status message.
  if (plan.hp41_offer) {
    char again[LIBRARY_PREVIEW_MAX] = "";
    bool same = current_calc() == calc;
    if (same) program_library_hp41_preview(calc, library(), n, again, sizeof again);
    if (const char* changed = library_load_recheck(same, plan.text, again)) return program_library_status(changed);
  }
  HCURSOR old = SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_WAIT));
  program_library_load_program(calc, library(), n, confirm, &lw.result);
  SetCursor(old);
  if (lw.owner) InvalidateRect(lw.owner, nullptr, FALSE);
  auto outcome = std::make_unique<library_load_outcome_t>();
  library_load_outcome(&lw.result, outcome.get());
  program_library_status(outcome->status);
  show_result_box(*outcome);
  // The new free room must be in the view before the rows and details are filled from it. The fill
  // leaves the status text alone, so the outcome stays readable.
  lw.view.room = program_library_room();
  program_library_fill();
}

void program_library_open(HWND owner, HFONT font) {
  lw.owner = owner;
  lw.font = font;
  program_library_load(shell.program_folder);
  if (lw.window) {
    // An existing window is rebuilt only when the model or the free room has changed; otherwise
    // the chosen book and row stay as the user left them.
    if (!lw.view_ready || library_view_stale(&lw.view, program_library_model(), program_library_room()))
      program_library_refresh();
    ShowWindow(lw.window, SW_SHOW);
    SetForegroundWindow(lw.window);
    return;
  }
  register_class();
  if (!lw.view_ready) library_view_init(&lw.view);
  HWND window = tool_window_create(owner, TOOL_PROGRAM_LIBRARY, L"VantrelProgramLibrary", "Program Library",
                                   CW_USEDEFAULT, CW_USEDEFAULT, 720, 560, WS_THICKFRAME, nullptr);
  if (!window) return;
  // Set before the calls below, because measure_font and program_library_refresh work on lw.window
  // rather than on an argument.
  lw.window = window;
  create_controls(window);
  measure_font();
  // A height of 0 means none has been chosen yet. With a 16-pixel font the details start at 166
  // pixels.
  if (lw.view.details_height == 0) lw.view.details_height = lw.view.font_height + 150;
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (font) SendMessageW(c, WM_SETFONT, (WPARAM)font, FALSE);
  program_library_refresh();
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
}

LRESULT CALLBACK program_library_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      // With the handles cleared, later calls stop at their null checks and the next open creates
      // a new window.
      if (lw.window == window) {
        lw.window = nullptr;
        lw.list = lw.combo = lw.show_all = lw.splitter = lw.details = lw.load = lw.status = nullptr;
        lw.note = lw.card_library = nullptr;
      }
      return 0;
    case WM_SIZE: program_library_layout(window); return 0;
    case WM_CLOSE: ShowWindow(window, SW_HIDE); return 0;
    case WM_GETMINMAXINFO: {
      MINMAXINFO* info = (MINMAXINFO*)lparam;
      info->ptMinTrackSize.x = LIBRARY_MIN_WIDTH;
      info->ptMinTrackSize.y = LIBRARY_MIN_HEIGHT;
      return 0;
    }
    case WM_NOTIFY: {
      NMHDR* header = (NMHDR*)lparam;
      if (header->idFrom != LIBRARY_ID_LIST) break;
      if (header->code == LVN_ITEMCHANGED) {
        NMLISTVIEW* change = (NMLISTVIEW*)lparam;
        // Moving the selection reports both the row that lost it and the row that gained it. The
        // details are read from the current selection, so the last report leaves them right.
        if (change->uChanged & LVIF_STATE) program_library_details();
      } else if (header->code == NM_DBLCLK) {
        program_library_key_in(window);
      }
      return 0;
    }
    case WM_COMMAND: {
      int id = LOWORD(wparam), code = HIWORD(wparam);
      // IsDialogMessageW sends IDOK for Enter when the window names no default button, so IDOK is
      // treated like Load.
      if (id == IDOK || id == LIBRARY_ID_LOAD) {
        program_library_key_in(window);
      } else if (id == LIBRARY_ID_BOOK && code == CBN_SELCHANGE) {
        program_library_fill();
      } else if (id == LIBRARY_ID_SHOW_ALL && code == BN_CLICKED) {
        // The automatic check box has already changed its mark when BN_CLICKED arrives, so the
        // mark read here is the new setting.
        library_view_set_show_all(&lw.view, SendMessageW(lw.show_all, BM_GETCHECK, 0, 0) == BST_CHECKED);
        program_library_refresh();
      } else if (id == LIBRARY_ID_CARD_LIBRARY && code == BN_CLICKED) {
        if (lw.owner) SendMessageW(lw.owner, WM_COMMAND, LIBRARY_CARD_LIBRARY_COMMAND, 0);
      }
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
