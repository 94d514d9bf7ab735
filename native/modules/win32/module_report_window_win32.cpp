/*
 * Builds one of two text reports about the current calculator's modules and shows it in a
 * read-only edit control. module_report_show makes the text first, then creates the kind's window
 * or reuses the open one and replaces its text. The windows array holds one handle per kind, and
 * WM_DESTROY clears it, so the next call creates the window anew.
 */
#include "native/modules/win32/module_report_window_win32.h"

#include <cstdlib>
#include <vector>

#include "instance/calc.h"
#include "native/main_window_state.h"
#include "native/tool_window_kind.h"
#include "native/win32/child_window.h"
#include "native/win32/shell_win32.h"
#include "native/win32/tool_window_win32.h"
#include "native/win32/win32_util.h"
#include "peripherals/modules/module_report.h"

namespace {

const wchar_t* const REPORT_CLASS = L"VantrelModuleReport";
// The limit is 4 << 20, or 4194304 bytes, not counting the terminator.
enum { REPORT_TEXT_ID = 100, REPORT_LIMIT = 4 << 20 };

HWND windows[2];  // kinds 8 and 9

// Any kind but Module Information lands in slot 0, so module_report_show rejects foreign kinds
// before it uses the slot.
int slot_of(int kind) { return kind == TOOL_MODULE_INFORMATION ? 1 : 0; }

LRESULT CALLBACK report_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      RECT c;
      GetClientRect(window, &c);
      new_child_window(window, "EDIT", "",
                       WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 0, 0,
                       c.right, c.bottom, REPORT_TEXT_ID);
      SendDlgItemMessageW(window, REPORT_TEXT_ID, WM_SETFONT, (WPARAM)shell.fixed_font, FALSE);
      return 0;
    }
    case WM_SIZE:
      // The edit control fills the client area, whose new width and height come packed in lparam.
      MoveWindow(GetDlgItem(window, REPORT_TEXT_ID), 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
      return 0;
    case WM_DESTROY:
      for (HWND& w : windows)
        if (w == window) w = nullptr;
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void register_class() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = report_wndproc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = REPORT_CLASS;
  registered = RegisterClassW(&wc) != 0;
}

// The report text, or false with the reason shown.
bool report_text(HWND owner, int kind, std::vector<char>* text) {
  calc_t* calc = main_window_state.calc;
  // Without a calculator the report function is called with a null sim.
  sim_t* sim = calc ? calc->sim : nullptr;
  auto report = kind == TOOL_MODULE_INFORMATION ? module_info_report : module_page_report;
  // The call without a buffer returns the length, which is checked before memory is taken; the
  // second call writes into length + 1 zeroed bytes.
  const size_t length = report(sim, nullptr, 0);
  if (length > REPORT_LIMIT) {
    message_box_utf8(owner, "Module report is too large.", "Module information", MB_OK | MB_ICONERROR);
    return false;
  }
  text->assign(length + 1, 0);
  report(sim, text->data(), text->size());
  return true;
}

}  // namespace

HWND module_report_window(int kind) { return windows[slot_of(kind)]; }

void module_report_show(HWND owner, int kind) {
  if (kind != TOOL_ROM_PAGE_VIEW && kind != TOOL_MODULE_INFORMATION) return;
  std::vector<char> text;
  // The text comes before the window, so a refused report leaves an open window and its old text
  // alone.
  if (!report_text(owner, kind, &text)) return;
  std::vector<wchar_t> wide(text.size() + 1);
  if (!win32_utf8_to_wide(text.data(), wide.data(), (int)wide.size())) wide[0] = 0;
  register_class();
  // A reference, so that a newly created handle is stored in the slot.
  HWND& window = windows[slot_of(kind)];
  if (!window) window = tool_window_create(owner, kind, REPORT_CLASS, nullptr, 150, 150, 820, 680, 0, nullptr);
  if (!window) return;
  SetDlgItemTextW(window, REPORT_TEXT_ID, wide.data());
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
}
