// The HP-41 Memory Editor: a register read and written by address, a user
// flag set or cleared, ALPHA written, an X-Memory checksum repaired, and the
// Flags / ALPHA or RAM blocks report. Every command goes through the HP-41
// memory API and shows its status; edits leave the calculator paused.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/sim/sim.h"
#include "debugger/mem41_memory.h"
#include "instance/calc.h"
#include "instance/calc_debug_target.h"
#include "native/main_window_state.h"
#include "native/tool_window_kind.h"
#include "native/win32/child_window.h"
#include "native/win32/debugger_windows_win32.h"
#include "native/win32/register_views_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/tool_window_win32.h"
#include "native/win32/win32_util.h"

namespace {

// The ID_ values are control ids, and command() switches on those of the buttons. The last two are
// report sizes in bytes.
enum {
  ID_ADDRESS = 1,
  ID_VALUE = 2,
  ID_READ = 3,
  ID_WRITE = 4,
  ID_FLAG = 5,
  ID_SET = 6,
  ID_ALPHA = 7,
  ID_CLEAR = 8,
  ID_WRITE_ALPHA = 9,
  ID_HEADER = 10,
  ID_REPAIR = 11,
  ID_REFRESH = 12,
  ID_STATUS = 13,
  ID_VIEW = 14,
  ID_HIDE = 15,
  ID_REPORT = 20,
  FLAGS_REPORT_SIZE = 64 * 1024,
  BLOCKS_REPORT_MAX = 4 * 1024 * 1024,
};

// The one editor window, or null; WM_DESTROY clears it, so that the next show_memory_editor
// creates a new one.
HWND editor;

HWND item(HWND window, int id) { return GetDlgItem(window, id); }

// The length limits go with the ranges that command() accepts: three hex digits for an address,
// fourteen for a 56-bit value, two decimal digits for a flag. Labels share the id -1 because
// nothing looks them up.
void make_controls(HWND w) {
  new_child_window(w, "STATIC", "RAM address (hex) / 56-bit value (hex)", 0, 12, 12, 300, 20, -1);
  HWND address = new_child_window(w, "EDIT", "003", WS_BORDER | WS_TABSTOP, 12, 36, 60, 24, ID_ADDRESS);
  SendMessageW(address, EM_LIMITTEXT, 3, 0);
  HWND value = new_child_window(w, "EDIT", "00000000000000", WS_BORDER | WS_TABSTOP, 80, 36, 170, 24, ID_VALUE);
  SendMessageW(value, EM_LIMITTEXT, 14, 0);
  new_child_window(w, "BUTTON", "Read", BS_PUSHBUTTON | WS_TABSTOP, 260, 36, 70, 24, ID_READ);
  new_child_window(w, "BUTTON", "Write", BS_PUSHBUTTON | WS_TABSTOP, 340, 36, 70, 24, ID_WRITE);
  new_child_window(w, "STATIC", "Flag (decimal)", 0, 12, 70, 120, 20, -1);
  HWND flag = new_child_window(w, "EDIT", "00", WS_BORDER | ES_NUMBER | WS_TABSTOP, 140, 68, 40, 24, ID_FLAG);
  SendMessageW(flag, EM_LIMITTEXT, 2, 0);
  new_child_window(w, "BUTTON", "Set", BS_PUSHBUTTON | WS_TABSTOP, 190, 68, 60, 24, ID_SET);
  new_child_window(w, "BUTTON", "Clear", BS_PUSHBUTTON | WS_TABSTOP, 260, 68, 70, 24, ID_CLEAR);
  new_child_window(w, "STATIC", "ALPHA", 0, 12, 102, 60, 20, -1);
  HWND alpha = new_child_window(w, "EDIT", "", WS_BORDER | WS_TABSTOP, 80, 100, 250, 24, ID_ALPHA);
  SendMessageW(alpha, EM_LIMITTEXT, 24, 0);
  new_child_window(w, "BUTTON", "Write ALPHA", BS_PUSHBUTTON | WS_TABSTOP, 340, 100, 100, 24, ID_WRITE_ALPHA);
  new_child_window(w, "STATIC", "X-memory file header (hex)", 0, 12, 134, 200, 20, -1);
  HWND header = new_child_window(w, "EDIT", "", WS_BORDER | WS_TABSTOP, 220, 132, 60, 24, ID_HEADER);
  SendMessageW(header, EM_LIMITTEXT, 3, 0);
  new_child_window(w, "BUTTON", "Repair checksum", BS_PUSHBUTTON | WS_TABSTOP, 290, 132, 130, 24, ID_REPAIR);
  new_child_window(w, "BUTTON", "Refresh", BS_PUSHBUTTON | WS_TABSTOP, 12, 166, 90, 24, ID_REFRESH);
  new_child_window(w, "BUTTON", "RAM blocks", BS_PUSHBUTTON | WS_TABSTOP, 110, 166, 110, 24, ID_VIEW);
  HWND hide = new_child_window(w, "BUTTON", "Hide empty registers", BS_AUTOCHECKBOX | WS_TABSTOP, 230, 168, 180, 20,
                               ID_HIDE);
  SendMessageW(hide, BM_SETCHECK, BST_CHECKED, 0);
  new_child_window(w, "STATIC", "Edits leave execution paused.", 0, 12, 198, 530, 20, ID_STATUS);
  HWND report = new_child_window(w, "EDIT", "", WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL,
                                 12, 224, 530, 325, ID_REPORT);
  if (shell.fixed_font) SendMessageW(report, WM_SETFONT, (WPARAM)shell.fixed_font, TRUE);
}

// A number of the control in the radix, at most `maximum`.
bool memedit_parse_number(HWND window, int control, int radix, uint64_t maximum, uint64_t* out) {
  char text[64];
  GetDlgItemTextA(window, control, text, sizeof text);
  if (!text[0]) return false;
  uint64_t v = 0;
  for (const char* p = text; *p; p++) {
    // Any other character counts as 99, which is above every radix, so spaces, signs and a 0x
    // prefix are refused, and so are letters in a decimal field.
    int d = *p >= '0' && *p <= '9' ? *p - '0' : *p >= 'a' && *p <= 'f' ? *p - 'a' + 10 : *p >= 'A' && *p <= 'F' ? *p - 'A' + 10 : 99;
    if (d >= radix) return false;
    v = v * (uint64_t)radix + (uint64_t)d;
    // Checked after each digit, which also keeps the product from overflowing. With radix 16 and
    // maximum 1023, "3FF" goes 3, 63, 1023 and passes, while "400" goes 4, 64, 1024 and is
    // refused.
    if (v > maximum) return false;
  }
  *out = v;
  return true;
}


// The chosen report is kept in the window's user data: 0 stands for Flags / ALPHA, anything else
// for RAM blocks.
bool blocks_view(HWND window) { return GetWindowLongPtrW(window, GWLP_USERDATA) != 0; }

void set_text_utf8(HWND control, const char* text) {
  // UTF-16 never needs more units than UTF-8 has bytes, so the byte count plus the terminator is
  // enough. If memory or the conversion fails, the control keeps its old text.
  size_t n = strlen(text) + 1;
  std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[n]);
  if (wide && win32_utf8_to_wide(text, wide.get(), (int)n)) SetWindowTextW(control, wide.get());
}

