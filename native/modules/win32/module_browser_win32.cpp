/*
 * Shows a filtered list of catalog modules above an information pane, with a draggable band
 * between them. Every change of kind or search text runs fill, which rebuilds the list and ends in
 * show_info; a selection change runs show_info alone. List items carry their catalog row, so the
 * handlers work from rows and not from list positions. The window state is static, so there is one
 * browser at a time, and module_browser_open must set the port before the window is created.
 * Picking a module closes the browser first and then reports the row to the Ports window.
 */
#include "native/modules/win32/module_browser_win32.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <cstdio>
#include <string>
#include <vector>

#include "native/modules/module_browser_layout.h"
#include "native/modules/win32/ports_window_win32.h"
#include "native/win32/child_window.h"
#include "native/win32/win32_util.h"
#include "peripherals/modules/catalog_sites.h"
#include "peripherals/modules/module_catalog.h"
#include "peripherals/modules/text_ellipsize.h"

namespace {

const wchar_t* const BROWSER_CLASS = L"VantrelModuleBrowser";
enum {
  ID_KIND = 400,
  ID_SEARCH = 401,
  ID_LIST = 402,
  ID_INFO = 403,
  ID_MANUAL = 404,
  ID_SHOW_LABEL = 405,
  ID_SEARCH_LABEL = 406,
  SEARCH_CHARACTERS = 127,
  // Room for the longest search: 127 UTF-16 units take at most 3 bytes each in UTF-8, so 381 bytes
  // and the terminator fit in 384.
  SEARCH_BYTES = 384,
  DESCRIPTION_CHARACTERS = 70,
  CELL = 512
};

// browser is set in WM_CREATE and cleared in WM_DESTROY, so non-null means open. ports is the
// window disabled meanwhile.
HWND browser, ports;
int browser_port = 1;
int split = BROWSER_SPLIT_DEFAULT;
bool dragging;

// Looks in the static browser, so it works from WM_CREATE on, once that handler has stored the
// handle.
HWND item(int id) { return GetDlgItem(browser, id); }

void set_wide(HWND control, const char* text) {
  wchar_t wide[CELL];
  if (!win32_utf8_to_wide(text, wide, CELL)) wide[0] = 0;
  SetWindowTextW(control, wide);
}

// The selected module's catalog row, or -1 with no selection. The row comes from the item's lParam
// because filtering makes list positions differ from rows: the first item shown may be row 40.
int selected_row() {
  HWND list = item(ID_LIST);
  const int i = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (i < 0) return -1;
  LVITEMW it = {};
  it.mask = LVIF_PARAM;
  it.iItem = i;
  return ListView_GetItem(list, &it) ? (int)it.lParam : -1;
}

// A null host still puts the library's host name in the label, but leaves the button disabled.
void manual_button(const char* host) {
  char text[CELL];
  snprintf(text, sizeof text, "Open manual (%s)", host ? host : catalog_library_host());
  set_wide(item(ID_MANUAL), text);
  EnableWindow(item(ID_MANUAL), host != nullptr);
}

void show_info() {
  const int row = selected_row();
  if (row < 0) {
    SetWindowTextW(item(ID_INFO), L"");
    manual_button(nullptr);
    EnableWindow(item(IDOK), FALSE);
    return;
  }
  // The first call, without a buffer, measures the text; the second fills a buffer one byte longer
  // for the terminator. A length of zero or less still leaves one zero byte, which reads as empty
  // text.
  const int length = catalog_info_text(row, nullptr, 0);
  std::vector<char> text(length > 0 ? (size_t)length + 1 : 1);
  catalog_info_text(row, text.data(), text.size());
  std::string crlf;
  // A multiline edit control breaks lines at CR LF, so each LF gets a CR in front.
  for (const char* c = text.data(); *c; c++) {
    if (*c == '\n') crlf += '\r';
    crlf += *c;
  }
  // UTF-16 never needs more units than UTF-8 needs bytes, so the byte count plus the terminator is
  // enough.
  std::vector<wchar_t> wide(crlf.size() + 1);
  if (!win32_utf8_to_wide(crlf.c_str(), wide.data(), (int)wide.size())) wide[0] = 0;
  SetWindowTextW(item(ID_INFO), wide.data());
  manual_button(catalog_manual_host(row));
  // A module that is not available can be read about but not selected; pick repeats this test
  // because a double-click does not go through the button.
  EnableWindow(item(IDOK), catalog_modules[row].available != 0);
}

void add_row(HWND list, int row) {
  const catalog_module_t& m = catalog_modules[row];
  wchar_t wide[CELL];
  LVITEMW it = {};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.iItem = ListView_GetItemCount(list);
  it.lParam = row;
  win32_utf8_to_wide(m.title, wide, CELL);
  it.pszText = wide;
  // The index the list returns is used for the three other columns; a failed insertion leaves them
  // out.
  const int at = (int)SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&it);
  if (at < 0) return;
  char description[CELL];
  text_ellipsize(m.description, DESCRIPTION_CHARACTERS, description, sizeof description);
  const char* cells[] = {m.author, m.published, description};
  for (int sub = 1; sub <= 3; sub++) {
    win32_utf8_to_wide(cells[sub - 1], wide, CELL);
    LVITEMW s = {};
    s.iSubItem = sub;
    s.pszText = wide;
    SendMessageW(list, LVM_SETITEMTEXTW, (WPARAM)at, (LPARAM)&s);
  }
}

