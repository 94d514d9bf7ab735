// The link windows on Win32: standard controls made from the window's rows,
// a 250 ms timer for the status line, and commands passed to the portable
// side; its message boxes shown here.
#include "hpil/win32/link_windows_win32.h"

#include <cstring>

#include "hpil/link_windows.h"

namespace {

// Each window keeps its kind and variant in a heap record whose pointer is stored in GWLP_USERDATA
// at WM_CREATE and read back on later messages. The three exported procedures differ only in the
// kind they hand to link_window_proc, which builds the controls, polls the status from a timer and
// turns button clicks into calls on the portable side. This array holds the open window per kind
// and variant, null when there is none; creation fills a slot, destruction clears it, and
// link_window_handle reads it.
HWND windows[3][2];

struct link_window_data_t {
  int kind;
  int variant;
};

// The length of -1 converts the terminator too. Text that does not fit makes the conversion return
// 0, and the control then keeps its old text.
void set_text(HWND control, const char* text) {
  wchar_t wide[LINK_STATUS_TEXT_MAX];
  if (MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, LINK_STATUS_TEXT_MAX) > 0) SetWindowTextW(control, wide);
}

// The zeroed buffer yields an empty string for a missing control. If the UTF-8 form does not fit
// in size, out becomes empty instead of holding an unterminated piece.
void get_text(HWND window, int id, char* out, int size) {
  wchar_t wide[LINK_TEXT_MAX] = L"";
  GetDlgItemTextW(window, id, wide, LINK_TEXT_MAX);
  if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, size, nullptr, nullptr) <= 0) out[0] = 0;
}

void create_controls(HWND window, int kind, int variant) {
  const link_control_t* rows = nullptr;
  int n = link_window_controls(kind, variant, &rows);
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  for (int i = 0; i < n; i++) {
    const link_control_t& r = rows[i];
    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD ex = 0;
    switch (r.kind) {
      case LINK_LABEL: break;
      case LINK_DIGITS: style |= ES_NUMBER; [[fallthrough]];
      case LINK_EDIT:
        cls = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        ex = WS_EX_CLIENTEDGE;
        break;
      case LINK_BUTTON: cls = L"BUTTON"; style |= WS_TABSTOP | BS_PUSHBUTTON; break;
      case LINK_CHECK: cls = L"BUTTON"; style |= WS_TABSTOP | BS_AUTOCHECKBOX; break;
    }
    // For a child window the menu argument carries the control id, by which GetDlgItem and
    // WM_COMMAND find it later.
    HWND c = CreateWindowExW(ex, cls, L"", style, r.x, r.y, r.width, r.height, window, (HMENU)(INT_PTR)r.id,
                             GetModuleHandleW(nullptr), nullptr);
    if (!c) continue;
    SendMessageW(c, WM_SETFONT, (WPARAM)font, FALSE);
    set_text(c, r.text);
  }
}

void idy_box_refresh(HWND window) {
  bool checked = false;
  HWND box = GetDlgItem(window, 7);
  // This call can also set checked, so it has to run before BM_SETCHECK reads it.
  EnableWindow(box, link_window_auto_idy_enabled(&checked));
  SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void refresh(HWND window, const link_window_data_t* d) {
  char text[LINK_STATUS_TEXT_MAX];
  link_window_status(d->kind, d->variant, text, sizeof text);
  set_text(GetDlgItem(window, link_window_status_id(d->kind)), text);
  if (d->kind == LINK_WINDOW_TCP) idy_box_refresh(window);
}

void connect(HWND window, const link_window_data_t* d) {
  char texts[3][LINK_TEXT_MAX];
  for (int i = 0; i < 3; i++) get_text(window, i + 1, texts[i], LINK_TEXT_MAX);
  // The third field counts only for TCP; in the serial window id 3 is the connect button, so
  // texts[2] holds its caption there.
  const char* const given[3] = {texts[0], texts[1], d->kind == LINK_WINDOW_TCP ? texts[2] : ""};
  link_message_t m = link_window_connect(d->kind, d->variant, given);
  if (m.text) {
    wchar_t text[LINK_STATUS_TEXT_MAX], caption[64];
    MultiByteToWideChar(CP_UTF8, 0, m.text, -1, text, LINK_STATUS_TEXT_MAX);
    MultiByteToWideChar(CP_UTF8, 0, m.caption, -1, caption, 64);
    MessageBoxW(window, text, caption, MB_OK | (m.error ? MB_ICONERROR : MB_ICONINFORMATION));
  }
  refresh(window, d);
}

LRESULT link_window_proc(int kind, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* d = (link_window_data_t*)GetWindowLongPtrW(window, GWLP_USERDATA);
  switch (message) {
    case WM_CREATE: {
      const CREATESTRUCTW* cs = (const CREATESTRUCTW*)lparam;
      // The creation parameter selects the printer only for serial and UDP; a TCP window is the
      // link variant even when given 1.
      int variant = kind != LINK_WINDOW_TCP && (INT_PTR)cs->lpCreateParams == 1 ? LINK_VARIANT_PRINTER : LINK_VARIANT_LINK;
      d = new link_window_data_t{kind, variant};
      SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)d);
      windows[kind][variant] = window;
      create_controls(window, kind, variant);
      SetTimer(window, LINK_STATUS_TIMER, LINK_STATUS_MS, nullptr);
      if (kind == LINK_WINDOW_TCP) idy_box_refresh(window);
      return 0;
    }
    case WM_TIMER:
      if (d && wparam == LINK_STATUS_TIMER) refresh(window, d);
      return 0;
    case WM_COMMAND: {
      // Edit controls send WM_COMMAND as well, with other notification codes, and those go to
      // DefWindowProcW.
      if (!d || HIWORD(wparam) != BN_CLICKED) break;
      int id = LOWORD(wparam);
      // Connect and disconnect have ids 3 and 4 in the serial window, 4 and 5 in the others.
      int connect_id = kind == LINK_WINDOW_SERIAL ? 3 : 4;
      if (id == connect_id) {
        connect(window, d);
      } else if (id == connect_id + 1) {
        link_window_disconnect(kind, d->variant);
        refresh(window, d);
      } else if (kind == LINK_WINDOW_TCP && id == 7) {
        link_window_set_auto_idy(SendDlgItemMessageW(window, 7, BM_GETCHECK, 0, 0) == BST_CHECKED);
      }
      return 0;
    }
    case WM_DESTROY:
      KillTimer(window, LINK_STATUS_TIMER);
      if (d) {
        // A second window of the same kind and variant takes over the slot, so closing the older
        // one must not erase the newer one's entry.
        if (windows[kind][d->variant] == window) windows[kind][d->variant] = nullptr;
        delete d;
        // WM_NCDESTROY still arrives after this and must not find the freed record.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

LRESULT CALLBACK hpil_tcp_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return link_window_proc(LINK_WINDOW_TCP, window, message, wparam, lparam);
}

LRESULT CALLBACK serial_link_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return link_window_proc(LINK_WINDOW_SERIAL, window, message, wparam, lparam);
}

LRESULT CALLBACK udp_printer_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return link_window_proc(LINK_WINDOW_UDP, window, message, wparam, lparam);
}

HWND link_window_handle(int kind, int variant) {
  if (kind < 0 || kind > 2 || variant < 0 || variant > 1) return nullptr;
  return windows[kind][variant];
}
