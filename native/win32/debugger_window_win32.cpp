// The Internal Debugger window: controls placed by the portable layout,
// panels filled by the portable panel code, commands performed by the
// portable session; this file only moves messages between them.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "debugger/debugger_layout.h"
#include "debugger/debugger_panels.h"
#include "debugger/debugger_query.h"
#include "debugger/debugger_session.h"
#include "debugger/execution_control.h"
#include "debugger/hp75_debug.h"
#include "debugger/register_refs.h"
#include "debugger/text_helpers.h"
#include "instance/calc.h"
#include "instance/calc_debug_target.h"
#include "native/capabilities.h"
#include "native/main_window_state.h"
#include "native/menu_model.h"
#include "native/win32/code_row_paint_win32.h"
#include "native/win32/debugger_controls_win32.h"
#include "native/win32/debugger_windows_win32.h"
#include "native/win32/listing_window_win32.h"
#include "native/win32/program_debugger_win32.h"
#include "native/win32/register_views_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"

namespace {

// Two runs of ids are computed rather than listed: the seven execution buttons are ID_BUTTON_FIRST
// + i, so 500 to 506, and the four captions are ID_CAPTION_FIRST + i, so 518 to 521. A new control
// must stay out of both. ID_ENABLE has no case in control_command and therefore goes on to
// debugger_command.
enum {
  ID_BUTTON_FIRST = 500,
  ID_PREV = 509,
  ID_NEXT = 510,
  ID_VALUE = 511,
  ID_WRITE = 512,
  ID_STATUS = 513,
  ID_CODE = 514,
  ID_REGISTERS = 515,
  ID_MEMORY = 516,
  ID_STACK = 517,
  ID_CAPTION_FIRST = 518,
  ID_EDITOR_CAPTION = 522,
  ID_FORMAT = 523,
  ID_ADDRESS_MODE = 524,
  ID_GO_EDIT = 525,
  ID_GO = 526,
  ID_FORMAT_CAPTION = 527,
  ID_TABS = 528,
  ID_ENABLE = 539,
  TIMER_REFRESH = 1,
  CMD_MANAGE_BREAKPOINTS = 121,
  CMD_TRACE = 142,
  CMD_STEP_N = 186
};

const auto& function_keys = debugger_function_keys;

// The order is that of the four frames in the layout: code, registers, memory, stack.
// paint_background relies on it when it pairs frame i with caption i.
const char* const captions[] = {"Code  (bank#address, hex)", "CPU registers  (hex)", "Data memory  (register words)",
                                "Hardware return addresses"};

// The state of the single debugger window. A null window means that it is closed, and the public
// functions test that. The preview exists while the window or a splitter is being dragged, and
// drag is nonzero during a splitter drag. preview_w and preview_h are the size of the bitmap,
// which can be larger than the client area. The layout holds the rectangles last computed, for
// painting and for finding the splitters.
struct window_state_t {
  HWND window;
  HWND owner;
  HWND preview;
  HWND profile_window;
  HBITMAP preview_bitmap;
  int preview_w, preview_h;
  debugger_session_t session;
  debugger_layout_t layout;
  debugger_splitter_t drag;
  int item_height;
};
window_state_t state;

// The target is built anew from the current calculator at each use, so no function here keeps one
// across a change of calculator. Its sim can be null, which the callers that need a simulator
// check.
debug_target_t target() { return calc_debug_target(main_window_state.calc); }

HWND item(int id) { return state.window ? GetDlgItem(state.window, id) : nullptr; }

// When the text cannot be converted into the 512-place buffer, the control keeps its old text.
void set_text(HWND control, const char* text) {
  wchar_t wide[512];
  if (control && win32_utf8_to_wide(text, wide, 512)) SetWindowTextW(control, wide);
}


// The callback that the panel code calls for each line; data is the list box. The number that
// comes with a line is stored with its row, so that a selection can later be traced to a register,
// a memory word or a code row without reading the text.
void add_line(void* data, const char* text, int32_t item_data) {
  HWND list = (HWND)data;
  wchar_t wide[512];
  if (!win32_utf8_to_wide(text, wide, 512)) return;
  LRESULT i = SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)wide);
  if (i >= 0) SendMessageW(list, LB_SETITEMDATA, (WPARAM)i, (LPARAM)item_data);
}

// Returns the number that add_line stored with the selected row, or -1 when nothing is selected.
// It is not the row's position in the list.
int selected_data(HWND list) {
  LRESULT i = SendMessageW(list, LB_GETCURSEL, 0, 0);
  return i < 0 ? -1 : (int)SendMessageW(list, LB_GETITEMDATA, (WPARAM)i, 0);
}