// Rebuilds the list from the kind and search controls, keeping the selected module when it still
// passes the filter.
void fill() {
  wchar_t wide[SEARCH_CHARACTERS + 1];
  GetWindowTextW(item(ID_SEARCH), wide, SEARCH_CHARACTERS + 1);
  char search[SEARCH_BYTES];
  if (!wide_to_utf8(wide, search, sizeof search)) search[0] = 0;
  const int choice = (int)SendMessageW(item(ID_KIND), CB_GETCURSEL, 0, 0);
  // Turns the combo box position into the filter's kind: 0 (third-party) gives 2, 1 (HP) gives 1,
  // 2 (all) gives 0. No selection counts as third-party.
  const int kind = choice == 1 ? 1 : choice == 2 ? 0 : 2;
  // Must be read before the items are deleted, since the selection goes with them.
  const int remembered = selected_row();
  HWND list = item(ID_LIST);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(list);
  int select = -1;
  for (int row = 0; row < CATALOG_ROWS; row++) {
    if (!catalog_row_visible(row, kind, search)) continue;
    // The count before adding is the index this row will get: with two items already in the list,
    // it becomes item 2.
    if (row == remembered) select = ListView_GetItemCount(list);
    add_row(list, row);
  }
  if (ListView_GetItemCount(list) > 0) {
    // The remembered module was filtered out, or nothing was selected, so the first match is
    // taken.
    if (select < 0) select = 0;
    ListView_SetItemState(list, select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, select, FALSE);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  // Also needed for an empty list, where no item gets selected and the old information must be
  // cleared.
  show_info();
}

void layout(HWND window) {
  RECT c;
  GetClientRect(window, &c);
  browser_place_t places[BROWSER_CONTROLS];
  module_browser_places(c.right, c.bottom, split, places);
  // The moves are collected and applied together; without a batch handle the controls are moved
  // one by one.
  HDWP batch = BeginDeferWindowPos(BROWSER_CONTROLS);
  for (const browser_place_t& p : places) {
    HWND control = GetDlgItem(window, p.id);
    if (batch)
      batch = DeferWindowPos(batch, control, nullptr, p.x, p.y, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE);
    else
      MoveWindow(control, p.x, p.y, p.width, p.height, TRUE);
  }
  if (batch) EndDeferWindowPos(batch);
  const browser_rows_t rows = module_browser_split_rows(c.bottom, split);
  // The grip is painted by the window itself, so the band at its new place has to be repainted.
  RECT band = {0, rows.split, c.right, rows.split + BROWSER_SPLIT_BAND};
  InvalidateRect(window, &band, TRUE);
}

// Creates the controls at placeholder sizes; layout gives them their real places. The browser
// handle must be set already, because manual_button looks its control up through it.
void make_controls(HWND window) {
  new_child_window(window, "STATIC", "Show:", 0, 0, 0, 10, 10, ID_SHOW_LABEL);
  HWND kind = new_child_window(window, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP, 0, 0, 10, 200, ID_KIND);
  for (const wchar_t* text : {L"Third-party modules", L"HP modules", L"All modules"})
    SendMessageW(kind, CB_ADDSTRING, 0, (LPARAM)text);
  SendMessageW(kind, CB_SETCURSEL, 0, 0);
  new_child_window(window, "STATIC", "Search:", 0, 0, 0, 10, 10, ID_SEARCH_LABEL);
  HWND search = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                                10, 10, window, (HMENU)(INT_PTR)ID_SEARCH, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(search, EM_SETLIMITTEXT, SEARCH_CHARACTERS, 0);
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0,
                              10, 10, window, (HMENU)(INT_PTR)ID_LIST, GetModuleHandleW(nullptr), nullptr);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  const wchar_t* names[] = {L"Module Name", L"Author", L"Publish Date", L"Description"};
  const int widths[] = {190, 190, 96, 418};
  for (int i = 0; i < 4; i++) {
    LVCOLUMNW col = {};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = (LPWSTR)names[i];
    col.cx = widths[i];
    SendMessageW(list, LVM_INSERTCOLUMNW, (WPARAM)i, (LPARAM)&col);
  }
  CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 10, 10,
                  window, (HMENU)(INT_PTR)ID_INFO, GetModuleHandleW(nullptr), nullptr);
  new_child_window(window, "BUTTON", "", BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 10, 10, ID_MANUAL);
  new_child_window(window, "BUTTON", "Select", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0, 10, 10, IDOK);
  new_child_window(window, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 10, 10, IDCANCEL);
  // These three are created directly, not through new_child_window, so they take over the combo
  // box's font.
  for (int id : {ID_SEARCH, ID_LIST, ID_INFO})
    SendMessageW(GetDlgItem(window, id), WM_SETFONT, SendMessageW(kind, WM_GETFONT, 0, 0), FALSE);
  manual_button(nullptr);
}