// Fills the report and the ALPHA field from the calculator's present memory; without a calculator
// the window stays as it is.
void memedit_refresh(HWND window) {
  calc_t* calc = main_window_state.calc;
  if (!calc) return;
  debug_target_t t = calc_debug_target(calc);
  HWND report = item(window, ID_REPORT);
  if (blocks_view(window)) {
    bool hide = SendMessageW(item(window, ID_HIDE), BM_GETCHECK, 0, 0) == BST_CHECKED;
    // The first call has no buffer and only returns the length; the second writes into a string
    // with one more byte for the terminator. A report above BLOCKS_REPORT_MAX is not fetched, and
    // the old text stays.
    size_t need = mem41_ram_blocks_report(&t, hide, nullptr, 0);
    if (need <= BLOCKS_REPORT_MAX) {
      std::string text(need + 1, '\0');
      mem41_ram_blocks_report(&t, hide, text.data(), text.size());
      set_text_utf8(report, text.c_str());
    }
  } else {
    std::string text(FLAGS_REPORT_SIZE, '\0');
    mem41_status_t status = mem41_flags_report(&t, text.data(), text.size());
    // MEM41_TOO_MANY still shows the text that was written; other failures show their status text
    // in place of the report.
    set_text_utf8(report, status == MEM41_OK || status == MEM41_TOO_MANY ? text.c_str() : mem41_status_text(status));
  }
  char alpha[MEM41_ALPHA_MAX + 1];
  // Replaces what is in the field, including typed text that has not been written to the
  // calculator yet.
  if (mem41_read_alpha(&t, alpha) == MEM41_OK) SetDlgItemTextA(window, ID_ALPHA, alpha);
}

