// The Nut RAM Editor: the memory map as a tree of sections, registers,
// folded runs and module rows, each register or row editable in place. The
// tree is made again from the map whenever the map's text changes, keeping
// the expanded sections and the selection.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "core/sim/sim.h"
#include "debugger/memmap.h"
#include "instance/calc.h"
#include "instance/calc_debug_target.h"
#include "native/main_window_state.h"
#include "native/tool_window_kind.h"
#include "native/win32/child_window.h"
#include "native/win32/register_views_win32.h"
#include "native/win32/tool_window_win32.h"
#include "native/win32/win32_util.h"

namespace {

// The two _PARAMETER values tag a tree item's lParam. Either bit makes the parameter nonzero even
// at address 0, which leaves 0 free to mean a row that cannot be edited.
enum {
  ID_TREE = 1,
  ID_HINT = 2,
  REFRESH_TIMER = 1,
  EDIT_MAX = 64,
  WM_APP_BEGIN_EDIT = WM_APP + 1,
  REGISTER_PARAMETER = 0x10000,
  WORD_PARAMETER = 0x40000000,
};
const char caption[] = "Nut RAM Editor";
const char hint[] = "Click a row to edit it. Enter or clicking away saves; Esc cancels.";

// `rows` and `items` run in parallel: items[i] is the tree item that shows rows[i]. `text` is the
// map text last shown, and `editing` holds off refreshes while a label is open.
struct editor_t {
  HWND window = nullptr;
  std::string text;
  std::vector<memmap_row_t> rows;
  std::vector<HTREEITEM> items;
  bool editing = false;
  bool cancelled = false;
  int dpi = 96;
};
editor_t editor;

// Scales a length given for 96 dpi: at 144 dpi, 8 becomes 12.
int scaled(int v) { return MulDiv(v, editor.dpi, 96); }
HWND tree() { return GetDlgItem(editor.window, ID_TREE); }

// Identifies a row across rebuilds, when item handles change. Register 0x0C0 gives 0x100C0; a word
// row on page index 2 at 0x4008 gives 0x40044008, with the page index starting at bit 17, above
// the address and the register bit.
LPARAM parameter_of(const memmap_row_t& r) {
  if (r.kind == 'R') return (LPARAM)(r.address | REGISTER_PARAMETER);
  if (r.kind == 'W') return (LPARAM)(WORD_PARAMETER | (r.page_index << 17) | r.address);
  return 0;
}

// The number of hex digits in a register address; with three, 0xC0 is shown as 0C0.
int width_of() {
  calc_t* calc = main_window_state.calc;
  return calc && calc->sim && calc->sim->platform == PLATFORM_COCONUT ? 3 : 2;
}

std::string item_text(const memmap_row_t& r) {
  char head[32];
  if (r.kind == 'W') {
    snprintf(head, sizeof head, "%04X: ", (unsigned)r.address);
    return head + memmap_row_words(r.words);
  }
  if (r.kind == 'R') {
    snprintf(head, sizeof head, "%0*X: ", width_of(), (unsigned)r.address);
    return head + memmap_register_bytes(r.value) + (r.text[0] ? std::string("   ") + r.text : "");
  }
  return r.text;
}

void set_item_text(HTREEITEM h, const std::string& text) {
  // UTF-8 text never needs more UTF-16 units than it has bytes, so this size is enough, with one
  // more for the terminator.
  std::wstring wide(text.size() + 1, L'\0');
  if (!win32_utf8_to_wide(text.c_str(), wide.data(), (int)wide.size())) return;
  TVITEMW item = {};
  item.mask = TVIF_TEXT;
  item.hItem = h;
  item.pszText = wide.data();
  SendMessageW(tree(), TVM_SETITEMW, 0, (LPARAM)&item);
}

// Tells whether the existing tree items can stay. Text differences in 'R' and 'W' rows do not
// count, because their labels can be replaced in place; a changed text in another kind of row
// forces a rebuild.
bool same_shape(const std::vector<memmap_row_t>& a, const std::vector<memmap_row_t>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    const memmap_row_t &x = a[i], &y = b[i];
    if (x.level != y.level || x.kind != y.kind || x.address != y.address || x.page_index != y.page_index) return false;
    if (x.kind != 'R' && x.kind != 'W' && strcmp(x.text, y.text) != 0) return false;
  }
  return true;
}

