// The Program Debugger window: the portable view decides what a refresh
// redoes, which rows and chooser items there are and what the status says;
// the commands go through the debugger's execution control. This file only
// moves messages between them.
#include <windows.h>

#include <string>
#include <vector>

#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "debugger/execution_control.h"
#include "debugger/progdbg_view.h"
#include "debugger/usercode.h"
#include "instance/calc.h"
#include "instance/calc_debug_target.h"
#include "instance/calc_program_calc.h"
#include "native/main_window_state.h"
#include "native/win32/code_row_paint_win32.h"
#include "native/win32/debugger_controls_win32.h"
#include "native/win32/debugger_windows_win32.h"
#include "native/win32/program_debugger_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"
#include "skins/kml_skin.h"

namespace {

// Button i has the id ID_BUTTON_FIRST + i, and i is also its bit in the command mask and the
// command number given to debugger_control: id 503 is command 3, enabled by bit 3. PROGDBG_BUTTONS
// may not go above 39, or ID_ENABLE would be taken for a button.
enum {
  ID_BUTTON_FIRST = 500,
  ID_ENABLE = 539,
  ID_LIST = 600,
  ID_CHOOSER = 601,
  ID_STATUS = 602,
  TIMER_REFRESH = 1,
  REFRESH_MS = 200,
  TEXT_MAX = 512
};

const wchar_t* const class_name = L"VantrelProgramDebugger";

// There is one debugger window at a time. A null window means it is closed; on_destroy puts the
// whole struct back to zero.
struct window_state_t {
  HWND window;
  HWND owner;
  progdbg_view_t view;
  int row_count;
  int item_height;
  code_row_fonts_t fonts;  // the list font, then the three symbol fonts (owned)
};
window_state_t state;

HWND item(int id) { return state.window ? GetDlgItem(state.window, id) : nullptr; }

// A calculator without a simulator counts as none, so callers may use calc->sim after a single
// null check.
calc_t* current_calc() {
  calc_t* calc = main_window_state.calc;
  return calc && calc->sim ? calc : nullptr;
}

void set_text(HWND control, const char* text) {
  wchar_t wide[TEXT_MAX];
  if (control && win32_utf8_to_wide(text, wide, TEXT_MAX)) SetWindowTextW(control, wide);
}

// Gives -1 (LB_ERR) when no row is selected.
int selected_row() { return (int)SendMessageW(item(ID_LIST), LB_GETCURSEL, 0, 0); }

void apply_layout() {
  RECT client;
  GetClientRect(state.window, &client);
  progdbg_layout_t l;
  progdbg_layout(client.right, client.bottom, state.view.chooser, &l);
  auto place = [](int id, const progdbg_rect_t& r) {
    // The controls' z-order is also their tab order, so moving them must not change it.
    SetWindowPos(item(id), nullptr, r.x, r.y, r.w, r.h, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  for (int i = 0; i < PROGDBG_BUTTONS; i++) place(ID_BUTTON_FIRST + i, l.buttons[i]);
  place(ID_CHOOSER, l.chooser);
  place(ID_LIST, l.list);
  place(ID_STATUS, l.status);
  place(ID_ENABLE, l.check);
  ShowWindow(item(ID_CHOOSER), state.view.chooser ? SW_SHOWNA : SW_HIDE);
}

void select_chooser_item() {
  HWND chooser = item(ID_CHOOSER);
  // Looks for the program in the item data, since an item's position can differ from its place in
  // the choices. Without a match the selection stays.
  for (int i = 0, n = (int)SendMessageW(chooser, CB_GETCOUNT, 0, 0); i < n; i++)
    if ((uint32_t)SendMessageW(chooser, CB_GETITEMDATA, (WPARAM)i, 0) == state.view.program) {
      SendMessageW(chooser, CB_SETCURSEL, (WPARAM)i, 0);
      return;
    }
}

void fill_chooser(const program_calc_t* calc) {
  HWND chooser = item(ID_CHOOSER);
  std::vector<progdbg_choice_t> choices = progdbg_choices(calc);
  SendMessageW(chooser, CB_RESETCONTENT, 0, 0);
  for (const progdbg_choice_t& c : choices) {
    wchar_t wide[TEXT_MAX];
    // A text that cannot be converted is skipped, which shifts the items after it. That is why the
    // selection below goes by item data and not by the index in `at`.
    if (!win32_utf8_to_wide(c.text.c_str(), wide, TEXT_MAX)) continue;
    LRESULT i = SendMessageW(chooser, CB_ADDSTRING, 0, (LPARAM)wide);
    if (i >= 0) SendMessageW(chooser, CB_SETITEMDATA, (WPARAM)i, (LPARAM)c.data);
  }
  int at = progdbg_view_choose(&state.view, choices);
  if (at >= 0) select_chooser_item();
}

void fill_list(const program_calc_t* calc) {
  HWND list = item(ID_LIST);
  LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  // Redrawing is off while the rows are replaced, to avoid flicker; turning it back on paints
  // nothing, so the list is invalidated at the end.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  std::vector<std::string> rows;
  int n = progdbg_rows(calc, state.view.program, &rows);
  for (const std::string& row : rows) {
    // UTF-8 never needs more UTF-16 units than it has bytes, so the byte count plus a terminator
    // is enough: a 3-byte arrow becomes one unit.
    std::vector<wchar_t> wide(row.size() + 1);
    if (win32_utf8_to_wide(row.c_str(), wide.data(), (int)wide.size()))
      SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)wide.data());
  }
  state.row_count = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
  // The row message replaces the status, so the remembered text is cleared; otherwise refresh
  // could find its status unchanged and not write it.
  state.view.last_status.clear();
  set_text(item(ID_STATUS), progdbg_rows_status(n));
  if (selected >= 0 && selected < state.row_count) SendMessageW(list, LB_SETCURSEL, (WPARAM)selected, 0);
  // Selecting a row can scroll the list, so the top row is restored after the selection.
  if (top >= 0 && top < state.row_count) SendMessageW(list, LB_SETTOPINDEX, (WPARAM)top, 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void rebind(calc_t* calc) {
  set_text(state.window, progdbg_title(calc->skin ? calc->skin->model : "").c_str());
  debugger_copy_owner_icons(state.owner, state.window);
  // The other calculator may differ in whether the chooser is shown, which moves the controls.
  apply_layout();
}

// Brings the window up to date from the timer, after commands and when asked from outside.
// progdbg_view_refresh compares the view with the simulator and says which parts to redo, so a
// tick without changes leaves list and chooser alone.
void refresh() {
  calc_t* calc = current_calc();
  if (!state.window || !calc) return;
  program_calc_t programs = calc_program_calc(calc);
  progdbg_refresh_t r = progdbg_view_refresh(&state.view, calc->sim, progdbg_chooser_shown(&programs));
  if (r.destroy) {
    DestroyWindow(state.window);
    // DestroyWindow has already run on_destroy by the time it returns, so the state is zero and
    // nothing below may run.
    return;
  }
  if (r.rebound) rebind(calc);
  if (r.fill_chooser) fill_chooser(&programs);
  if (r.program_changed) select_chooser_item();
  // The list is filled before a row is selected, because filling puts the former row number back
  // and r.row has to win.
  if (r.fill_list) fill_list(&programs);
  HWND list = item(ID_LIST);
  if (r.select) {
    SendMessageW(list, LB_SETCURSEL, (WPARAM)r.row, 0);
    InvalidateRect(list, nullptr, FALSE);
  }
  debug_target_t target = calc_debug_target(calc);
  // Whether a row is selected decides which commands are allowed, so the mask comes after the list
  // work. A mask of binary 101 enables buttons 0 and 2 and greys the others.
  uint32_t mask = debugger_command_mask(&target, DEBUGGER_MODE_PROGRAM, selected_row() >= 0, state.row_count > 0);
  for (int i = 0; i < PROGDBG_BUTTONS; i++) EnableWindow(item(ID_BUTTON_FIRST + i), mask >> i & 1);
  // With no rows, the message fill_list wrote stays in the status line.
  if (state.row_count > 0) {
    char stopwatch[128];
    stopwatch_text(calc->sim, stopwatch, sizeof stopwatch);
    std::string status = progdbg_status_text(r.key, mask, stopwatch);
    // Writing only on a change avoids flicker.
    if (status != state.view.last_status) {
      state.view.last_status = status;
      set_text(item(ID_STATUS), status.c_str());
    }
  }
  sim_recorder_t* rec = sim_recorder_get(calc->sim);
  // The recorder stores the switch inverted, as breakpoints off; with no recorder the box is
  // unticked.
  bool enabled = rec && !rec->program_breakpoints_off;
  SendMessageW(item(ID_ENABLE), BM_SETCHECK, enabled ? BST_CHECKED : BST_UNCHECKED, 0);
}

HWND make(const wchar_t* cls, const char* text, DWORD style, int id, DWORD ex = 0) {
  return debugger_make_control(state.window, cls, text, style, id, ex);
}

void make_fonts() {
  // Slot 0 is borrowed from the shell. The slots from 1 on are created here and deleted in
  // on_destroy.
  state.fonts.fonts[0] = shell.fixed_font;
  state.fonts.count = 1;
  LOGFONTW base = {};
  if (!shell.ui_font || !GetObjectW(shell.ui_font, sizeof base, &base)) return;
  for (const wchar_t* face : {L"Segoe UI Symbol", L"DejaVu Sans", L"Cambria Math"}) {
    // Size and weight come from the UI font and the face is replaced. A font that cannot be
    // created leaves no gap, since count moves on only after success.
    LOGFONTW f = base;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lstrcpynW(f.lfFaceName, face, LF_FACESIZE);
    if (HFONT font = CreateFontIndirectW(&f)) state.fonts.fonts[state.fonts.count++] = font;
  }
}

void create_controls() {
  HDC dc = GetDC(state.window);
  HGDIOBJ old = SelectObject(dc, shell.fixed_font);
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(state.window, dc);
  // Set before the list box is created, because an owner-drawn list asks for its row height
  // through WM_MEASUREITEM during creation.
  state.item_height = tm.tmHeight + 2;
  make_fonts();
  debugger_make_function_buttons(state.window);
  make(L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ID_CHOOSER);
  HWND list = make(L"LISTBOX", "",
                   LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
                   ID_LIST, WS_EX_CLIENTEDGE);
  SendMessageW(list, WM_SETFONT, (WPARAM)shell.fixed_font, FALSE);
  make(L"BUTTON", "Enable breakpoints", BS_AUTOCHECKBOX | WS_TABSTOP, ID_ENABLE);
  make(L"STATIC", "", SS_NOPREFIX | SS_LEFTNOWORDWRAP, ID_STATUS);
}

void draw_row(const DRAWITEMSTRUCT* d) {
  // An item id of -1 asks for the focus mark of an empty list; there is no row to draw.
  if (d->itemID == (UINT)-1) return;
  std::wstring text = debugger_list_row_text(d->hwndItem, d->itemID);
  calc_t* calc = current_calc();
  progdbg_marks_t marks = calc ? progdbg_row_marks(&state.view, calc->sim, (int)d->itemID) : progdbg_marks_t{false, ' '};
  HGDIOBJ old = SelectObject(d->hDC, shell.fixed_font);
  code_row_paint(d, text.c_str(), marks.arrow, marks.glyph, shell.dark_mode, &state.fonts);
  SelectObject(d->hDC, old);
}

void after_execution(calc_t* calc) {
  // Execution commands can start or stop the simulator, so the main window's pause flag and its
  // menu check are taken from it again.
  main_window_state.paused = !sim_running(calc->sim);
  CheckMenuItem(shell.edit_menu, CMD_PAUSE, MF_BYCOMMAND | (main_window_state.paused ? MF_CHECKED : MF_UNCHECKED));
  InvalidateRect(item(ID_LIST), nullptr, FALSE);
  debugger_notify_changed();
}

void command(int id, int notify) {
  calc_t* calc = current_calc();
  if (!calc) return;
  debug_target_t target = calc_debug_target(calc);
  if (id >= ID_BUTTON_FIRST && id - ID_BUTTON_FIRST < (int)PROGDBG_BUTTONS) {
    // Function keys send the same WM_COMMAND as a click, even while the button is greyed, so the
    // enabled state has to be tested here.
    if (!IsWindowEnabled(item(id))) return;
    int row = selected_row();
    // Rows count from 0 in the list and from 1 for the command: row 4 is passed as 5, and no
    // selection as -1.
    bool done = debugger_control(&target, DEBUGGER_MODE_PROGRAM, id - ID_BUTTON_FIRST, (int32_t)state.view.program,
                                 row >= 0 ? row + 1 : -1);
    // Kept until the status would change: the refresh compares with the
    // last status it set.
    if (!done) set_text(item(ID_STATUS), "Command unavailable");
    after_execution(calc);
  } else if (id == ID_ENABLE) {
    // An automatic check box has already flipped when the message arrives, so its state is the one
    // the user wants.
    bool ticked = SendMessageW(item(ID_ENABLE), BM_GETCHECK, 0, 0) == BST_CHECKED;
    debugger_control(&target, DEBUGGER_MODE_PROGRAM, DEBUGGER_SWITCH, 0, ticked ? 1 : 0);
    InvalidateRect(item(ID_LIST), nullptr, FALSE);
  } else if (id == ID_CHOOSER && notify == CBN_SELCHANGE) {
    HWND chooser = item(ID_CHOOSER);
    LRESULT i = SendMessageW(chooser, CB_GETCURSEL, 0, 0);
    if (i >= 0) {
      state.view.program = (uint32_t)SendMessageW(chooser, CB_GETITEMDATA, (WPARAM)i, 0);
      program_calc_t programs = calc_program_calc(calc);
      fill_list(&programs);
      // fill_list put back the row number of the program shown before, so it is replaced with the
      // row for the chosen program.
      SendMessageW(item(ID_LIST), LB_SETCURSEL, (WPARAM)progdbg_view_chosen_row(&state.view, state.view.program), 0);
    }
  } else if (id != ID_LIST || notify != LBN_SELCHANGE) {
    return;  // a new selection only changes which buttons are enabled
  }
  refresh();
}

void on_destroy() {
  KillTimer(state.window, TIMER_REFRESH);
  calc_t* calc = current_calc();
  // Needs the view and the simulator, so it runs before the state is wiped.
  progdbg_view_close(&state.view, calc ? calc->sim : nullptr, debugger_handle() != nullptr);
  for (int i = 1; i < state.fonts.count; i++) DeleteObject(state.fonts.fonts[i]);
  state = window_state_t{};
}

bool class_registered(HWND owner) {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof existing;
  // The class stays registered after the window closes, so a second opening finds it here.
  if (GetClassInfoExW(shell.instance, class_name, &existing)) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = progdbg_wndproc;
  wc.hInstance = shell.instance;
  wc.hIcon = owner ? (HICON)GetClassLongPtrW(owner, GCLP_HICON) : nullptr;
  wc.hIconSm = owner ? (HICON)GetClassLongPtrW(owner, GCLP_HICONSM) : nullptr;
  wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = class_name;
  return RegisterClassExW(&wc) != 0;
}

}  // namespace

HWND progdbg_handle() { return state.window; }

void progdbg_refresh() { refresh(); }

void progdbg_open(HWND owner) {
  if (state.window) {
    ShowWindow(state.window, SW_RESTORE);
    SetForegroundWindow(state.window);
    refresh();
    return;
  }
  calc_t* calc = current_calc();
  // Nothing opens without a calculator or when usercode_desc_usable gives 0.
  if (!calc || usercode_desc_usable(calc->sim) == 0 || !class_registered(owner)) return;
  // Set before creation: WM_CREATE runs inside CreateWindowExW, and its refresh can reach rebind,
  // which reads the owner.
  state.owner = owner;
  HWND w = CreateWindowExW(WS_EX_CONTROLPARENT, class_name, L"Program Debugger", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                           CW_USEDEFAULT, CW_USEDEFAULT, PROGDBG_WIDTH, PROGDBG_HEIGHT, owner, nullptr, shell.instance,
                           nullptr);
  if (w) ShowWindow(w, SW_SHOW);
}

// True means the message was used up and must not be dispatched again. Messages for other windows
// are turned away first. Function keys are tried before dialog navigation, so they work whichever
// control has the focus.
bool progdbg_translate_key(MSG* message) {
  if (!state.window || !message->hwnd) return false;
  if (message->hwnd != state.window && !IsChild(state.window, message->hwnd)) return false;
  if (int id = debugger_function_key_command(message)) {
    SendMessageW(state.window, WM_COMMAND, (WPARAM)id, 0);
    return true;
  }
  return IsDialogMessageW(state.window, message) != 0;
}

LRESULT CALLBACK progdbg_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      // CreateWindowExW has not returned yet, and the steps below find the window through state.
      state.window = window;
      create_controls();
      SetTimer(window, TIMER_REFRESH, REFRESH_MS, nullptr);
      apply_layout();
      refresh();
      return 0;
    // Arrives even before WM_CREATE, so it uses constants and not the state.
    case WM_GETMINMAXINFO: {
      MINMAXINFO* m = (MINMAXINFO*)lparam;
      m->ptMinTrackSize.x = PROGDBG_MIN_TRACK_W;
      m->ptMinTrackSize.y = PROGDBG_MIN_TRACK_H;
      return 0;
    }
    case WM_SIZE:
      if (state.window) apply_layout();
      return 0;
    case WM_MEASUREITEM:
      ((MEASUREITEMSTRUCT*)lparam)->itemHeight = (UINT)(state.item_height > 0 ? state.item_height : 16);
      return TRUE;
    case WM_DRAWITEM: draw_row((const DRAWITEMSTRUCT*)lparam); return TRUE;
    case WM_COMMAND: command(LOWORD(wparam), HIWORD(wparam)); return 0;
    case WM_TIMER:
      if (wparam == TIMER_REFRESH) refresh();
      return 0;
    case WM_DESTROY: on_destroy(); return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
