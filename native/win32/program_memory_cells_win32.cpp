// The in-place editors of the Program Memory list: an owner-drawn combo
// over the Mnemonic cell that filters the instructions as the user types,
// and an edit control over the Key code cell. Tab and Enter apply, Escape
// cancels; focus returns to the list.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "native/program_memory_model.h"
#include "native/win32/program_memory_state_win32.h"
#include "native/win32/win32_util.h"
#include "programs/memory/program_draft.h"

namespace {

// COMBO_DEPTH is the combo's full height, which for a drop-down combo includes the dropped list
// and not just the field over the cell.
enum { COMBO_DEPTH = 230, COMBO_ITEM_HEIGHT = 20, COMBO_TEXT_MAX = 120, EDIT_TEXT_MAX = 3071 };

// The combo's entries read as the chooser's do, after the row before's HP-55 prefix.
std::string choice_text(int i) { return program_choice_text(&pm.view, i, program_hp55_prefix(&pm.view, pm.cell_row - 1)); }

std::string window_utf8(HWND h) {
  std::string text;
  pm_window_text(h, &text);
  return text;
}

// The combo's entries: the chooser's instructions that hold the typed text.
void fill_combo(const std::string& typed) {
  SendMessageW(pm.cell, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < pm.view.choices.rows.count; i++) {
    std::string text = choice_text(i);
    if (!program_choice_matches(text.c_str(), typed.c_str())) continue;
    LRESULT at = SendMessageW(pm.cell, CB_ADDSTRING, 0, (LPARAM)pm_wide(text.c_str()).c_str());
    // The filter leaves gaps, so an entry's position is not its choice number: if only choices 2
    // and 5 match, they are entries 0 and 1. The number is kept as item data.
    SendMessageW(pm.cell, CB_SETITEMDATA, at, i);
  }
}

HWND combo_edit() {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  return pm.cell && GetComboBoxInfo(pm.cell, &info) ? info.hwndItem : nullptr;
}

LRESULT CALLBACK key_subclass(HWND h, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  // Claims all keys, so that dialog key handling does not take Tab, Enter and Escape before they
  // arrive here.
  if (message == WM_GETDLGCODE) return DefSubclassProc(h, message, wparam, lparam) | DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN && (wparam == VK_RETURN || wparam == VK_TAB || wparam == VK_ESCAPE)) {
    // This destroys the control whose message is being handled, so the code must return without
    // using h again.
    pm_cell_close(wparam != VK_ESCAPE);
    return 0;
  }
  // The same keys also produce characters, at which a single-line edit control would beep.
  if (message == WM_CHAR && (wparam == '\r' || wparam == '\t' || wparam == 27)) return 0;
  return DefSubclassProc(h, message, wparam, lparam);
}

// LVM_GETSUBITEMRECT takes its input in the rectangle itself: the column in top and the wanted
// part in left. The result is in the list's coordinates and is mapped to the window's, the
// editor's parent.
RECT cell_rect(int row, int column) {
  RECT r = {};
  r.top = column;
  r.left = LVIR_BOUNDS;
  SendMessageW(pm.list, LVM_GETSUBITEMRECT, row, (LPARAM)&r);
  MapWindowPoints(pm.list, pm.window, (POINT*)&r, 2);
  return r;
}

// Replaces the editor's row by the instruction it holds.
void apply_cell(HWND cell, bool combo, int row) {
  std::string text, instruction;
  const char* reason = nullptr;
  bool ok = true;
  if (combo) {
    std::string typed = window_utf8(cell);
    const char* chosen = nullptr;
    // The typed text may be an entry's whole text without the entry chosen.
    for (int i = 0; i < pm.view.choices.rows.count && !chosen; i++)
      if (choice_text(i) == typed) chosen = pm.view.choices.rows.rows[i].keycodes;
    // chosen is null when the typed text equals no entry; the text alone must then yield an
    // instruction. On failure the status shows the reason and the program stays unchanged, while
    // pm_cell_close still removes the editor.
    ok = program_cell_instruction(pm.view.kind == PROGRAM_KIND_HP41, chosen, typed.c_str(), &instruction, &reason);
  } else {
    instruction = window_utf8(cell);
  }
  if (!ok) return pm_status(reason);
  program_view_edit(&pm.view, "replace", row, instruction.c_str());
  pm_fill_list(row);
  pm_status(pm.view.message);
}