bool expanded(HTREEITEM h) {
  return (SendMessageW(tree(), TVM_GETITEMSTATE, (WPARAM)h, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

// Replaces the whole tree. It still needs the previous editor.rows and editor.items to carry over
// the expanded state, and it stores only the new items, so the caller must store the matching rows
// straight afterwards.
void rebuild(std::vector<memmap_row_t>& rows) {
  HWND t = tree();
  LPARAM selected = 0;
  if (HTREEITEM s = (HTREEITEM)SendMessageW(t, TVM_GETNEXTITEM, TVGN_CARET, 0)) {
    TVITEMW item = {};
    item.mask = TVIF_PARAM;
    item.hItem = s;
    SendMessageW(t, TVM_GETITEMW, 0, (LPARAM)&item);
    selected = item.lParam;
  }
  std::vector<bool> expand(rows.size(), false);
  for (size_t i = 0; i < rows.size(); i++) {
    // Expansion is carried over just for top-level rows and 'E' rows, matched by kind and text.
    if (rows[i].level != 0 && rows[i].kind != 'E') continue;
    bool found = false;
    for (size_t j = 0; j < editor.rows.size() && j < editor.items.size(); j++)
      if (editor.rows[j].kind == rows[i].kind && strcmp(editor.rows[j].text, rows[i].text) == 0) {
        expand[i] = expanded(editor.items[j]);
        found = true;
        break;
      }
    // A 'G' row that was not there before starts expanded, so on first opening the 'G' sections at
    // the top level are open.
    if (!found && rows[i].kind == 'G') expand[i] = true;
  }
  SendMessageW(t, WM_SETREDRAW, FALSE, 0);
  SendMessageW(t, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
  std::vector<HTREEITEM> items(rows.size(), nullptr);
  // Holds the latest item at levels 0 and 1. For rows with levels 0, 1, 2, 2, 1, both level 2 rows
  // go under the first level 1 row, and the last row goes under the level 0 row again.
  HTREEITEM parents[2] = {TVI_ROOT, TVI_ROOT};
  HTREEITEM reselect = nullptr;
  for (size_t i = 0; i < rows.size(); i++) {
    const memmap_row_t& r = rows[i];
    std::string text = item_text(r);
    std::wstring wide(text.size() + 1, L'\0');
    if (!win32_utf8_to_wide(text.c_str(), wide.data(), (int)wide.size())) wide[0] = 0;
    TVINSERTSTRUCTW insert = {};
    insert.hParent = r.level == 0 ? TVI_ROOT : parents[r.level - 1];
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    insert.item.pszText = wide.data();
    insert.item.lParam = parameter_of(r);
    insert.item.stateMask = TVIS_BOLD;
    insert.item.state = r.kind == 'G' || r.kind == 'M' ? TVIS_BOLD : 0;
    items[i] = (HTREEITEM)SendMessageW(t, TVM_INSERTITEMW, 0, (LPARAM)&insert);
    if (r.level < 2) parents[r.level] = items[i];
    if (selected && parameter_of(r) == selected) reselect = items[i];
  }
  // Expanding waits until the whole tree is in place, since an item without children does not
  // expand.
  for (size_t i = 0; i < rows.size(); i++)
    if (expand[i]) SendMessageW(t, TVM_EXPAND, TVE_EXPAND, (LPARAM)items[i]);
  if (reselect) SendMessageW(t, TVM_SELECTITEM, TVGN_CARET, (LPARAM)reselect);
  SendMessageW(t, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(t, nullptr, TRUE);
  editor.items = std::move(items);
}

// The pointer leads into editor.rows and is valid only until the next refresh replaces that
// vector.
const memmap_row_t* row_of_item(HTREEITEM h) {
  for (size_t i = 0; i < editor.items.size(); i++)
    if (editor.items[i] == h) return &editor.rows[i];
  return nullptr;
}

// The hint wraps, so its height depends on the window's width. It is measured first, and the tree
// gets what is left below it.
void layout() {
  RECT client;
  GetClientRect(editor.window, &client);
  int width = client.right - scaled(16);
  HWND label = GetDlgItem(editor.window, ID_HINT);
  RECT measure = {0, 0, width, 0};
  HDC dc = GetDC(label);
  // A fresh device context does not have the label's font selected, and measuring without it would
  // give the wrong height.
  HFONT font = (HFONT)SendMessageW(label, WM_GETFONT, 0, 0);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  DrawTextA(dc, hint, -1, &measure, DT_CALCRECT | DT_WORDBREAK);
  if (old) SelectObject(dc, old);
  ReleaseDC(label, dc);
  int h = measure.bottom - measure.top;
  MoveWindow(label, scaled(8), scaled(4), width, h, TRUE);
  int top = scaled(4) + h + scaled(4);
  MoveWindow(tree(), 0, top, client.right, client.bottom - top, TRUE);
}

LRESULT CALLBACK edit_subclass(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  // Asks for all keys, so that Enter and Esc reach the edit control and are not taken by dialog
  // key handling.
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  // Only notes the cancel; the key is passed on, so the tree view itself ends the edit.
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE) editor.cancelled = true;
  return DefSubclassProc(edit, message, wparam, lparam);
}

// Prepares the edit control that the tree view has just made. The value is read from memory again
// and replaces the whole label, so the address and the decoded text are not part of what is
// edited.
bool begin_edit(NMTVDISPINFOW* info) {
  const memmap_row_t* r = row_of_item(info->item.hItem);
  if (!r || (r->kind != 'R' && r->kind != 'W')) return false;
  calc_t* calc = main_window_state.calc;
  debug_target_t t = calc_debug_target(calc);
  std::string value;
  if (r->kind == 'R') {
    uint64_t v;
    if (!calc || !calc->sim || !sim_read_ram(calc->sim, r->address, &v)) return false;
    value = memmap_register_bytes(v);
  } else {
    uint16_t words[8];
    if (!memmap_read_row(&t, r->page_index, r->address, words)) return false;
    value = memmap_row_words(words);
  }
  HWND edit = (HWND)SendMessageW(tree(), TVM_GETEDITCONTROL, 0, 0);
  if (!edit) return false;
  SendMessageW(edit, EM_LIMITTEXT, EDIT_MAX, 0);
  SetWindowTextA(edit, value.c_str());
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetWindowSubclass(edit, edit_subclass, 1, 0);
  // From here nut_ram_refresh returns early; a rebuild would delete the item being edited.
  editor.editing = true;
  editor.cancelled = false;
  return true;
}

void end_edit(NMTVDISPINFOW* info) {
  editor.editing = false;
  const memmap_row_t* r = row_of_item(info->item.hItem);
  // The tree view passes a null text when it cancelled the edit itself.
  if (!editor.cancelled && info->item.pszText && r) {
    // EDIT_MAX limits the input to 64 UTF-16 units, each at most 3 bytes in UTF-8, so 193 bytes
    // hold it with the terminator.
    char text[EDIT_MAX * 3 + 1];
    if (wide_to_utf8(info->item.pszText, text, sizeof text)) {
      calc_t* calc = main_window_state.calc;
      debug_target_t t = calc_debug_target(calc);
      char message[256];
      bool ok = r->kind == 'R' ? memmap_write_register(&t, r->address, text, message, sizeof message)
                               : memmap_write_row(&t, r->page_index, r->address, text, message, sizeof message);
      if (ok && calc) calc->repaint = 1;
      if (!ok) message_box_utf8(editor.window, message, caption, MB_OK | MB_ICONWARNING);
    }
  }
  editor.cancelled = false;
  // Posted rather than called, so that the tree view finishes its own end-of-edit work before the
  // items are changed or replaced.
  PostMessageW(editor.window, WM_TIMER, REFRESH_TIMER, 0);
}

LRESULT notify(NMHDR* header) {
  if (header->idFrom != ID_TREE) return 0;
  switch (header->code) {
    case TVN_BEGINLABELEDITW:
      // TRUE tells the tree view to refuse the edit.
      return begin_edit((NMTVDISPINFOW*)header) ? FALSE : TRUE;
    case TVN_ENDLABELEDITW:
      end_edit((NMTVDISPINFOW*)header);
      // FALSE makes the tree view drop the typed text. The label changes only when the posted
      // refresh reads the memory back, so it shows what was really stored.
      return FALSE;
    case TVN_KEYDOWN: {
      WORD key = ((NMTVKEYDOWN*)header)->wVKey;
      // Posted, so that the tree view is done with the key before the label edit opens.
      if (key == VK_RETURN || key == VK_F2) PostMessageW(editor.window, WM_APP_BEGIN_EDIT, 0, 0);
      return 0;
    }
    case NM_CLICK: {
      TVHITTESTINFO hit = {};
      GetCursorPos(&hit.pt);
      ScreenToClient(tree(), &hit.pt);
      HTREEITEM h = (HTREEITEM)SendMessageW(tree(), TVM_HITTEST, 0, (LPARAM)&hit);
      // Only a click on the label itself counts, so the expand buttons and the empty space beside
      // a row do not start an edit.
      const memmap_row_t* r = h && (hit.flags & TVHT_ONITEMLABEL) ? row_of_item(h) : nullptr;
      if (r && (r->kind == 'R' || r->kind == 'W')) {
        SendMessageW(tree(), TVM_SELECTITEM, TVGN_CARET, (LPARAM)h);
        PostMessageW(editor.window, WM_APP_BEGIN_EDIT, 0, 0);
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

LRESULT CALLBACK nut_ram_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // Sizing messages also arrive while the window is being created, before editor.window is set
      // and the child windows exist.
      if (editor.window == window && wparam != SIZE_MINIMIZED) layout();
      return 0;
    case WM_GETMINMAXINFO:
      ((MINMAXINFO*)lparam)->ptMinTrackSize = {scaled(300), scaled(240)};
      return 0;
    case WM_NOTIFY:
      if (editor.window == window) return notify((NMHDR*)lparam);
      return 0;
    case WM_APP_BEGIN_EDIT:
      if (HTREEITEM h = (HTREEITEM)SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_CARET, 0)) {
        SetFocus(tree());
        SendMessageW(tree(), TVM_EDITLABELW, 0, (LPARAM)h);
      }
      return 0;
    case WM_TIMER:
      if (editor.window == window) nut_ram_refresh(true);
      return 0;
    case WM_DESTROY:
      // Clears the handles and rows together, so the next show_nut_ram_editor creates the window
      // afresh.
      if (editor.window == window) editor = editor_t{};
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void show_nut_ram_editor(HWND parent) {
  if (!editor.window) {
    HDC dc = GetDC(nullptr);
    editor.dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    editor.window = tool_window_create(parent, TOOL_NUT_RAM_EDITOR, L"VantrelNutRam", nullptr, scaled(140),
                                       scaled(140), scaled(600), scaled(620), 0, nullptr);
    if (!editor.window) return;
    // The children start at a nominal 10 by 10; layout gives them their real places.
    new_child_window(editor.window, "STATIC", hint, 0, 0, 0, 10, 10, ID_HINT);
    new_child_window(editor.window, WC_TREEVIEWA, "",
                     WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS |
                         TVS_SHOWSELALWAYS,
                     0, 0, 10, 10, ID_TREE);
    layout();
  }
  nut_ram_refresh(true);
  ShowWindow(editor.window, SW_SHOW);
  SetForegroundWindow(editor.window);
}

// Reads the map and brings the tree up to date. Without `force` an unchanged map text ends it
// early. When the rows have the same shape, just the labels that differ are replaced, which leaves
// scrolling, selection and expansion alone.
void nut_ram_refresh(bool force) {
  calc_t* calc = main_window_state.calc;
  if (!editor.window || !calc || editor.editing) return;
  debug_target_t t = calc_debug_target(calc);
  std::vector<memmap_row_t> rows;
  if (!memmap_build(&t, &rows)) return;
  std::string text = memmap_rows_text(&t, rows);
  if (!force && text == editor.text) return;
  if (same_shape(rows, editor.rows) && editor.items.size() == rows.size()) {
    for (size_t i = 0; i < rows.size(); i++) {
      std::string now = item_text(rows[i]);
      if (now != item_text(editor.rows[i])) set_item_text(editor.items[i], now);
    }
  } else {
    rebuild(rows);
  }
  // Stored last, because both the label comparison and rebuild need the previous rows.
  editor.text = std::move(text);
  editor.rows = std::move(rows);
}

HWND nut_ram_handle() { return editor.window; }