// Gives the Description column what the other three and a scroll bar leave, but at least 200. A
// 900 pixel list with a 17 pixel bar gives 900 - 476 - 17 = 407. The list must have been laid out
// before.
void description_width(HWND window) {
  RECT c;
  GetClientRect(GetDlgItem(window, ID_LIST), &c);
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  int width = c.right - 190 - 190 - 96 - bar;
  if (width < 200) width = 200;
  ListView_SetColumnWidth(GetDlgItem(window, ID_LIST), 3, width);
}

void pick() {
  const int row = selected_row();
  if (row < 0 || !catalog_modules[row].available) return;
  recent_modules_remember(row);
  const int port = browser_port;
  // Destroying the browser enables the Ports window again, which must come before
  // modules_browser_picked, as that moves the focus to one of its buttons.
  DestroyWindow(browser);
  modules_browser_picked(port, row);
}

void open_manual() {
  const int row = selected_row();
  if (row < 0 || !catalog_manual_host(row)) return;
  wchar_t link[256];
  if (win32_utf8_to_wide(catalog_modules[row].manual_link, link, 256))
    ShellExecuteW(nullptr, L"open", link, nullptr, nullptr, SW_SHOWNORMAL);
}

// True for the band's own rows: the top one counts, the one just past its height does not.
bool on_band(HWND window, int y) {
  RECT c;
  GetClientRect(window, &c);
  const int s = module_browser_split_rows(c.bottom, split).split;
  return y >= s && y < s + BROWSER_SPLIT_BAND;
}

// Ends a drag and stores the split. On button release, ReleaseCapture sends WM_CAPTURECHANGED,
// which gets here first; the flag turns the second call into nothing, so one drag writes the
// registry once.
void drag_end() {
  if (!dragging) return;
  dragging = false;
  registry_write_dword("", "ModuleBrowserSplit", (DWORD)split);
}

void register_class() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = module_browser_wndproc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = BROWSER_CLASS;
  // Stays false when registration fails, so the next opening tries again.
  registered = RegisterClassW(&wc) != 0;
}

}  // namespace