void draw_item(const DRAWITEMSTRUCT* d) {
  // An item number of -1 stands for an empty combo, which has no text to draw.
  if (d->itemID == (UINT)-1) return;
  bool selected = d->itemState & ODS_SELECTED;
  FillRect(d->hDC, &d->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  int n = (int)SendMessageW(d->hwndItem, CB_GETLBTEXTLEN, d->itemID, 0);
  if (n < 0) return;
  std::vector<wchar_t> text((size_t)n + 1);
  SendMessageW(d->hwndItem, CB_GETLBTEXT, d->itemID, (LPARAM)text.data());
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = d->rcItem;
  r.left += 3;
  DrawTextW(d->hDC, text.data(), n, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace

void pm_cell_open(int row, bool combo) {
  // Only one editor exists at a time. One still open is dropped without applying its text, and
  // this happens even when the new row is then refused.
  pm_cell_close(false);
  const program_snapshot_t* s = pm.view.current;
  if (!pm.loaded || !s || row < 0 || row >= s->rows.count) return;
  RECT r = cell_rect(row, combo ? 2 : 1);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND cell;
  if (combo) {
    cell = CreateWindowExW(0, L"COMBOBOX", L"",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_OWNERDRAWFIXED |
                               CBS_HASSTRINGS,
                           r.left, r.top, r.right - r.left, COMBO_DEPTH, pm.window, (HMENU)(INT_PTR)PMW_CELL_COMBO,
                           instance, nullptr);
  } else {
    cell = CreateWindowExW(0, L"EDIT", pm_wide(s->rows.rows[row].keycodes).c_str(),
                           WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, pm.window, nullptr, instance, nullptr);
  }
  if (!cell) return;
  if (pm.font) SendMessageW(cell, WM_SETFONT, (WPARAM)pm.font, FALSE);
  SetWindowPos(cell, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // pm.cell and pm.cell_row must be set before fill_combo, which sends to pm.cell and takes the
  // prefix from the row before pm.cell_row.
  pm.cell = cell;
  pm.cell_row = row;
  pm.cell_combo = combo;
  if (combo) {
    SendMessageW(cell, CB_LIMITTEXT, COMBO_TEXT_MAX, 0);
    fill_combo("");
    // The chooser's entries are counted one higher than the choices: its entry 3 is choice 2.
    // Entry 0, or no selection at -1, gives a negative number and selects nothing.
    int choice = (int)SendMessageW(GetDlgItem(pm.window, PMW_CHOOSER), CB_GETCURSEL, 0, 0) - 1;
    if (choice >= 0) SendMessageW(cell, CB_SETCURSEL, choice, 0);
    if (HWND edit = combo_edit()) SetWindowSubclass(edit, key_subclass, 1, 0);
  } else {
    SendMessageW(cell, EM_LIMITTEXT, EDIT_TEXT_MAX, 0);
    SendMessageW(cell, EM_SETSEL, 0, -1);
    SetWindowSubclass(cell, key_subclass, 1, 0);
  }
  SetFocus(cell);
}

// Ends the editor, applying its text first if asked. Applying refills the list, and the messages
// this causes can call back here while pm.cell is still set; cell_closing makes those calls return
// at once.
void pm_cell_close(bool apply) {
  if (!pm.cell || pm.cell_closing) return;
  pm.cell_closing = true;
  HWND cell = pm.cell;
  bool combo = pm.cell_combo;
  int row = pm.cell_row;
  if (apply) apply_cell(cell, combo, row);
  // Must come before pm.cell is cleared, because combo_edit finds the edit field through it.
  if (HWND edit = combo ? combo_edit() : cell) RemoveWindowSubclass(edit, key_subclass, 1);
  pm.cell = nullptr;
  pm.cell_row = -1;
  DestroyWindow(cell);
  pm.cell_closing = false;
  if (IsWindowVisible(pm.list)) SetFocus(pm.list);
}

// Takes the window's messages that concern the editors. It returns true with the answer in result
// when it used one, and false to leave it to the caller.
bool pm_cell_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* m = (MEASUREITEMSTRUCT*)lparam;
      // Recognised by control id, not by pm.cell: the combo asks for its item height while it is
      // being created, before pm.cell is set.
      if (m->CtlID != PMW_CELL_COMBO) return false;
      m->itemHeight = COMBO_ITEM_HEIGHT;
      *result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      auto* d = (const DRAWITEMSTRUCT*)lparam;
      if (d->CtlID != PMW_CELL_COMBO) return false;
      draw_item(d);
      *result = TRUE;
      return true;
    }
    case WM_COMMAND: {
      HWND from = (HWND)lparam;
      if (!pm.cell || from != pm.cell) return false;
      int code = HIWORD(wparam);
      if (pm.cell_combo && code == CBN_EDITCHANGE) {
        // Read before fill_combo, since CB_RESETCONTENT empties the edit field as well as the
        // list. The text is put back below.
        std::string typed = window_utf8(pm.cell);
        fill_combo(typed);
        // Dropping the list selects the edit field's text: the caret goes back to its end after it.
        SendMessageW(pm.cell, CB_SHOWDROPDOWN, TRUE, 0);
        std::wstring text = pm_wide(typed.c_str());
        SetWindowTextW(pm.cell, text.c_str());
        SendMessageW(pm.cell, CB_SETEDITSEL, 0, MAKELPARAM(text.size(), text.size()));
      } else if (pm.cell_combo && code == CBN_SELENDOK) {
        int sel = (int)SendMessageW(pm.cell, CB_GETCURSEL, 0, 0);
        if (sel >= 0) {
          int n = (int)SendMessageW(pm.cell, CB_GETLBTEXTLEN, sel, 0);
          // A failed length query gives -1, which becomes a buffer of one zero character.
          std::vector<wchar_t> text((size_t)(n > 0 ? n : 0) + 1);
          SendMessageW(pm.cell, CB_GETLBTEXT, sel, (LPARAM)text.data());
          // apply_cell reads the editor's window text, so the picked entry has to be written there
          // before closing.
          SetWindowTextW(pm.cell, text.data());
          pm_cell_close(true);
        }
      } else if (pm.cell_combo ? code == CBN_KILLFOCUS : code == EN_KILLFOCUS) {
        // The combo's own list takes the focus while it is dropped.
        HWND focus = GetFocus();
        // Leaving the combo cancels it, while leaving the key code edit applies it.
        if (!focus || (focus != pm.cell && !IsChild(pm.cell, focus))) pm_cell_close(!pm.cell_combo);
      }
      *result = 0;
      return true;
    }
    case WM_NOTIFY: {
      const NMHDR* n = (const NMHDR*)lparam;
      if (n->idFrom != PMW_LIST) return false;
      if (n->code == NM_DBLCLK && pm.loaded) {
        const NMITEMACTIVATE* a = (const NMITEMACTIVATE*)lparam;
        LVHITTESTINFO hit = {};
        hit.pt = a->ptAction;
        SendMessageW(pm.list, LVM_SUBITEMHITTEST, 0, (LPARAM)&hit);
        // A double click in column 2 opens the combo, and one in another column opens the key code
        // edit. Below the last row iItem is -1 and nothing opens.
        if (hit.iItem >= 0) pm_cell_open(hit.iItem, hit.iSubItem == 2);
      } else if (n->code == LVN_KEYDOWN && ((const NMLVKEYDOWN*)lparam)->wVKey == VK_F2 && pm.loaded) {
        pm_cell_open(pm_selected_row(), false);
      } else if (n->code == LVN_BEGINSCROLL) {
        // The editor is not part of the list and would stay in place while its row scrolled away,
        // so it is applied and closed first.
        pm_cell_close(true);
      } else {
        return false;
      }
      *result = 0;
      return true;
    }
    default:
      return false;
  }
}
