// The Instruction Trace window: translates its controls into the portable
// decisions of native/trace_window.h and the calculator's trace.
#include "native/win32/trace_window_win32.h"

#include "debugger/trace.h"
#include "instance/calc.h"
#include "instance/calc_trace.h"
#include "native/main_window_state.h"
#include "native/tool_window_kind.h"
#include "native/trace_window.h"
#include "native/win32/child_window.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/tool_window_win32.h"
#include "native/win32/win32_util.h"

namespace {

enum { STATUS_TIMER = 1, STATUS_MAX = 200 };

// Set by trace_command and cleared on WM_DESTROY; while WM_CREATE runs it is still null, so the
// handlers work on the window they are passed.
HWND trace_window;

// choose_file takes the flag in the opposite sense: append true is passed on as false.
bool dialog_choose(HWND owner, char* path, bool append) { return choose_file(owner, path, !append, FILTER_TRACE); }

void dialog_message(HWND owner, const char* text, const char* caption, UINT flags) {
  message_box_utf8(owner, text, caption, flags);
}

const trace_window_ui_t dialog_ui = {.choose = dialog_choose, .message = dialog_message};
const trace_window_ui_t* ui = &dialog_ui;

const char* control_class(trace_control_kind_t kind) {
  switch (kind) {
    case TRACE_CONTROL_CHECK:
    case TRACE_CONTROL_BUTTON: return "BUTTON";
    case TRACE_CONTROL_EDIT: return "EDIT";
    case TRACE_CONTROL_LIST: return "COMBOBOX";
    default: return "STATIC";
  }
}

DWORD control_style(trace_control_kind_t kind) {
  switch (kind) {
    case TRACE_CONTROL_CHECK: return BS_AUTOCHECKBOX | WS_TABSTOP;
    case TRACE_CONTROL_BUTTON: return BS_PUSHBUTTON | WS_TABSTOP;
    case TRACE_CONTROL_EDIT: return WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL | WS_TABSTOP;
    case TRACE_CONTROL_LIST: return CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    default: return SS_NOPREFIX;
  }
}

void create_controls(HWND window) {
  int count = 0;
  const trace_control_t* controls = trace_window_controls(&count);
  for (int i = 0; i < count; i++) {
    const trace_control_t& c = controls[i];
    const char* text = c.kind == TRACE_CONTROL_LIST ? "" : c.text;
    HWND h = new_child_window(window, control_class(c.kind), text, control_style(c.kind), c.x, c.y, c.width, c.height,
                              c.id);
    if (c.kind == TRACE_CONTROL_CHECK && c.checked) SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    // At most four typed characters, which leaves ample room in the 16-byte buffers of
    // start_trace.
    if (c.kind == TRACE_CONTROL_EDIT) SendMessageW(h, EM_LIMITTEXT, 4, 0);
    if (c.kind == TRACE_CONTROL_LIST) {
      for (const char* item : trace_bank_items) SendMessageA(h, CB_ADDSTRING, 0, (LPARAM)item);
      // Selecting the first item gives start_trace a valid index from CB_GETCURSEL even if the
      // user leaves the list alone.
      SendMessageW(h, CB_SETCURSEL, 0, 0);
    }
  }
}

// Checks the range before it asks for a file, so a bad range costs the user no file dialog;
// cancelling the dialog leaves a running trace, if there is one, as it was.
void start_trace(HWND window) {
  char low[16] = "", high[16] = "";
  GetDlgItemTextA(window, TRACE_ID_LOW, low, sizeof low);
  GetDlgItemTextA(window, TRACE_ID_HIGH, high, sizeof high);
  uint32_t a = 0, b = 0;
  if (!trace_window_range(low, high, &a, &b)) {
    ui->message(window, trace_range_message, trace_range_caption, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The boxes need consecutive ids from TRACE_ID_BOX_FIRST, since index i stands for id
  // TRACE_ID_BOX_FIRST + i here and in the append lookup below.
  bool boxes[TRACE_WINDOW_BOXES];
  for (int i = 0; i < TRACE_WINDOW_BOXES; i++)
    boxes[i] = IsDlgButtonChecked(window, TRACE_ID_BOX_FIRST + i) == BST_CHECKED;
  bool append = boxes[TRACE_ID_BOX_APPEND - TRACE_ID_BOX_FIRST];
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!ui->choose(window, path, append)) return;
  // The list index goes through trace_window_bank, so the order of trace_bank_items and that
  // mapping have to agree.
  int32_t bank = trace_window_bank((int32_t)SendDlgItemMessageW(window, TRACE_ID_BANK, CB_GETCURSEL, 0, 0));
  uint32_t options = trace_window_options(boxes);
  if (!trace_start(main_window_state.calc, path, append, options, TRACE_SESSION_LIMIT, bank, a, b))
    ui->message(window, trace_start_failed_message, trace_start_failed_caption, MB_OK | MB_ICONERROR);
}

// Reads back the text on screen and hands it over with the new one and the window's visibility, so
// the label is written only when trace_window_status_changes says so rather than on each tick.
void refresh_status(HWND window) {
  char status[STATUS_MAX], shown[STATUS_MAX] = "";
  trace_status(main_window_state.calc, status, sizeof status);
  GetDlgItemTextA(window, TRACE_ID_STATUS, shown, sizeof shown);
  if (trace_window_status_changes(IsWindowVisible(window), shown, status)) SetDlgItemTextA(window, TRACE_ID_STATUS, status);
}

}  // namespace

LRESULT CALLBACK trace_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      create_controls(window);
      SetTimer(window, STATUS_TIMER, TRACE_WINDOW_TIMER_MS, nullptr);
      return 0;
    case WM_TIMER:
      if (wparam == STATUS_TIMER) refresh_status(window);
      return 0;
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == TRACE_ID_START) start_trace(window);
      if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == TRACE_ID_STOP) trace_stop(main_window_state.calc);
      return 0;
    case WM_CLOSE:
      // Closing only hides the window: its fields keep their contents, the timer goes on and the
      // trace is not stopped.
      ShowWindow(window, SW_HIDE);
      return 0;
    case WM_DESTROY:
      KillTimer(window, STATUS_TIMER);
      // Lets the next trace_command make a new window instead of showing a dead handle.
      trace_window = nullptr;
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool trace_command(HWND window, int id) {
  if (id != TRACE_WINDOW_COMMAND) return false;
  if (!trace_window)
    trace_window = tool_window_create(window, TOOL_INSTRUCTION_TRACE, L"VantrelTrace", nullptr, TRACE_WINDOW_X,
                                      TRACE_WINDOW_Y, TRACE_WINDOW_WIDTH, TRACE_WINDOW_HEIGHT, 0, nullptr);
  // If creation failed the command still counts as handled, and the next one tries again.
  if (trace_window) ShowWindow(trace_window, SW_SHOW);
  return true;
}

HWND trace_window_handle() { return trace_window; }

// The pointer is kept, not a copy, so a replacement must outlive its use; null puts the dialogs
// back.
void trace_window_set_ui(const trace_window_ui_t* replacement) { ui = replacement ? replacement : &dialog_ui; }
