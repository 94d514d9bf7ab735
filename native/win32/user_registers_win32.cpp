// The Stack and Registers window: the register report as labelled fields,
// a grid of flag boxes and a register list, editable in Edit Mode. What it
// shows and where is decided by debugger/user_registers_view; this file
// makes the controls and turns their messages into edits.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/calcdef/calcdef.h"
#include "core/sim/sim.h"
#include "debugger/register_edit.h"
#include "debugger/register_report.h"
#include "debugger/user_registers_view.h"
#include "instance/calc.h"
#include "instance/calc_debug_target.h"
#include "native/main_window_state.h"
#include "native/stack_edit_mode.h"
#include "native/tool_window_kind.h"
#include "native/win32/child_window.h"
#include "native/win32/register_views_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/tool_window_win32.h"
#include "native/win32/win32_util.h"
#include "skins/kml_skin.h"

namespace {

// Repeated controls take base plus index: the flag at index 5 has id 35, the Undo button of row 3
// id 133. The gaps bound the counts, with ten ids from ID_LABEL to ID_FIELD and sixty from ID_FLAG
// to ID_COLUMN_HEAD, so more rows or flags would need new bases.
enum {
  ID_LIST = 1,
  ID_REGISTERS_TITLE = 2,
  ID_FLAGS_TITLE = 3,
  ID_NOTE = 4,
  ID_COPY = 5,
  ID_REGISTER_EDIT = 6,
  ID_REGISTER_SET = 7,
  ID_EDIT_MODE = 8,
  ID_LABEL = 10,
  ID_FIELD = 20,
  ID_FLAG = 30,
  ID_COLUMN_HEAD = 90,
  ID_ROW_HEAD = 100,
  ID_SET = 120,
  ID_UNDO = 130,
  TEXT_MAX = 512,
};
const char caption[] = "Stack and Registers";

struct stack_row_t {
  std::string label;
  // dirty marks typed text that is not applied yet; refresh leaves such a field alone until the
  // edit is applied, undone or dropped.
  bool dirty = false, editable = false;
};
struct named_t {
  std::string label;
  bool editable = false;
};

// State of the one window. WM_DESTROY puts back a fresh view_t, so a later show starts as the
// first one did.
struct view_t {
  HWND window = nullptr;
  std::string previous;
  bool has_previous = false;
  bool edit_mode = false;
  // The shape of the report the controls were built for; a different one makes refresh build them
  // anew.
  report_signature_t signature;
  int dpi = 96;
  stack_row_t rows[USER_REGISTERS_STACK_ROWS];
  int row_count = 0;
  std::vector<named_t> flags, registers;
  bool register_dirty = false;
  // Set while the program itself writes into fields, because SetWindowTextW on an edit control
  // sends EN_CHANGE, which would otherwise mark the field as typed in.
  bool refreshing = false;
  int alpha_row = -1;
  // Client size in units of 1/96 inch; zero until the first layout, which WM_GETMINMAXINFO takes
  // as no limit yet.
  int min_width = 0, min_height = 0;
  HWND tooltip = nullptr;
  int list_width = 0;  // units the register list needs
};
view_t view;

// At 144 dpi, 100 units become 150 pixels.
int scaled(int v) { return MulDiv(v, view.dpi, 96); }

// UTF-8 never turns into more UTF-16 units than it has bytes, so size + 1 holds text and
// terminator. A failed conversion empties the control.
void set_text(HWND control, const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  if (!win32_utf8_to_wide(text.c_str(), wide.data(), (int)wide.size())) wide[0] = 0;
  SetWindowTextW(control, wide.c_str());
}

std::string text_of(HWND control) {
  wchar_t wide[TEXT_MAX];
  GetWindowTextW(control, wide, TEXT_MAX);
  // One UTF-16 unit takes at most three bytes in UTF-8, and the 511 units that GetWindowTextW can
  // store leave room for the terminator.
  char utf8[TEXT_MAX * 3];
  if (!wide_to_utf8(wide, utf8, sizeof utf8)) return "";
  return utf8;
}

HWND item(int id) { return GetDlgItem(view.window, id); }

HWND child(const char* cls, const char* text, DWORD style, const view_rect_t& r, int id) {
  HWND h = new_child_window(view.window, cls, "", style, scaled(r.x), scaled(r.y), scaled(r.w), scaled(r.h), id);
  if (h && text) set_text(h, text);
  return h;
}

// A missing control is skipped, so layout can place every kind of control whatever rebuild made.
void place(int id, const view_rect_t& r) {
  HWND h = item(id);
  if (h) MoveWindow(h, scaled(r.x), scaled(r.y), scaled(r.w), scaled(r.h), TRUE);
}

debug_target_t target() { return calc_debug_target(main_window_state.calc); }

// Works in 96 dpi units and converts only at the edges. On the first call, or when the client area
// is below the minimum, it resizes the window and computes the rectangles again for the size it
// got.
void layout(bool first) {
  RECT client;
  GetClientRect(view.window, &client);
  int width = MulDiv(client.right, 96, view.dpi), height = MulDiv(client.bottom, 96, view.dpi);
  user_registers_layout_t l;
  user_registers_layout(view.signature, view.edit_mode, view.alpha_row, width, height, &l);
  if (first || width < l.min_width || height < l.min_height) {
    // With registers the first width also fits the list: a column of 300 and a list of 200 give
    // 300 + 28 + 200 + 12 = 540. Later calls only widen up to the minimum.
    int w = first && view.signature.registers ? l.column_width + 28 + view.list_width + 12
                                              : width < l.min_width ? l.min_width : width;
    if (w < l.min_width) w = l.min_width;
    int h = first || height < l.min_height ? l.min_height : height;
    RECT want = {0, 0, scaled(w), scaled(h)};
    AdjustWindowRectEx(&want, (DWORD)GetWindowLongPtrW(view.window, GWL_STYLE), FALSE,
                       (DWORD)GetWindowLongPtrW(view.window, GWL_EXSTYLE));
    // A new size sends WM_SIZE before this returns, so layout(false) can run nested in here. The
    // code below goes by the client area read afterwards, not by the size asked for.
    SetWindowPos(view.window, nullptr, 0, 0, want.right - want.left, want.bottom - want.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(view.window, &client);
    width = MulDiv(client.right, 96, view.dpi);
    height = MulDiv(client.bottom, 96, view.dpi);
    user_registers_layout(view.signature, view.edit_mode, view.alpha_row, width, height, &l);
  }
  view.min_width = l.min_width;
  view.min_height = l.min_height;
  for (int j = 0; j < view.row_count; j++) {
    place(ID_LABEL + j, l.label[j]);
    place(ID_FIELD + j, l.field[j]);
    place(ID_UNDO + j, l.undo[j]);
    place(ID_SET + j, l.set[j]);
  }
  place(ID_NOTE, l.note);
  place(ID_FLAGS_TITLE, l.flags_title);
  for (int c = 0; c < 10; c++) place(ID_COLUMN_HEAD + c, l.column_head[c]);
  for (int r = 0; r < 7; r++) place(ID_ROW_HEAD + r, l.row_head[r]);
  for (size_t k = 0; k < view.flags.size(); k++) place(ID_FLAG + (int)k, l.flag[k]);
  place(ID_COPY, l.copy);
  place(ID_EDIT_MODE, l.edit_mode);
  place(ID_REGISTERS_TITLE, l.registers_title);
  place(ID_LIST, l.list);
  place(ID_REGISTER_EDIT, l.register_edit);
  place(ID_REGISTER_SET, l.register_set);
}

// Brings the stack rows' controls in line with view.edit_mode. The register field's read-only
// state is left to show_selected_register, as it depends on the selection.
void apply_edit_mode() {
  for (int j = 0; j < view.row_count; j++) {
    stack_row_t& r = view.rows[j];
    // Leaving Edit Mode drops unapplied text; the reload that follows in command puts the
    // calculator's values back.
    if (!view.edit_mode) r.dirty = false;
    SendMessageW(item(ID_FIELD + j), EM_SETREADONLY, !(view.edit_mode && r.editable), 0);
    bool buttons = view.edit_mode && (int)j != view.alpha_row;
    ShowWindow(item(ID_UNDO + j), buttons ? SW_SHOW : SW_HIDE);
    ShowWindow(item(ID_SET + j), buttons ? SW_SHOW : SW_HIDE);
    EnableWindow(item(ID_UNDO + j), r.dirty);
  }
  ShowWindow(item(ID_REGISTER_EDIT), view.edit_mode ? SW_SHOW : SW_HIDE);
  ShowWindow(item(ID_REGISTER_SET), view.edit_mode ? SW_SHOW : SW_HIDE);
  SendMessageW(item(ID_EDIT_MODE), BM_SETCHECK, view.edit_mode ? BST_CHECKED : BST_UNCHECKED, 0);
}

int selected_register() {
  LRESULT i = SendMessageW(item(ID_LIST), LB_GETCURSEL, 0, 0);
  return i == LB_ERR ? -1 : (int)i;
}

// Takes the value from the list line itself, the part after the tab: a line of R05, tab, 3.14 puts
// 3.14 into the edit field. With no selection the value is empty and the field read-only. Typed
// text that is still pending is not overwritten.
void show_selected_register() {
  int i = selected_register();
  HWND edit = item(ID_REGISTER_EDIT);
  if (!edit) return;
  std::string value;
  bool editable = false;
  if (i >= 0 && i < (int)view.registers.size()) {
    wchar_t line[TEXT_MAX];
    if (SendMessageW(item(ID_LIST), LB_GETTEXTLEN, (WPARAM)i, 0) < TEXT_MAX) {
      SendMessageW(item(ID_LIST), LB_GETTEXT, (WPARAM)i, (LPARAM)line);
      char utf8[TEXT_MAX * 3];
      if (wide_to_utf8(line, utf8, sizeof utf8)) {
        const char* tab = strchr(utf8, '\t');
        value = tab ? tab + 1 : "";
      }
    }
    editable = view.registers[(size_t)i].editable && i < USER_REGISTERS_EDITABLE;
  }
  view.refreshing = true;
  if (!view.register_dirty) set_text(edit, value);
  view.refreshing = false;
  SendMessageW(edit, EM_SETREADONLY, !(view.edit_mode && editable), 0);
  EnableWindow(item(ID_REGISTER_SET), view.edit_mode && editable);
}

// The flag's description as the tooltip of its box.
void add_flag_tooltip(HWND box, int n) {
  debug_target_t t = target();
  flag_info_t info;
  if (!box || !flag_info(&t, n, &info) || !info.description || !info.description[0]) return;
  // One tooltip window serves all flags and is made for the first that has a description. It is an
  // owned popup, not a child, so rebuild destroys it separately.
  if (!view.tooltip) {
    view.tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                   view.window, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!view.tooltip) return;
    SendMessageW(view.tooltip, TTM_SETMAXTIPWIDTH, 0, scaled(360));
    SendMessageW(view.tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
  }
  std::wstring text(strlen(info.description) + 1, L'\0');
  if (!win32_utf8_to_wide(info.description, text.data(), (int)text.size())) return;
  TOOLINFOW tool = {};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = view.window;
  tool.uId = (UINT_PTR)box;
  tool.lpszText = text.data();
  SendMessageW(view.tooltip, TTM_ADDTOOLW, 0, (LPARAM)&tool);
}

// Makes the controls that depend on the shape alone; refresh adds the flags, note and stack rows
// as it walks the lines, then calls layout to place them.
void rebuild(const report_signature_t& signature) {
  if (view.tooltip) DestroyWindow(view.tooltip);
  view.tooltip = nullptr;
  // Asks for the first child each time, since a destroyed window cannot lead to its sibling.
  for (HWND c = GetWindow(view.window, GW_CHILD); c; c = GetWindow(view.window, GW_CHILD)) DestroyWindow(c);
  view.signature = signature;
  view.row_count = signature.stack_rows < USER_REGISTERS_STACK_ROWS ? signature.stack_rows : USER_REGISTERS_STACK_ROWS;
  for (stack_row_t& r : view.rows) r = stack_row_t{};
  view.flags.clear();
  view.register_dirty = false;
  view_rect_t none;
  child("BUTTON", "Copy to Clipboard", BS_PUSHBUTTON | WS_TABSTOP, none, ID_COPY);
  child("BUTTON", "Edit Mode", BS_AUTOCHECKBOX | WS_TABSTOP, none, ID_EDIT_MODE);
  if (signature.flags) child("STATIC", "Flags", 0, none, ID_FLAGS_TITLE);
  if (signature.flag_grid) {
    for (int c = 0; c < 10; c++) child("STATIC", std::to_string(c).c_str(), SS_CENTER, none, ID_COLUMN_HEAD + c);
    // One head per started ten: 25 flags give 00, 10 and 20.
    for (int r = 0; r < 7 && r * 10 < signature.flags; r++) {
      char head[8];
      snprintf(head, sizeof head, "%02d", r * 10);
      child("STATIC", head, 0, none, ID_ROW_HEAD + r);
    }
  }
  if (signature.registers) {
    child("STATIC", "Registers", 0, none, ID_REGISTERS_TITLE);
    HWND list = child("LISTBOX", nullptr,
                      WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT |
                          WS_TABSTOP,
                      none, ID_LIST);
    // Tab stops count quarters of an average character width, so 48 is the 12 characters that
    // line_width measures with; the two must change together.
    int stop = 48;
    SendMessageW(list, LB_SETTABSTOPS, 1, (LPARAM)&stop);
    HWND edit = child("EDIT", nullptr, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, none, ID_REGISTER_EDIT);
    SendMessageW(edit, EM_SETCUEBANNER, TRUE, (LPARAM)L"Select a register");
    child("BUTTON", "Set", BS_PUSHBUTTON | WS_TABSTOP, none, ID_REGISTER_SET);
  }
}

// The width of a list line in pixels, its tab at 12 average characters.
int line_width(HDC dc, const std::wstring& line) {
  // Measures with the font selected in dc, so the caller selects the list's font first.
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  int stop = 12 * metrics.tmAveCharWidth;
  return (int)LOWORD(GetTabbedTextExtentW(dc, line.c_str(), (int)line.size(), 1, &stop));
}

// The list's widest line (at least the widest value the model can show)
// sets its horizontal extent and the width the window gives it.
void measure_list(HWND list, const std::vector<std::wstring>& lines) {
  HDC dc = GetDC(list);
  HFONT font = (HFONT)SendMessageW(list, WM_GETFONT, 0, 0);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  calc_t* calc = main_window_state.calc;
  std::wstring least = L"R00\t-9.999999999 -99";
  // The 16c skin's lines can be 64 binary digits long, or 128 for the model 16C-plus, so the least
  // width is measured on that many ones.
  if (calc && calc->skin && calc->skin->model && strcmp(calc->skin->model, "16c") == 0) {
    const char* model = calc->sim && calc->sim->calcdef ? calcdef_get_model(calc->sim->calcdef) : "";
    least = L"R00\t" + std::wstring(model && strcmp(model, "16C-plus") == 0 ? 128 : 64, L'1') + L" b";
  }
  int widest = line_width(dc, least);
  for (const std::wstring& line : lines) widest = std::max(widest, line_width(dc, line));
  if (old) SelectObject(dc, old);
  ReleaseDC(list, dc);
  SendMessageW(list, LB_SETHORIZONTALEXTENT, (WPARAM)(widest + scaled(6)), 0);
  // Adds margin, vertical scroll bar and both edges: a widest line of 200 with a bar of 17 and
  // edges of 2 gives 200 + 12 + 17 + 4 = 233 pixels at 96 dpi.
  int pixels = widest + scaled(12) + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE);
  view.list_width = MulDiv(pixels, 96, view.dpi);
}

// Refills the list but keeps selection and scroll position, which LB_RESETCONTENT would lose, so a
// changed value does not move the user's place.
void fill_registers(const std::vector<report_line_t>& lines, const std::string& mask) {
  HWND list = item(ID_LIST);
  if (!list) return;
  std::vector<std::wstring> shown;
  LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0), selection = SendMessageW(list, LB_GETCURSEL, 0, 0);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  view.registers.clear();
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i].section != 'R') continue;
    // The mask is indexed by report line, not by register, hence the index i of the whole report.
    view.registers.push_back({lines[i].label, i < mask.size() && mask[i] == '1'});
    std::string line = lines[i].label + "\t" + lines[i].value;
    std::wstring wide(line.size() + 1, L'\0');
    if (win32_utf8_to_wide(line.c_str(), wide.data(), (int)wide.size())) {
      SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)wide.c_str());
      shown.emplace_back(wide.c_str());
    }
  }
  measure_list(list, shown);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so text being typed for the register is kept. It may
  // scroll the list, so the top index is restored after it.
  if (selection != LB_ERR) SendMessageW(list, LB_SETCURSEL, (WPARAM)selection, 0);
  SendMessageW(list, LB_SETTOPINDEX, (WPARAM)top, 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// Compares the new report with the last in three steps: same text, nothing to do; same shape,
// values only; other shape, all controls rebuilt. force skips the first test and refills the
// register list too. An empty report leaves the window as it is.
void refresh(bool force) {
  if (!view.window) return;
  debug_target_t t = target();
  std::string text = register_report_text(&t);
  if (text.empty() || (!force && view.has_previous && text == view.previous)) return;
  std::vector<report_line_t> lines = report_lines_of(text);
  report_signature_t signature = report_signature(lines);
  std::string mask = register_report_editable(&t);
  bool first = !view.has_previous;
  bool rebuilt = first || !(signature == view.signature);
  bool registers_changed =
      rebuilt || force || report_register_section(text) != report_register_section(view.previous);
  view.refreshing = true;
  if (rebuilt) rebuild(signature);
  if (registers_changed) fill_registers(lines, mask);
  int j = 0, k = 0;
  view.alpha_row = -1;
  view_rect_t none;
  for (size_t i = 0; i < lines.size(); i++) {
    const report_line_t& l = lines[i];
    bool editable = i < mask.size() && mask[i] == '1';
    if (l.section == 'F' && k < USER_REGISTERS_FLAGS) {
      if (rebuilt) {
        std::string label = signature.flag_grid ? "Flag " + l.label : l.label;
        // A plain check box does not toggle on a click, so it shows the calculator's state until
        // an edit has gone through.
        HWND box = child("BUTTON", label.c_str(), BS_CHECKBOX | WS_TABSTOP, none, ID_FLAG + k);
        add_flag_tooltip(box, flag_number(l.label.c_str()));
        view.flags.push_back({l.label, editable});
        EnableWindow(item(ID_FLAG + k), editable);
      }
      SendMessageW(item(ID_FLAG + k), BM_SETCHECK, l.value == "1" ? BST_CHECKED : BST_UNCHECKED, 0);
      k++;
    } else if (l.section == 'N' && rebuilt) {
      child("STATIC", l.value.c_str(), 0, none, ID_NOTE);
    } else if (l.section == 'S' && j < USER_REGISTERS_STACK_ROWS) {
      stack_row_t& r = view.rows[j];
      if (l.label == "Alpha") view.alpha_row = j;
      if (rebuilt) {
        r.label = l.label;
        r.editable = editable;
        child("STATIC", l.label.c_str(), 0, none, ID_LABEL + j);
        child("EDIT", nullptr, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP | (editable && view.edit_mode ? 0 : ES_READONLY),
              none, ID_FIELD + j);
        child("BUTTON", "Undo", BS_PUSHBUTTON, none, ID_UNDO + j);
        child("BUTTON", "Set", BS_PUSHBUTTON, none, ID_SET + j);
        EnableWindow(item(ID_UNDO + j), FALSE);
        EnableWindow(item(ID_SET + j), editable);
      } else if (r.editable != editable) {
        r.editable = editable;
        SendMessageW(item(ID_FIELD + j), EM_SETREADONLY, !(editable && view.edit_mode), 0);
        EnableWindow(item(ID_SET + j), editable);
      }
      // Writing only a changed text keeps caret and selection in the field where nothing changed.
      if (!r.dirty && text_of(item(ID_FIELD + j)) != l.value) set_text(item(ID_FIELD + j), l.value);
      j++;
    }
  }
  view.previous = text;
  view.has_previous = true;
  view.refreshing = false;
  if (rebuilt) apply_edit_mode();
  if (registers_changed) show_selected_register();
  // Comes after the loop and fill_registers because it uses alpha_row and list_width, which they
  // set.
  if (rebuilt) layout(first);
}

void report_failure(const char* message) {
  message_box_utf8(view.window, message, caption, MB_OK | MB_ICONERROR);
}

// Enter and the Set button both end here. Whether the edit succeeds or fails the row stops being
// dirty, so the reload replaces the typed text with the calculator's own value.
void apply_stack_row(int j) {
  if (!view.edit_mode || !main_window_state.calc || j >= view.row_count || !view.rows[j].editable) return;
  std::string text = text_of(item(ID_FIELD + j));
  if (text.size() > TEXT_MAX) text.resize(TEXT_MAX);
  debug_target_t t = target();
  char message[640];
  if (register_edit(&t, 'S', view.rows[j].label.c_str(), text.c_str(), message, sizeof message)) {
    view.rows[j].dirty = false;
    EnableWindow(item(ID_UNDO + j), FALSE);
  } else {
    report_failure(message);
    view.rows[j].dirty = false;
  }
  user_registers_reload();
}

// Register labels come from view.registers by list index, and only the first
// USER_REGISTERS_EDITABLE registers can be changed.
void apply_register() {
  int i = selected_register();
  if (!view.edit_mode || !main_window_state.calc || i < 0 || i >= (int)view.registers.size() ||
      i >= USER_REGISTERS_EDITABLE || !view.registers[(size_t)i].editable)
    return;
  std::string text = text_of(item(ID_REGISTER_EDIT));
  debug_target_t t = target();
  char message[640];
  if (register_edit(&t, 'R', view.registers[(size_t)i].label.c_str(), text.c_str(), message, sizeof message))
    view.register_dirty = false;
  else
    report_failure(message);
  view.register_dirty = false;
  user_registers_reload();
}

// The box still shows the old state, so the wanted one is its opposite. Edit Mode is not asked for
// here; the flag's own editable mark decides.
void toggle_flag(int k) {
  if (!main_window_state.calc || k >= (int)view.flags.size() || !view.flags[(size_t)k].editable) return;
  bool set = SendMessageW(item(ID_FLAG + k), BM_GETCHECK, 0, 0) != BST_CHECKED;
  debug_target_t t = target();
  char question[640];
  int n = flag_number(view.flags[(size_t)k].label.c_str());
  if (flag_question(&t, n, set, question, sizeof question) &&
      message_box_utf8(view.window, question, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    user_registers_reload();
    return;
  }
  char message[640];
  if (!register_edit(&t, 'F', view.flags[(size_t)k].label.c_str(), set ? "1" : "0", message, sizeof message))
    report_failure(message);
  user_registers_reload();
}

void copy_to_clipboard() {
  debug_target_t t = target();
  std::string text = user_registers_text(&t, calc_skin_title(main_window_state.calc));
  std::wstring wide(text.size() + 1, L'\0');
  // Opens the clipboard last in the chain, so ok true means it is open and CloseClipboard below is
  // owed.
  bool ok = !text.empty() && win32_utf8_to_wide(text.c_str(), wide.data(), (int)wide.size()) &&
            OpenClipboard(view.window);
  if (ok) {
    EmptyClipboard();
    size_t bytes = (wcslen(wide.c_str()) + 1) * sizeof(wchar_t);
    // The clipboard takes movable memory, and once SetClipboardData succeeds the system owns it;
    // it is freed here only on failure.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* p = memory ? GlobalLock(memory) : nullptr;
    if (p) {
      memcpy(p, wide.c_str(), bytes);
      GlobalUnlock(memory);
      ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    } else {
      ok = false;
    }
    if (!ok && memory) GlobalFree(memory);
    CloseClipboard();
  }
  if (!ok) report_failure("Could not copy to the clipboard.");
}

// Enter and Escape reach the window as IDOK and IDCANCEL: they act on the
// field that has the focus.
void dialog_key(bool enter) {
  HWND focus = GetFocus();
  int id = focus && GetParent(focus) == view.window ? GetDlgCtrlID(focus) : 0;
  if (id >= ID_FIELD && id < ID_FIELD + view.row_count) {
    int j = id - ID_FIELD;
    if (enter) {
      apply_stack_row(j);
    } else if (view.rows[j].dirty) {
      view.rows[j].dirty = false;
      EnableWindow(item(ID_UNDO + j), FALSE);
      // Escape needs the forced refresh, since an unchanged report would otherwise be skipped and
      // the typed text stay.
      user_registers_reload();
    }
  } else if (id == ID_REGISTER_EDIT) {
    if (enter) {
      apply_register();
    } else {
      view.register_dirty = false;
      show_selected_register();
    }
  }
}

void command(int id, int code) {
  // IDOK and IDCANCEL are 1 and 2, the same as ID_LIST and ID_REGISTERS_TITLE. The code tells them
  // apart: LBN_SELCHANGE is not 0.
  if ((id == IDOK || id == IDCANCEL) && code == 0) {
    dialog_key(id == IDOK);
  } else if (id >= ID_FIELD && id < ID_FIELD + USER_REGISTERS_STACK_ROWS && code == EN_CHANGE && !view.refreshing) {
    view.rows[id - ID_FIELD].dirty = true;
    EnableWindow(item(ID_UNDO + id - ID_FIELD), TRUE);
  } else if (id == ID_REGISTER_EDIT && code == EN_CHANGE && !view.refreshing) {
    view.register_dirty = true;
  } else if (id >= ID_SET && id < ID_SET + USER_REGISTERS_STACK_ROWS && code == BN_CLICKED) {
    apply_stack_row(id - ID_SET);
  } else if (id >= ID_UNDO && id < ID_UNDO + USER_REGISTERS_STACK_ROWS && code == BN_CLICKED) {
    view.rows[id - ID_UNDO].dirty = false;
    EnableWindow(item(id), FALSE);
    user_registers_reload();
  } else if (id == ID_REGISTER_SET && code == BN_CLICKED) {
    apply_register();
  } else if (id >= ID_FLAG && id < ID_FLAG + USER_REGISTERS_FLAGS && code == BN_CLICKED) {
    toggle_flag(id - ID_FLAG);
  } else if (id == ID_LIST && code == LBN_SELCHANGE) {
    view.register_dirty = false;
    show_selected_register();
  } else if (id == ID_COPY && code == BN_CLICKED) {
    copy_to_clipboard();
  } else if (id == ID_EDIT_MODE && code == BN_CLICKED) {
    // An auto check box has already toggled when BN_CLICKED arrives, so its state is the new mode.
    view.edit_mode = SendMessageW(item(ID_EDIT_MODE), BM_GETCHECK, 0, 0) == BST_CHECKED;
    stack_edit_mode_save(view.edit_mode);
    // The order matters: buttons are shown or hidden, then placed for the mode, and the reload
    // restores dropped text and sets the register field's read-only state.
    apply_edit_mode();
    layout(false);
    user_registers_reload();
  }
}

}  // namespace

// Messages sent while CreateWindowExW runs arrive before view.window is set; the comparison with
// window keeps them from touching the view.
LRESULT CALLBACK user_registers_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (view.window == window) command(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_SIZE:
      if (view.window == window && wparam != SIZE_MINIMIZED && view.has_previous) layout(false);
      return 0;
    case WM_GETMINMAXINFO:
      if (view.window == window && view.min_width) {
        RECT want = {0, 0, scaled(view.min_width), scaled(view.min_height)};
        AdjustWindowRectEx(&want, (DWORD)GetWindowLongPtrW(window, GWL_STYLE), FALSE,
                           (DWORD)GetWindowLongPtrW(window, GWL_EXSTYLE));
        ((MINMAXINFO*)lparam)->ptMinTrackSize = {want.right - want.left, want.bottom - want.top};
      }
      return 0;
    case WM_DESTROY:
      if (view.window == window) {
        if (view.tooltip) DestroyWindow(view.tooltip);
        view = view_t{};
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void show_user_registers(HWND parent) {
  if (!view.window) {
    view.window = tool_window_create(parent, TOOL_STACK_AND_REGISTERS, L"VantrelUserRegisters", nullptr, 120, 120,
                                     320, 240, 0, nullptr);
    if (!view.window) return;
    HDC dc = GetDC(view.window);
    view.dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc) ReleaseDC(view.window, dc);
    // Has to be known before the first refresh, which builds and lays out the controls for this
    // mode.
    view.edit_mode = stack_edit_mode_load();
  }
  user_registers_refresh();
  ShowWindow(view.window, SW_SHOW);
  SetForegroundWindow(view.window);
}

void user_registers_refresh() { refresh(false); }

// Fills the controls again even if the report is unchanged, which undo, failed edits and a
// declined flag question rely on.
void user_registers_reload() {
  view.has_previous = view.has_previous && view.window;
  refresh(true);
}

HWND user_registers_handle() { return view.window; }