// Runs one button. Each case leaves a status, and the common end shows it and refreshes this
// window and the live views, so that a failed command is reported in the same way as a good one.
void command(HWND window, int id) {
  calc_t* calc = main_window_state.calc;
  debug_target_t t = calc_debug_target(calc);
  // Only the commands that change memory pause here, and they do so before the write, so that a
  // running program does not work on the memory meanwhile.
  if (id == ID_WRITE || id == ID_SET || id == ID_CLEAR || id == ID_WRITE_ALPHA || id == ID_REPAIR) calculator_pause();
  int status = MEM41_OK;
  uint64_t address = 0, value = 0;
  switch (id) {
    case ID_READ:
      // 1023 is hex 3FF, the highest address that three digits are allowed to reach here.
      if (!memedit_parse_number(window, ID_ADDRESS, 16, 1023, &address)) {
        status = MEM41_UNREPRESENTABLE;
        break;
      }
      status = mem41_read_register(&t, (int)address, &value);
      if (status == MEM41_OK) {
        char text[24];
        // Padded to the full fourteen digits, so a value of 5 shows as 00000000000005 and can be
        // written back as it stands.
        snprintf(text, sizeof text, "%014llX", (unsigned long long)value);
        SetDlgItemTextA(window, ID_VALUE, text);
      }
      break;
    case ID_WRITE:
      if (!memedit_parse_number(window, ID_ADDRESS, 16, 1023, &address) ||
          !memedit_parse_number(window, ID_VALUE, 16, 0xFFFFFFFFFFFFFFull, &value))
        status = MEM41_UNREPRESENTABLE;
      else
        status = mem41_write_register(&t, (int)address, value);
      break;
    case ID_SET:
    case ID_CLEAR:
      // Flags run from 0 to 55; 56 to 99 fit the field but are refused here.
      if (!memedit_parse_number(window, ID_FLAG, 10, 55, &value))
        status = MEM41_UNREPRESENTABLE;
      else
        status = mem41_write_flag(&t, (int)value, id == ID_SET);
      break;
    case ID_WRITE_ALPHA: {
      // One character more than the maximum fits, so a text that is too long reaches
      // mem41_write_alpha as such instead of being cut to a valid length.
      char alpha[MEM41_ALPHA_MAX + 2];
      GetDlgItemTextA(window, ID_ALPHA, alpha, sizeof alpha);
      status = mem41_write_alpha(&t, alpha);
      break;
    }
    case ID_REPAIR:
      if (!memedit_parse_number(window, ID_HEADER, 16, 1023, &address))
        status = MEM41_UNREPRESENTABLE;
      else
        status = mem41_repair_xmem_checksum(&t, (int)address);
      break;
    case ID_VIEW: {
      bool blocks = !blocks_view(window);
      SetWindowLongPtrW(window, GWLP_USERDATA, blocks ? 1 : 0);
      // The button names the report that the next click will show, not the present one.
      SetDlgItemTextA(window, ID_VIEW, blocks ? "Flags / ALPHA" : "RAM blocks");
      break;
    }
    case ID_REFRESH:
    // Both need only the refresh below, which reads the check box itself.
    case ID_HIDE:
      break;
    default:
      // Ids without a command leave the status line and the reports alone.
      return;
  }
  SetDlgItemTextA(window, ID_STATUS, mem41_status_text(status));
  memedit_refresh(window);
  live_views_refresh();
}

}  // namespace

LRESULT CALLBACK memedit_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      make_controls(window);
      return 0;
    case WM_COMMAND:
      // Edit controls send WM_COMMAND too, for instance when their text changes; their codes
      // differ from BN_CLICKED and are dropped.
      if (HIWORD(wparam) == BN_CLICKED) command(window, LOWORD(wparam));
      return 0;
    case WM_DESTROY:
      if (editor == window) editor = nullptr;
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// Pauses the calculator, then reuses the open editor or creates it. If creation fails the
// calculator stays paused and nothing is shown.
void show_memory_editor(HWND parent) {
  calculator_pause();
  if (!editor) editor = tool_window_create(parent, TOOL_MEMORY_EDITOR, L"VantrelMemoryEdit", nullptr, 170, 170, 570,
                                           640, 0, nullptr);
  if (!editor) return;
  ShowWindow(editor, SW_SHOW);
  memedit_refresh(editor);
}

HWND memory_editor_handle() { return editor; }