LRESULT CALLBACK module_browser_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      // Stored here because the steps below use item(), and CreateWindowExW has not returned the
      // handle yet.
      browser = window;
      make_controls(window);
      DWORD stored = 0;
      const bool present = registry_read_dword("", "ModuleBrowserSplit", &stored);
      // The split has to be known before layout, the list's size before description_width, and the
      // controls must exist before fill.
      split = module_browser_stored_position(present, stored);
      layout(window);
      description_width(window);
      fill();
      return 0;
    }
    case WM_SIZE:
      layout(window);
      return 0;
    case WM_GETMINMAXINFO:
      ((MINMAXINFO*)lparam)->ptMinTrackSize = {600, 420};
      return 0;
    case WM_SETCURSOR:
      // Over a child control wparam is that child, so the default handling keeps its own cursor.
      // Returning TRUE stops the window class's arrow from replacing the sizing cursor.
      if ((HWND)wparam == window && LOWORD(lparam) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        if (dragging || on_band(window, p.y)) {
          SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_SIZENS));
          return TRUE;
        }
      }
      break;
    case WM_LBUTTONDOWN:
      if (on_band(window, GET_Y_LPARAM(lparam))) {
        dragging = true;
        // With the capture, mouse moves and the release still arrive when the pointer leaves the
        // band or the window.
        SetCapture(window);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (dragging) {
        RECT c;
        GetClientRect(window, &c);
        split = module_browser_drag_position(GET_Y_LPARAM(lparam), c.bottom, split);
        layout(window);
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragging) ReleaseCapture();
      drag_end();
      return 0;
    // The capture can also be lost without a button release, for instance to another window; the
    // drag then ends with its last position stored.
    case WM_CAPTURECHANGED:
      drag_end();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT c;
      GetClientRect(window, &c);
      const int s = module_browser_split_rows(c.bottom, split).split;
      RECT grip = {c.right / 2 - 20, s + 3, c.right / 2 + 20, s + 5};
      DrawEdge(dc, &grip, EDGE_ETCHED, BF_TOP);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_NOTIFY: {
      const NMHDR* n = (const NMHDR*)lparam;
      if (n->idFrom != ID_LIST) break;
      // Only state changes matter, such as a selection moving. This also fires while fill selects
      // an item.
      if (n->code == LVN_ITEMCHANGED && (((const NMLISTVIEW*)lparam)->uChanged & LVIF_STATE)) show_info();
      if (n->code == NM_DBLCLK && selected_row() >= 0) pick();
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: pick(); break;
        case IDCANCEL: DestroyWindow(window); break;
        case ID_KIND:
          if (HIWORD(wparam) == CBN_SELCHANGE) fill();
          break;
        case ID_SEARCH:
          if (HIWORD(wparam) == EN_CHANGE) fill();
          break;
        case ID_MANUAL: open_manual(); break;
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      browser = nullptr;
      dragging = false;
      // Done here so that each way of closing, by pick, Cancel or the close box, gives the Ports
      // window its input back.
      if (ports && IsWindow(ports)) {
        EnableWindow(ports, TRUE);
        SetForegroundWindow(ports);
      }
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void module_browser_open(HWND ports_window, int port) {
  // Tested before anything is stored, so a second call cannot change the port of the open browser.
  if (browser) {
    SetForegroundWindow(browser);
    return;
  }
  register_class();
  ports = ports_window;
  browser_port = port;
  // 940 by 620 is the client area; the adjustment adds the frame and caption around it.
  RECT r = {0, 0, 940, 620};
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_DLGMODALFRAME);
  RECT at = {};
  if (ports_window) GetWindowRect(ports_window, &at);
  HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, BROWSER_CLASS, L"HP-41 Modules Browser",
                                WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN, at.left + 30,
                                at.top + 30, r.right - r.left, r.bottom - r.top, ports_window, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) return;
  // Comes after the creation check: a browser that failed to open must not leave the Ports window
  // disabled.
  if (ports_window) EnableWindow(ports_window, FALSE);
  ShowWindow(window, SW_SHOW);
  SetFocus(GetDlgItem(window, ID_LIST));
}

void module_browser_close() {
  if (browser) DestroyWindow(browser);
}

HWND module_browser_handle() { return browser; }