// Computes the rectangles from the client size and the two splitter ratios, then moves the
// controls in one batch. It must run after a change of size, of a ratio or of the number of chip
// tabs. The tab strip is shown from two tabs up.
void apply_layout() {
  RECT client;
  GetClientRect(state.window, &client);
  debug_target_t t = target();
  bool tabs = chip_tab_count(t.sim) >= 2;
  debugger_layout(client.right, client.bottom, state.session.vertical_ratio, state.session.horizontal_ratio, tabs,
                  &state.layout);
  struct place_t {
    int id;
    int item;
  } places[] = {{ID_PREV, DL_PREV},         {ID_NEXT, DL_NEXT},           {ID_ADDRESS_MODE, DL_ADDRESS_MODE},
                {ID_GO_EDIT, DL_GO_EDIT},   {ID_GO, DL_GO},               {ID_EDITOR_CAPTION, DL_EDITOR_CAPTION},
                {ID_VALUE, DL_VALUE_EDIT},  {ID_WRITE, DL_WRITE},         {ID_FORMAT_CAPTION, DL_FORMAT_CAPTION},
                {ID_FORMAT, DL_FORMAT_LIST}, {ID_STATUS, DL_STATUS},      {ID_ENABLE, DL_ENABLE_BREAKPOINTS},
                {ID_CODE, DL_CODE_LIST},    {ID_REGISTERS, DL_REGISTERS_LIST}, {ID_MEMORY, DL_MEMORY_LIST},
                {ID_STACK, DL_STACK_LIST},  {ID_TABS, DL_TABS}};
  // The batch holds 7 buttons and 17 other controls, 24 in total, within the 32 reserved.
  // DeferWindowPos returns null when it fails and the batch is then gone, which is why defer is
  // tested before each further use.
  HDWP defer = BeginDeferWindowPos(32);
  for (int i = 0; i < 7; i++) {
    const layout_rect_t& r = state.layout.items[DL_BUTTON_FIRST + i];
    if (defer) defer = DeferWindowPos(defer, item(ID_BUTTON_FIRST + i), nullptr, r.x, r.y, r.w, r.h,
                                      SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
  for (const place_t& p : places) {
    const layout_rect_t& r = state.layout.items[p.item];
    int h = p.id == ID_FORMAT || p.id == ID_ADDRESS_MODE ? 200 : r.h;  // drop-down height
    if (defer) defer = DeferWindowPos(defer, item(p.id), nullptr, r.x, r.y, r.w, h,
                                      SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
  if (defer) EndDeferWindowPos(defer);
  ShowWindow(item(ID_TABS), tabs ? SW_SHOWNA : SW_HIDE);
  // The moves above asked for no redraw, so the window is redrawn here. During a drag the preview
  // covers the controls and preview_render draws them instead.
  if (!state.preview) RedrawWindow(state.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Draws what lies behind the controls: the background, four frames with captions and the two
// splitter lines. It serves both WM_PAINT and the drag preview, so it must work on any DC and rely
// on the stored layout alone.
void paint_background(HDC dc) {
  RECT client;
  GetClientRect(state.window, &client);
  HBRUSH back = shell.dark_mode && shell.dark_brush ? shell.dark_brush : GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &client, back);
  HGDIOBJ old_font = SelectObject(dc, shell.ui_font);
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, shell.dark_mode ? RGB(36, 36, 36) : GetSysColor(COLOR_BTNFACE));
  SetTextColor(dc, shell.dark_mode ? RGB(235, 235, 235) : GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < 4; i++) {
    const layout_rect_t& f = state.layout.items[DL_CODE_FRAME + i];
    // The frame's upper edge runs through the middle of its caption. With a text height of 16 and
    // f.y at 50 the edge is at 58 and the caption covers 50 to 66; the filled band behind the
    // caption interrupts the edge.
    int top = f.y + tm.tmHeight / 2;
    Rectangle(dc, f.x, top, f.x + f.w, f.y + f.h);
    wchar_t caption[128];
    // The caption is read from its hidden static control, so a changed caption shows at the next
    // painting.
    GetWindowTextW(item(ID_CAPTION_FIRST + i), caption, 128);
    SIZE size;
    GetTextExtentPoint32W(dc, caption, lstrlenW(caption), &size);
    RECT band = {f.x + 8 - 2, f.y, f.x + 8 + size.cx + 2, f.y + tm.tmHeight};
    FillRect(dc, &band, back);
    TextOutW(dc, f.x + 8, f.y, caption, lstrlenW(caption));
  }
  RECT v = {state.layout.split_x - 1, 43, state.layout.split_x + 1, client.bottom - 56};
  DrawEdge(dc, &v, EDGE_ETCHED, BF_LEFT);
  RECT h = {8, state.layout.split_c + 46, client.right - 8, state.layout.split_c + 48};
  DrawEdge(dc, &h, EDGE_ETCHED, BF_TOP);
  // The old objects go back into the DC before the pen is deleted; the brushes used here are
  // shared or stock ones and are not deleted.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  SelectObject(dc, old_font);
}

// The preview's bitmap: the background and every visible child printed into
// its own rectangle.
void preview_render() {
  if (!state.preview) return;
  RECT client;
  GetClientRect(state.window, &client);
  HDC screen = GetDC(state.window);
  // The bitmap grows and does not shrink during dragging, which saves making a new one at each
  // mouse move. A 900 by 700 bitmap and an 800 by 750 client area give a new bitmap of 900 by 750.
  if (!state.preview_bitmap || client.right > state.preview_w || client.bottom > state.preview_h) {
    if (state.preview_bitmap) DeleteObject(state.preview_bitmap);
    state.preview_w = client.right > state.preview_w ? client.right : state.preview_w;
    state.preview_h = client.bottom > state.preview_h ? client.bottom : state.preview_h;
    // The bitmap is made for the window's DC. A fresh memory DC holds a monochrome bitmap, and one
    // made compatible with it would have no colours.
    state.preview_bitmap = CreateCompatibleBitmap(screen, state.preview_w, state.preview_h);
  }
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, state.preview_bitmap);
  paint_background(dc);
  for (HWND child = GetWindow(state.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == state.preview || !IsWindowVisible(child)) continue;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, state.window, (POINT*)&r, 2);
    POINT origin;
    // A control prints itself from its own corner 0, 0. Moving the origin to the control's place
    // puts the print where the control stands in the window; the origin is put back before the
    // next one.
    SetViewportOrgEx(dc, r.left, r.top, &origin);
    SendMessageW(child, WM_PRINT, (WPARAM)dc, PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  }
  // A bitmap can be selected into one DC at a time, so it is freed here before the preview's
  // WM_PAINT, which UpdateWindow triggers below, selects it again.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(state.window, screen);
  InvalidateRect(state.preview, nullptr, FALSE);
  UpdateWindow(state.preview);
}

// Covers the window with a child that shows a picture of it, so that dragging moves a picture and
// not two dozen flickering controls. Both a size drag and a splitter drag start here; when the
// preview is already there, nothing happens. If its creation fails, preview_render returns without
// drawing.
void preview_show() {
  if (state.preview) return;
  RECT client;
  GetClientRect(state.window, &client);
  state.preview = CreateWindowExW(WS_EX_TRANSPARENT | WS_EX_NOACTIVATE, L"VantrelDragPreview", L"", WS_CHILD | WS_VISIBLE,
                                  0, 0, client.right, client.bottom, state.window, nullptr, shell.instance, nullptr);
  if (state.preview) SetWindowPos(state.preview, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  preview_render();
}

void preview_end() {
  if (!state.preview) return;
  DestroyWindow(state.preview);
  state.preview = nullptr;
  // The controls were moved without a redraw while the preview covered them, so they are painted
  // now, before the call returns.
  RedrawWindow(state.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Leaves the editor without a target and blocks its field and Write button until open_editor gives
// it one. A typed value that was not written is lost.
void clear_editor() {
  state.session.editor = {};
  set_text(item(ID_EDITOR_CAPTION), "Select a register or RAM word to edit");
  set_text(item(ID_VALUE), "");
  EnableWindow(item(ID_VALUE), FALSE);
  EnableWindow(item(ID_WRITE), FALSE);
}

void open_editor(const editor_target_t& editor) {
  debug_target_t t = target();
  state.session.editor = editor;
  char text[256];
  editor_caption(&t, &editor, text, sizeof text);
  set_text(item(ID_EDITOR_CAPTION), text);
  editor_value(&t, &editor, text, sizeof text);
  set_text(item(ID_VALUE), text);
  // Write is enabled here even while the calculator runs. The callers end with update_status,
  // which disables it again in that case, so a new caller must do the same.
  EnableWindow(item(ID_VALUE), TRUE);
  EnableWindow(item(ID_WRITE), TRUE);
}

// Refills the code list with the history or with the code, whichever the session shows. The
// selection is kept by row number and not by address, so after a step it can stand on another
// instruction.
void fill_code() {
  HWND list = item(ID_CODE);
  debug_target_t t = target();
  set_text(item(ID_CAPTION_FIRST), debugger_session_code_caption(&state.session, &t));
  LRESULT sel = SendMessageW(list, LB_GETCURSEL, 0, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  if (state.session.history != HISTORY_OFF)
    debugger_session_history(&state.session, &t, add_line, list);
  else
    debugger_session_code(&state.session, &t, add_line, list);
  // A selection beyond the new end, or none before, falls back to the first row.
  if (sel < 0 || sel >= SendMessageW(list, LB_GETCOUNT, 0, 0)) sel = 0;
  SendMessageW(list, LB_SETCURSEL, (WPARAM)sel, 0);
  // A list box does not measure its rows; without this fixed width in pixels its horizontal scroll
  // bar would have nothing to scroll.
  SendMessageW(list, LB_SETHORIZONTALEXTENT, 1200, 0);
}

// Refills the memory list from memory_start and adjusts the controls that depend on that start. It
// leaves the editor alone, so callers that move to another page clear the editor themselves.
void fill_memory() {
  HWND list = item(ID_MEMORY);
  debug_target_t t = target();
  char caption[128];
  memory_panel_caption(&t, state.session.memory_start, caption, sizeof caption);
  set_text(item(ID_CAPTION_FIRST + 2), caption);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  memory_panel_fill(&t, state.session.memory_start, state.session.format, add_line, list);
  uint32_t size = data_memory_size(&t);
  bool hp75 = hp75_debug_is_hp75(t.sim);
  EnableWindow(item(ID_PREV), state.session.memory_start > 0);
  // Other calculators move by 16 registers: with 64 registers, a start of 32 can go on to 48, and
  // at 48 the button is disabled because 48 + 16 is not below 64. The HP-75 moves by 256 and ends
  // at FF00, the last such page of a 64K address space.
  EnableWindow(item(ID_NEXT), hp75 ? state.session.memory_start < 0xFF00 : state.session.memory_start + 16 < size);
  for (int id : {ID_ADDRESS_MODE, ID_GO_EDIT, ID_GO}) EnableWindow(item(id), size > 0);
}

// Takes lines as add_line does but keeps them in a vector. It also drops a line that cannot be
// converted, so the number of lines can be compared with the rows that add_line made.
void collect_line(void* data, const char* text, int32_t item_data) {
  auto* lines = (std::vector<std::pair<std::wstring, int32_t>>*)data;
  wchar_t wide[512];
  if (win32_utf8_to_wide(text, wide, 512)) lines->push_back({wide, item_data});
}

// While the calculator runs: lines whose text changed are replaced in place,
// keeping the selection and the scroll position.
void update_memory_live() {
  HWND list = item(ID_MEMORY);
  debug_target_t t = target();
  std::vector<std::pair<std::wstring, int32_t>> lines;
  memory_panel_fill(&t, state.session.memory_start, state.session.format, collect_line, &lines);
  // With a different number of lines the rows no longer correspond, so the list is refilled as a
  // whole.
  if ((LRESULT)lines.size() != SendMessageW(list, LB_GETCOUNT, 0, 0)) {
    fill_memory();
    return;
  }
  LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  for (size_t i = 0; i < lines.size(); i++) {
    LRESULT n = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    std::wstring old((size_t)(n > 0 ? n : 0) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, i, (LPARAM)old.data());
    old.resize((size_t)(n > 0 ? n : 0));
    if (old == lines[i].first) continue;
    // A list box has no message that changes a row's text, so the row is deleted and inserted
    // again at the same index. The new row starts without its number, which has to be stored
    // again.
    SendMessageW(list, LB_DELETESTRING, i, 0);
    SendMessageW(list, LB_INSERTSTRING, i, (LPARAM)lines[i].first.c_str());
    SendMessageW(list, LB_SETITEMDATA, i, (LPARAM)lines[i].second);
  }
  // Deleting the selected row drops the selection, and exchanging rows can scroll the list; both
  // are put back from the values taken before the loop.
  if (selected >= 0) SendMessageW(list, LB_SETCURSEL, (WPARAM)selected, 0);
  SendMessageW(list, LB_SETTOPINDEX, (WPARAM)top, 0);
}

// Writes the status line and brings the check box, the buttons and their menu items in line with
// the simulator. It refills no list, so it can run at each timer tick without disturbing a
// selection. Without a simulator it ends after the text.
void update_status() {
  debug_target_t t = target();
  char text[512];
  debugger_status_line(&t, state.session.status, state.session.cycle_baseline, state.session.instruction_baseline,
                       text, sizeof text);
  set_text(item(ID_STATUS), text);
  if (!t.sim) return;
  SendMessageW(item(ID_ENABLE), BM_SETCHECK, sim_breakpoints_enabled(t.sim) ? BST_CHECKED : BST_UNCHECKED, 0);
  int row = selected_data(item(ID_CODE));
  // The number stored with a code row is an index into the session's rows. It is checked against
  // row_count first, because it may be -1 or may not fit the rows now held.
  bool start = row >= 0 && row < state.session.row_count && state.session.rows[row].instruction_start;
  // Bit i of the mask belongs to command 500 + i: bit 2 set enables Into, both the button 502 and
  // its menu item. Searching by command also finds the items inside the submenus.
  uint32_t mask = debugger_command_mask(&t, DEBUGGER_MODE_MACHINE, start, state.session.row_count > 0);
  HMENU menu = GetMenu(state.window);
  for (int i = 0; i < 7; i++) {
    EnableWindow(item(ID_BUTTON_FIRST + i), mask >> i & 1);
    EnableMenuItem(menu, ID_BUTTON_FIRST + i, MF_BYCOMMAND | ((mask >> i & 1) ? MF_ENABLED : MF_GRAYED));
  }
  // A write needs a target and a stopped calculator.
  EnableWindow(item(ID_WRITE), state.session.editor.kind != EDITOR_NONE && !sim_running(t.sim));
}

// Makes one tab for each chip and returns to the first, because an old tab number could mean
// another chip now. The number of tabs decides whether the strip takes space, so the layout is
// computed again at the end.
void rebuild_tabs() {
  debug_target_t t = target();
  HWND tabs = item(ID_TABS);
  SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
  for (int i = 0, n = chip_tab_count(t.sim); i < n; i++) {
    wchar_t name[64];
    win32_utf8_to_wide(chip_class_name(chip_of_tab(t.sim, i)), name, 64);
    TCITEMW tab = {};
    tab.mask = TCIF_TEXT;
    tab.pszText = name;
    SendMessageW(tabs, TCM_INSERTITEMW, (WPARAM)i, (LPARAM)&tab);
  }
  SendMessageW(tabs, TCM_SETCURSEL, 0, 0);
  state.session.chip_tab = 0;
  apply_layout();
}

// Rebuilds the whole view. It first attaches the session to the calculator, then renews the tabs,
// then fills the four lists and the status. It gives up early when the window is closed or no
// program counter can be read. It clears the editor, so it should not run on a timer tick without
// a reason.
void refresh_all() {
  if (!state.window) return;
  debug_target_t t = target();
  uint32_t pc = 0;
  if (!t.sim || !code_view_pc(&t, &pc)) return;
  // True means that the session now follows another calculator, and all that belongs to the former
  // one is renewed: title, icons, formats, address modes and the stack caption. A profile window
  // still open is closed, since it shows the former calculator's figures.
  if (debugger_session_follow(&state.session, &t)) {
    if (state.profile_window && IsWindow(state.profile_window)) DestroyWindow(state.profile_window);
    state.profile_window = nullptr;
    debugger_copy_owner_icons(state.owner, state.window);
    char title[96];
    debugger_title(&t, title, sizeof title);
    set_text(state.window, title);
    HWND format = item(ID_FORMAT);
    SendMessageW(format, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < value_format_count(&t); i++) {
      wchar_t name[64];
      win32_utf8_to_wide(value_format_name(i), name, 64);
      SendMessageW(format, CB_ADDSTRING, 0, (LPARAM)name);
    }
    SendMessageW(format, CB_SETCURSEL, (WPARAM)state.session.format, 0);
    set_text(item(ID_GO_EDIT), "");
    bool hp75 = hp75_debug_is_hp75(t.sim);
    HWND mode = item(ID_ADDRESS_MODE);
    while (SendMessageW(mode, CB_GETCOUNT, 0, 0) > 2) SendMessageW(mode, CB_DELETESTRING, 2, 0);
    // The loop above cuts the list back to its two basic entries. The HP-75 entries are added
    // anew, so switching to and fro does not collect duplicates.
    if (hp75) {
      SendMessageW(mode, CB_ADDSTRING, 0, (LPARAM)L"Code (hex or name)");
      SendMessageW(mode, CB_ADDSTRING, 0, (LPARAM)L"Watch writes (82CE+2, EDFILE, R52; clear)");
      SendMessageW(mode, CB_SETDROPPEDWIDTH, 300, 0);
    }
    SendMessageW(mode, CB_SETCURSEL, 0, 0);
    set_text(item(ID_CAPTION_FIRST + 3),
             hp75 ? "R6 stack  (the top first: returns and pushed words)" : "Hardware return addresses");
    EnableWindow(format, !hp75);
  }
  // This comes before the registers are filled, because new tabs set chip_tab back to 0 and the
  // register panel uses that number. The hash is stored first, so the same chips do not rebuild
  // the tabs at the next refresh.
  uint64_t hash = chip_layout_hash(&t);
  if (hash != state.session.layout_hash_seen) {
    state.session.layout_hash_seen = hash;
    rebuild_tabs();
  }
  uint32_t size = data_memory_size(&t);
  // A start that lay within a larger memory may be past the end of this one; the view then returns
  // to the beginning.
  if (state.session.memory_start >= size) state.session.memory_start = 0;
  clear_editor();
  // Drawing is switched off while rows are removed and added, which would flicker. Switching it on
  // again does not repaint a list, hence the InvalidateRect for each one below.
  for (int id : {ID_CODE, ID_REGISTERS, ID_MEMORY, ID_STACK}) SendMessageW(item(id), WM_SETREDRAW, FALSE, 0);
  fill_code();
  HWND regs = item(ID_REGISTERS);
  SendMessageW(regs, LB_RESETCONTENT, 0, 0);
  registers_panel_fill(&t, state.session.chip_tab, state.session.show_all, state.session.format, add_line, regs);
  fill_memory();
  HWND stack = item(ID_STACK);
  SendMessageW(stack, LB_RESETCONTENT, 0, 0);
  return_stack_fill(&t, add_line, stack);
  for (int id : {ID_CODE, ID_REGISTERS, ID_MEMORY, ID_STACK}) {
    SendMessageW(item(id), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(item(id), nullptr, TRUE);
  }
  update_status();
}

// The positions in the bar matter: menu_opening knows Breakpoints, Trace and Inspect as 1, 2 and
// 3. It also expects exactly two fixed entries in Breakpoints and treats what follows them as its
// own.
HMENU build_menu() {
  HMENU bar = CreateMenu();
  HMENU execution = CreatePopupMenu();
  // The loop takes the first six table entries, 500 to 505. The seventh, Breakpoint, goes into its
  // own menu below as 506. The tab puts the key's name into the right column, as in Run and F5.
  for (int i = 0; i < 6; i++) {
    wchar_t text[64];
    swprintf(text, 64, L"%hs\tF%d", function_keys[i].label, (int)(function_keys[i].key - VK_F1 + 1));
    AppendMenuW(execution, MF_STRING, (UINT_PTR)function_keys[i].id, text);
  }
  AppendMenuW(execution, MF_STRING, CMD_STEP_N, L"Step multiple...");
  HMENU breakpoints = CreatePopupMenu();
  AppendMenuW(breakpoints, MF_STRING, 506, L"Toggle at cursor\tF2");
  AppendMenuW(breakpoints, MF_STRING, CMD_MANAGE_BREAKPOINTS, L"Manage breakpoints...");
  HMENU trace = CreatePopupMenu();
  AppendMenuW(trace, MF_STRING, CMD_TRACE, L"Instruction trace...");
  AppendMenuW(trace, MF_STRING, DBG_CMD_LAST_INSTRUCTIONS, L"Last instructions");
  AppendMenuW(trace, MF_STRING, DBG_CMD_CALLS, L"Calls and returns");
  AppendMenuW(trace, MF_STRING, DBG_CMD_PROFILE, L"Start new profile");
  AppendMenuW(trace, MF_STRING, DBG_CMD_VIEW_PROFILE, L"View profile...");
  HMENU inspect = CreatePopupMenu();
  AppendMenuW(inspect, MF_STRING, DBG_CMD_SHOW_PC, L"Show program counter\tHome");
  AppendMenuW(inspect, MF_STRING, DBG_CMD_FOLLOW, L"Follow selected address\tEnter");
  AppendMenuW(inspect, MF_STRING, DBG_CMD_SET_PC, L"Set PC at cursor");
  AppendMenuW(inspect, MF_STRING, DBG_CMD_SHOW_ALL, L"Show all CPU register fields");
  AppendMenuW(bar, MF_POPUP, (UINT_PTR)execution, L"&Execution");
  AppendMenuW(bar, MF_POPUP, (UINT_PTR)breakpoints, L"&Breakpoints");
  AppendMenuW(bar, MF_POPUP, (UINT_PTR)trace, L"&Trace");
  AppendMenuW(bar, MF_POPUP, (UINT_PTR)inspect, L"&Inspect");
  return bar;
}

HWND make(const wchar_t* cls, const char* text, DWORD style, int id, DWORD ex = 0) {
  return debugger_make_control(state.window, cls, text, style, id, ex);
}

// Creates the controls at a token size; apply_layout places them later. The Tab key visits them in
// the order of their creation, so moving a line here changes that order.
void create_controls() {
  debugger_make_function_buttons(state.window);
  make(L"BUTTON", "<", BS_PUSHBUTTON | WS_TABSTOP, ID_PREV);
  make(L"BUTTON", ">", BS_PUSHBUTTON | WS_TABSTOP, ID_NEXT);
  HWND value = make(L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, ID_VALUE, WS_EX_CLIENTEDGE);
  SendMessageW(value, EM_LIMITTEXT, 32, 0);
  make(L"BUTTON", "Write", BS_PUSHBUTTON | WS_TABSTOP, ID_WRITE);
  make(L"STATIC", "", SS_LEFTNOWORDWRAP, ID_STATUS);
  DWORD list = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
  // LBS_HASSTRINGS makes an owner-drawn list keep its text. draw_list_item and update_memory_live
  // read the rows back with LB_GETTEXT and would get no text without it.
  DWORD drawn = list | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
  for (int id : {ID_CODE, ID_REGISTERS, ID_MEMORY}) SendMessageW(make(L"LISTBOX", "", drawn, id), WM_SETFONT, (WPARAM)shell.fixed_font, FALSE);
  SendMessageW(make(L"LISTBOX", "", list, ID_STACK), WM_SETFONT, (WPARAM)shell.fixed_font, FALSE);
  // The captions stay hidden and just hold their text; paint_background draws it into the frames.
  for (int i = 0; i < 4; i++) ShowWindow(make(L"STATIC", captions[i], 0, ID_CAPTION_FIRST + i), SW_HIDE);
  make(L"STATIC", "Select a register or RAM word to edit", 0, ID_EDITOR_CAPTION);
  make(L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ID_FORMAT);
  HWND mode = make(L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ID_ADDRESS_MODE);
  SendMessageW(mode, CB_ADDSTRING, 0, (LPARAM)L"Address (hex)");
  SendMessageW(mode, CB_ADDSTRING, 0, (LPARAM)L"Page (decimal)");
  SendMessageW(make(L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, ID_GO_EDIT, WS_EX_CLIENTEDGE), EM_LIMITTEXT, 24, 0);
  make(L"BUTTON", "Go", BS_PUSHBUTTON | WS_TABSTOP, ID_GO);
  make(L"STATIC", "Format", SS_RIGHT, ID_FORMAT_CAPTION);
  make(WC_TABCONTROLW, "", WS_CLIPSIBLINGS, ID_TABS);
  make(L"BUTTON", "Enable breakpoints", BS_AUTOCHECKBOX | WS_TABSTOP, ID_ENABLE);
}

void draw_list_item(const DRAWITEMSTRUCT* d) {
  // A focused list without rows asks for drawing with item -1; there is no text to fetch then.
  if (d->itemID == (UINT)-1) return;
  std::wstring text = debugger_list_row_text(d->hwndItem, d->itemID);
  HGDIOBJ old = SelectObject(d->hDC, shell.fixed_font);
  bool dark = shell.dark_mode;
  // A code row starts with two marks and a third character that is not shown. ">* 0123" gives the
  // arrow, a filled circle and the text 0123. History rows have no such marks, and a row under
  // three characters could not be cut this way; both are drawn as plain text below.
  if (d->CtlID == ID_CODE && state.session.history == HISTORY_OFF && text.size() >= 3) {
    code_row_paint(d, text.c_str() + 3, text[0] == L'>', (char)text[1], dark, nullptr);
  } else {
    bool selected = d->itemState & ODS_SELECTED;
    COLORREF back = selected ? GetSysColor(COLOR_HIGHLIGHT) : dark ? RGB(28, 28, 28) : GetSysColor(COLOR_WINDOW);
    COLORREF fore = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : dark ? RGB(235, 235, 235) : GetSysColor(COLOR_WINDOWTEXT);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(d->hDC, &d->rcItem, brush);
    DeleteObject(brush);
    SetBkMode(d->hDC, TRANSPARENT);
    size_t space = text.find(L' ');
    // Dims the part before the first space, so that the value after it stands out. Selected rows
    // and rows of the code list stay in one colour. A memory row qualifies when it stands for a
    // word, with a number of 0 or more, or is marked as uninstalled.
    bool dim = !selected && d->CtlID != ID_CODE && space != std::wstring::npos && text != L"No exposed registers" &&
               (d->CtlID != ID_MEMORY || SendMessageW(d->hwndItem, LB_GETITEMDATA, d->itemID, 0) >= 0 ||
                text.find(L"uninstalled") != std::wstring::npos);
    RECT r = d->rcItem;
    r.left += 2;
    if (dim) {
      // The colour lies two thirds of the way from background to text. In the dark theme each
      // channel is (28 + 2 * 235) / 3 = 166.
      COLORREF dimmed = RGB((GetRValue(back) + 2 * GetRValue(fore)) / 3, (GetGValue(back) + 2 * GetGValue(fore)) / 3,
                            (GetBValue(back) + 2 * GetBValue(fore)) / 3);
      SetTextColor(d->hDC, dimmed);
      DrawTextW(d->hDC, text.c_str(), (int)space, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      SIZE size;
      GetTextExtentPoint32W(d->hDC, text.c_str(), (int)space, &size);
      // The rest is drawn from the measured end of the dimmed part and still begins with the
      // space, so the gap is kept.
      r.left += size.cx;
      SetTextColor(d->hDC, fore);
      DrawTextW(d->hDC, text.c_str() + space, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    } else {
      SetTextColor(d->hDC, fore);
      DrawTextW(d->hDC, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
  }
  SelectObject(d->hDC, old);
}

void control_command(int id, int notify) {
  debug_target_t t = target();
  // The rows on screen may belong to a calculator that is gone. The command is then dropped and
  // the view renewed, since a row number or address could mean something else in the new one.
  if (!debugger_session_current(&state.session, &t)) {
    refresh_all();
    return;
  }
  switch (id) {
    case ID_PREV:
    case ID_NEXT:
      {
        uint32_t page = hp75_debug_is_hp75(t.sim) ? 256 : 16;
        uint32_t last = hp75_debug_is_hp75(t.sim) ? 0xFF00 : data_memory_size(&t);
        if (id == ID_PREV && state.session.memory_start >= page) state.session.memory_start -= page;
        // The extra 1 lets the HP-75 reach its last page: from FE00 the sum FF00 is below FF01,
        // and from FF00 the sum 10000 is not. Elsewhere the next start must lie below the memory
        // size, the same rule that fill_memory uses for the button.
        if (id == ID_NEXT && state.session.memory_start + page < last + (page == 256 ? 1 : 0))
          state.session.memory_start += page;
      }
      clear_editor();
      fill_memory();
      return;
    case ID_REGISTERS:
    case ID_MEMORY:
      if (notify != LBN_SELCHANGE) return;
      // Registers and memory share one editor, so a selection in one list removes that in the
      // other. LB_SETCURSEL sends no LBN_SELCHANGE, so this does not come back here.
      SendMessageW(item(id == ID_REGISTERS ? ID_MEMORY : ID_REGISTERS), LB_SETCURSEL, (WPARAM)-1, 0);
      clear_editor();
      {
        editor_target_t e;
        int data = selected_data(item(id));
        bool ok = id == ID_REGISTERS ? editor_for_register(&t, state.session.chip_tab, state.session.show_all, data, &e)
                                     : editor_for_memory(&t, data, &e);
        // A row without an editable value leaves the editor cleared.
        if (ok) open_editor(e);
      }
      update_status();
      return;
    case ID_CODE:
      if (notify == LBN_DBLCLK) debugger_command(state.owner, DBG_CMD_FOLLOW);
      if (notify == LBN_SELCHANGE) update_status();
      return;
    case ID_WRITE: {
      wchar_t wide[64];
      // At most 39 characters are read. In UTF-8 a UTF-16 unit takes up to 3 bytes, so 39 * 3 plus
      // the terminator is 118, which fits the 160 bytes.
      GetWindowTextW(item(ID_VALUE), wide, 40);
      char text[160];
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof text, nullptr, nullptr);
      char status[256];
      if (editor_write(&t, &state.session.editor, text, status, sizeof status)) {
        // The status is stored before the views are refreshed, as the refresh already shows it.
        // After a success the refresh also clears the editor; after a failure the typed text stays
        // and can be corrected.
        debugger_session_set_status(&state.session, status);
        if (main_window_state.calc) main_window_state.calc->repaint = true;
        debugger_notify_changed();
        InvalidateRect(state.owner, nullptr, FALSE);
      } else {
        debugger_session_set_status(&state.session, status);
      }
      update_status();
      return;
    }
    case ID_FORMAT:
      if (notify != CBN_SELCHANGE) return;
      state.session.format = (int)SendMessageW(item(ID_FORMAT), CB_GETCURSEL, 0, 0);
      refresh_all();
      return;
    case ID_GO: {
      wchar_t wide[32];
      GetWindowTextW(item(ID_GO_EDIT), wide, 25);
      char text[100];
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof text, nullptr, nullptr);
      go_result_t g;
      // The session code reads the typed text according to the chosen mode and fills g. The result
      // can ask for the memory view, for the code view or for neither, and its status is shown
      // even when it failed.
      debugger_go(&t, (int)SendMessageW(item(ID_ADDRESS_MODE), CB_GETCURSEL, 0, 0), text, &g);
      debugger_session_set_status(&state.session, g.status);
      if (g.ok && g.show_memory) {
        state.session.memory_start = g.memory_start;
        fill_memory();
        HWND list = item(ID_MEMORY);
        // The wanted word is found by the number stored with its row, as its position depends on
        // where the page starts.
        for (int i = 0, n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0); i < n; i++)
          if (SendMessageW(list, LB_GETITEMDATA, (WPARAM)i, 0) == (LRESULT)g.select) SendMessageW(list, LB_SETCURSEL, (WPARAM)i, 0);
        editor_target_t e;
        if (editor_for_memory(&t, (int32_t)g.select, &e)) open_editor(e);
      }
      if (g.ok && g.follow_code) {
        // While follow is set, the timer does not pull the code view back to the program counter.
        state.session.follow = true;
        state.session.follow_address = g.code_address;
        fill_code();
      }
      update_status();
      return;
    }
    // Buttons, menu items and the check box arrive here and share one path with the commands sent
    // from outside the window.
    default: debugger_command(state.owner, id); return;
  }
}

void add_item(HMENU menu, int id, const wchar_t* text, bool checked = false, bool enabled = true) {
  AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : 0) | (enabled ? 0 : MF_GRAYED), (UINT_PTR)id, text);
}

// The menus as they open: the device watch items, the profile items and the
// Inspect menu with the extras the calculator allows.
void menu_opening(HMENU menu, int position) {
  debug_target_t t = target();
  if (!t.sim) return;
  sim_recorder_t* rec = sim_recorder_get(t.sim);
  if (position == 1) {
    while (GetMenuItemCount(menu) > 2) DeleteMenu(menu, 2, MF_BYPOSITION);
    if (!rec) return;
    uint32_t offered = device_break_mask(&t);
    const wchar_t* names[4] = {L"41 interval timer", L"41 clock alarm", L"Watch alarm", L"Watch wake"};
    for (int i = 0; i < 4; i++)
      if (offered >> i & 1) add_item(menu, DBG_CMD_WATCH_FIRST + i, names[i], rec->device_watch_mask >> i & 1);
  } else if (position == 2) {
    ModifyMenuW(menu, DBG_CMD_PROFILE, MF_BYCOMMAND | MF_STRING, DBG_CMD_PROFILE,
                rec && rec->profile_recording ? L"Stop profile" : L"Start new profile");
    EnableMenuItem(menu, DBG_CMD_VIEW_PROFILE, MF_BYCOMMAND | (rec && rec->profile ? MF_ENABLED : MF_GRAYED));
  } else if (position == 3) {
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
    bool history = state.session.history != HISTORY_OFF;
    add_item(menu, DBG_CMD_SHOW_PC, L"Show program counter\tHome");
    add_item(menu, DBG_CMD_FOLLOW, L"Follow selected address\tEnter");
    // Setting the program counter needs a stopped calculator and a list that shows code, so the
    // item is greyed while it runs or while the history is shown.
    add_item(menu, DBG_CMD_SET_PC, L"Set PC at cursor", false, !history && !sim_running(t.sim));
    if (!hp75_debug_is_hp75(t.sim)) add_item(menu, DBG_CMD_SHOW_ALL, L"Show all CPU register fields", state.session.show_all);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    uint32_t caps = calc_capabilities(main_window_state.calc);
    const struct {
      int id;
      const wchar_t* text;
    } extras[] = {{118, L"RAM listing..."},         {205, L"User stack and registers..."}, {188, L"Program memory..."},
                  {152, L"HP-41 memory editor..."}, {150, L"ROM pages..."}};
    for (const auto& e : extras) {
      // An extra is left out rather than greyed: the RAM listing when there is no data memory, and
      // any of the five when the calculator's capabilities do not allow it.
      if (e.id == 118 && data_memory_size(&t) == 0) continue;
      if (menu_command_capability(e.id, POPUP_NONE, caps)) add_item(menu, e.id, e.text);
    }
  }
}

// Ends the timer, frees the preview and closes the session while the state still holds them, then
// empties the state. From then on window is null and the public functions do nothing with the
// window. The session is initialised again, so it stays usable while the window is closed.
void on_destroy() {
  KillTimer(state.window, TIMER_REFRESH);
  if (state.preview) DestroyWindow(state.preview);
  if (state.preview_bitmap) DeleteObject(state.preview_bitmap);
  debug_target_t t = target();
  debugger_session_close(&state.session, &t);
  state = {};
  debugger_session_init(&state.session);
}

// Runs four times a second and does the least that is needed: everything anew for another
// calculator or a recorded change, otherwise the memory rows that differ and the code once the
// program counter has moved. The registers and the stack are left as they are while it runs.
void on_timer() {
  debug_target_t t = target();
  if (!t.sim) return;
  if (!debugger_session_current(&state.session, &t)) {
    refresh_all();
    return;
  }
  sim_recorder_t* rec = sim_recorder_get(t.sim);
  if (chip_layout_hash(&t) != state.session.layout_hash_seen || (rec && rec->change_count != state.session.change_seen)) {
    // The count is stored before the refresh; otherwise each later tick would see the same change
    // again and clear the editor.
    if (rec) state.session.change_seen = rec->change_count;
    refresh_all();
    return;
  }
  if (sim_running(t.sim)) {
    update_memory_live();
    uint32_t pc = 0;
    // The first code row normally stands for the program counter. The list is left alone in the
    // history and while the user looks at another address.
    if (state.session.history == HISTORY_OFF && !state.session.follow && code_view_pc(&t, &pc) &&
        (state.session.row_count == 0 || state.session.rows[0].address != pc))
      fill_code();
  }
  update_status();
}

}  // namespace

// Stops the simulator and brings the program's own pause flag and menu mark in line with it. Keys
// are released first, so that none stays held in the stopped calculator. Without a simulator
// nothing changes.
void calculator_pause() {
  calc_t* calc = main_window_state.calc;
  if (!calc || !calc->sim) return;
  calc_release_all_keys(calc);
  sim_stop(calc->sim);
  main_window_state.paused = true;
  CheckMenuItem(shell.edit_menu, CMD_PAUSE, MF_BYCOMMAND | MF_CHECKED);
}

HWND debugger_handle() { return state.window; }
HWND debugger_item(int id) { return item(id); }

void debugger_set_status(const char* text) { debugger_session_set_status(&state.session, text); }

void debugger_clear_follow() { state.session.follow = false; }

void debugger_refresh() { refresh_all(); }

void debugger_reset_view() {
  if (!state.window) return;
  // Forgetting the simulator makes the session look unattached, so refresh_all takes up the
  // current calculator afresh even when it is the same one.
  state.session.sim = nullptr;
  refresh_all();
}

// To be called after the debugger changed the calculator: the other debugger views can show the
// same values and are refreshed along with this one.
void debugger_notify_changed() {
  progdbg_refresh();
  refresh_all();
  breakpoints_refresh();
  live_views_refresh();
}

// Pauses the calculator, then brings an open window to the front or creates it. The size given
// here is provisional; WM_CREATE computes the real one.
void debugger_open(HWND owner) {
  calculator_pause();
  if (state.window) {
    ShowWindow(state.window, SW_RESTORE);
    SetForegroundWindow(state.window);
    refresh_all();
    return;
  }
  // CreateWindowExW runs WM_CREATE before it returns. The session and the owner are used there and
  // must be set by now.
  debugger_session_init(&state.session);
  state.owner = owner;
  HWND w = CreateWindowExW(WS_EX_CONTROLPARENT, L"VantrelDebugger", L"Internal Debugger",
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 910, 740, owner,
                           build_menu(), shell.instance, nullptr);
  if (!w) return;
  ShowWindow(w, SW_SHOW);
}

// Performs a debugger command, whether it comes from a control, a menu or a key. Without the
// window, or after a change of calculator, the command is not carried out.
void debugger_command(HWND owner, int id) {
  debug_target_t t = target();
  if (!state.window) return;
  if (!debugger_session_current(&state.session, &t)) {
    refresh_all();
    return;
  }
  // These commands belong to the main window. They are passed on to it if the calculator has the
  // capability; otherwise nothing happens.
  if (id == 118 || id == CMD_MANAGE_BREAKPOINTS || id == CMD_TRACE || id == 150 || id == 152 || id == CMD_STEP_N ||
      id == 188 || id == 205) {
    if (menu_command_capability(id, POPUP_NONE, calc_capabilities(main_window_state.calc)))
      SendMessageW(owner ? owner : state.owner, WM_COMMAND, (WPARAM)id, 0);
    return;
  }
  if (id == DBG_CMD_BREAK) calculator_pause();
  if (id == DBG_CMD_VIEW_PROFILE) {
    // The text belongs to the caller and is freed with delete[] once the listing window has been
    // given it. No text means that no window is opened.
    char* text = debugger_query_text(&t, DEBUGGER_MODE_MACHINE, QUERY_PROFILE, 0, 0, 0);
    if (text) {
      listing_window_show(state.window, &state.profile_window, L"Instruction profile", 150, 150, 730, 500, WS_HSCROLL);
      if (state.profile_window) listing_window_set_text(state.profile_window, text);
      delete[] text;
    }
    return;
  }
  bool changed = debugger_session_command(&state.session, &t, id, selected_data(item(ID_CODE)));
  // After the run and step commands the pause flag follows the simulator: paused if it has stopped
  // again, running if not. The refresh of the views covers this window too, so the function ends
  // here. Break has already set the flag in calculator_pause and takes the path below.
  if (id >= DBG_CMD_RUN && id <= DBG_CMD_TO_CURSOR && id != DBG_CMD_BREAK) {
    main_window_state.paused = !sim_running(t.sim);
    CheckMenuItem(shell.edit_menu, CMD_PAUSE, MF_BYCOMMAND | (main_window_state.paused ? MF_CHECKED : MF_UNCHECKED));
    debugger_notify_changed();
    return;
  }
  if (id == DBG_CMD_ENABLE_BREAKPOINTS) breakpoints_refresh();
  if (changed) refresh_all();
  update_status();
}

// Offered a message before it is dispatched; true means that it was used up. Function keys come
// first, so they work from any control of the window. Messages of other windows are left alone.
bool debugger_translate_key(MSG* message) {
  if (!state.window || !message->hwnd) return false;
  if (message->hwnd != state.window && !IsChild(state.window, message->hwnd)) return false;
  if (int id = debugger_function_key_command(message)) {
    SendMessageW(state.window, WM_COMMAND, (WPARAM)id, 0);
    return true;
  }
  if (message->message == WM_KEYDOWN && message->hwnd == item(ID_CODE)) {
    if (message->wParam == VK_HOME) return SendMessageW(state.window, WM_COMMAND, DBG_CMD_SHOW_PC, 0), true;
    if (message->wParam == VK_RETURN) return SendMessageW(state.window, WM_COMMAND, DBG_CMD_FOLLOW, 0), true;
  }
  // Enter in an input field presses the button that belongs to it. This has to precede
  // IsDialogMessageW, which would treat Enter as the default button's key.
  if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN) {
    if (message->hwnd == item(ID_GO_EDIT)) return SendMessageW(state.window, WM_COMMAND, ID_GO, 0), true;
    if (message->hwnd == item(ID_VALUE)) return SendMessageW(state.window, WM_COMMAND, ID_WRITE, 0), true;
  }
  return IsDialogMessageW(state.window, message) != 0;
}

LRESULT CALLBACK drag_preview_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // Mouse messages pass through the preview to the window below it, as if it were not there.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      if (state.preview_bitmap) {
        HDC src = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(src, state.preview_bitmap);
        BitBlt(dc, 0, 0, state.preview_w, state.preview_h, src, 0, 0, SRCCOPY);
        SelectObject(src, old);
        DeleteDC(src);
      }
      EndPaint(window, &ps);
      return 0;
    }
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

LRESULT CALLBACK debugger_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      // The window is stored first, because create_controls and item find it through the state.
      state.window = window;
      create_controls();
      HDC dc = GetDC(window);
      HGDIOBJ old = SelectObject(dc, shell.fixed_font);
      TEXTMETRICW tm;
      GetTextMetricsW(dc, &tm);
      SelectObject(dc, old);
      ReleaseDC(window, dc);
      state.item_height = tm.tmHeight;
      int h = tm.tmHeight, s = GetSystemMetrics(SM_CYHSCROLL);
      // The lists asked for their row height while they were being created, before the font was
      // measured, so it is set explicitly here.
      for (int id : {ID_CODE, ID_REGISTERS, ID_MEMORY}) SendMessageW(item(id), LB_SETITEMHEIGHT, 0, h);
      state.session.horizontal_ratio = debugger_initial_horizontal_ratio(h, s);
      // The wanted size is that of the client area; the frame, title and menu bar are added to it.
      RECT r = {0, 0, DEBUGGER_CLIENT_W, debugger_initial_client_height(h, s)};
      AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrW(window, GWL_STYLE), TRUE, WS_EX_CONTROLPARENT);
      MONITORINFO mi = {};
      mi.cbSize = sizeof mi;
      GetMonitorInfoW(MonitorFromWindow(state.owner ? state.owner : window, MONITOR_DEFAULTTONEAREST), &mi);
      int w = r.right - r.left, hh = r.bottom - r.top;
      int work_w = mi.rcWork.right - mi.rcWork.left, work_h = mi.rcWork.bottom - mi.rcWork.top;
      // The window is fitted into the work area of the owner's monitor and centred there: 900 wide
      // in a work area of 1366 leaves (1366 - 900) / 2 = 233 on the left.
      if (w > work_w) w = work_w;
      if (hh > work_h) hh = work_h;
      SetWindowPos(window, nullptr, mi.rcWork.left + (work_w - w) / 2, mi.rcWork.top + (work_h - hh) / 2, w, hh,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      apply_layout();
      refresh_all();
      SetTimer(window, TIMER_REFRESH, 250, nullptr);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      MINMAXINFO* m = (MINMAXINFO*)lparam;
      m->ptMinTrackSize.x = DEBUGGER_MIN_TRACK_W;
      m->ptMinTrackSize.y = DEBUGGER_MIN_TRACK_H;
      return 0;
    }
    case WM_SIZE:
      // The window is null before WM_CREATE and after WM_DESTROY, when there are no controls to
      // place.
      if (state.window) {
        apply_layout();
        if (state.preview) {
          RECT client;
          GetClientRect(window, &client);
          MoveWindow(state.preview, 0, 0, client.right, client.bottom, FALSE);
          preview_render();
        }
      }
      return 0;
    case WM_ENTERSIZEMOVE: preview_show(); return 0;
    case WM_EXITSIZEMOVE: preview_end(); return 0;
    // Reports the erasing as done; paint_background fills the whole area in WM_PAINT, and erasing
    // before it would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      paint_background(dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_MEASUREITEM: ((MEASUREITEMSTRUCT*)lparam)->itemHeight = (UINT)state.item_height; return TRUE;
    case WM_DRAWITEM: draw_list_item((const DRAWITEMSTRUCT*)lparam); return TRUE;
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(window, &p);
      RECT client;
      GetClientRect(window, &client);
      debugger_splitter_t s = state.drag ? state.drag : debugger_splitter_at(&state.layout, client.right, client.bottom, p.x, p.y);
      // wparam is the window under the pointer, so the splitter cursor does not show over a
      // control.
      if (s && (HWND)wparam == window) {
        SetCursor(LoadCursorW(nullptr, (LPCWSTR)(s == SPLITTER_VERTICAL ? IDC_SIZEWE : IDC_SIZENS)));
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDOWN: {
      RECT client;
      GetClientRect(window, &client);
      // The casts to short keep the sign: with the mouse captured a coordinate can be negative,
      // and -5 would otherwise arrive as 65531.
      state.drag = debugger_splitter_at(&state.layout, client.right, client.bottom, (short)LOWORD(lparam), (short)HIWORD(lparam));
      if (state.drag) {
        SetCapture(window);
        preview_show();
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (state.drag) {
        RECT client;
        GetClientRect(window, &client);
        if (state.drag == SPLITTER_VERTICAL)
          state.session.vertical_ratio = debugger_drag_vertical(client.right, (short)LOWORD(lparam));
        else
          state.session.horizontal_ratio = debugger_drag_horizontal(client.bottom, (short)HIWORD(lparam));
        apply_layout();
        preview_render();
      }
      return 0;
    case WM_LBUTTONUP:
      // Releasing the capture sends WM_CAPTURECHANGED, which ends the drag. A capture lost in
      // another way takes the same path, so the preview is removed then too.
      if (state.drag) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      if (state.drag) {
        // The drag is cleared before the preview goes, so the repaint already finds the window in
        // its normal state.
        state.drag = SPLITTER_NONE;
        preview_end();
      }
      return 0;
    case WM_NOTIFY:
      if (((NMHDR*)lparam)->idFrom == ID_TABS && ((NMHDR*)lparam)->code == TCN_SELCHANGE) {
        state.session.chip_tab = (int)SendMessageW(item(ID_TABS), TCM_GETCURSEL, 0, 0);
        refresh_all();
      }
      return 0;
    case WM_COMMAND: control_command(LOWORD(wparam), HIWORD(wparam)); return 0;
    case WM_INITMENUPOPUP:
      // A nonzero high word means the window's system menu, which must not be filled with debugger
      // entries.
      if (!HIWORD(lparam)) menu_opening((HMENU)wparam, LOWORD(lparam));
      return 0;
    case WM_TIMER:
      if (wparam == TIMER_REFRESH) on_timer();
      return 0;
    case WM_DESTROY: on_destroy(); return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
