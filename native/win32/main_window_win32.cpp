// The main window procedure: creation and destruction, the 16 ms timer
// tick, the Exit and Pause commands, the mouse on the face and the frame
// messages of a window without title bar. The decisions are made by the
// portable tick, mouse and geometry code; this file translates messages.
#include <windows.h>
#include <windowsx.h>
#include <shellapi.h>

#include <cstring>

#include "core/debug/breakpoint.h"
#include "core/sim/sim.h"
#include "core/sound/beeper.h"
#include "instance/calc.h"
#include "instance/calc_run.h"
#include "instance/card_face.h"
#include "instance/frame/frame_compose.h"
#include "instance/hit_test.h"
#include "native/banner.h"
#include "native/face_geometry.h"
#include "native/face_mouse.h"
#include "native/keyboard_message.h"
#include "native/main_tick.h"
#include "native/pc_keyboard_dispatch.h"
#include "native/recovery/win32/recovery_shell.h"
#include "native/paper_window.h"
#include "native/settings.h"
#include "native/shell_speed.h"
#include "native/win32/program_debugger_win32.h"
#include "native/win32/program_memory_win32.h"
#include "native/win32/card_library_win32.h"
#include "native/win32/commands_win32.h"
#include "native/win32/display_copy_win32.h"
#include "native/win32/face_sizing_win32.h"
#include "native/win32/main_paint_win32.h"
#include "native/win32/menus_win32.h"
#include "native/win32/program_commands_win32.h"
#include "native/win32/debugger_windows_win32.h"
#include "native/win32/register_views_win32.h"
#include "native/win32/single_instance_win32.h"
#include "native/win32/zoom_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/theme_win32.h"
#include "native/win32/win32_util.h"
#include "instance/paper_area.h"
#include "native/win32/paper_commands_win32.h"
#include "skins/kml_skin.h"

namespace {

// The hover time and the width of the resize border are used only by activation by mouse and by
// the window without title bar.
enum { TICK_TIMER_ID = 1, TICK_TIMER_MS = 16, HOVER_MS = 250, BORDER_PIXELS = 6 };

// Filled by tick_ops_init in WM_CREATE. Commands, mouse and key handling call through it too, not
// just the timer, so it must be set before any of them runs.
main_tick_ops_t tick_ops;

HWND window_of(void* ctx) { return (HWND)ctx; }

void pause_check(bool on) { CheckMenuItem(shell.edit_menu, CMD_PAUSE, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }

// Starts from the defaults and replaces only the operations that need Win32. The rest, such as
// paste_running, which pc_key_message calls, stay as main_tick_default_ops made them. The lambdas
// capture nothing: the window reaches them as ctx and everything else is global.
void tick_ops_init(HWND window) {
  tick_ops = main_tick_default_ops();
  tick_ops.ctx = window;
  tick_ops.now_ms = [](void*) { return host_milliseconds(); };
  tick_ops.invalidate_all = [](void* ctx) { InvalidateRect(window_of(ctx), nullptr, FALSE); };
  tick_ops.invalidate_rect = [](void* ctx, const int* r) {
    RECT rect = {r[0], r[1], r[2], r[3]};
    InvalidateRect(window_of(ctx), &rect, FALSE);
  };
  tick_ops.check_pause = [](void*, bool on) { pause_check(on); };
  tick_ops.paper_client_rect = [](void* ctx, int* rect) {
    // The fit rectangle is worked out at each call, so a resize between two ticks is taken into
    // account.
    const RECT f = compute_fit_rect(window_of(ctx));
    const int fit[4] = {f.left, f.top, f.right, f.bottom};
    const calc_t* calc = main_window_state.calc;
    return paper_strip_client_rect(calc, fit, frame_width(calc), frame_height(calc), rect);
  };
  tick_ops.window_active = [](void* ctx) {
    // A modal dialog disables its owner, so the window does not count as active while one is open
    // over it.
    return IsWindowEnabled(window_of(ctx)) && GetForegroundWindow() == window_of(ctx);
  };
  // The note is posted, not shown here, so that the tick can return before the message box starts
  // its own message loop.
  tick_ops.post_paste_note = [](void* ctx) { PostMessageW(window_of(ctx), WM_APP_PASTE_NOTE, 0, 0); };
  tick_ops.refresh_title = [](void* ctx) { set_window_title(window_of(ctx)); };
  tick_ops.paste_cancel = [](void* ctx, bool notify) { paste_cancel_win32(window_of(ctx), notify); };
  tick_ops.live_views_open = [](void*) { return live_views_open(); };
  tick_ops.live_views_refresh = [](void*) { live_views_refresh(); };
  tick_ops.notify_changed = [](void*) { debugger_notify_changed(); };
  tick_ops.debugger_clear_follow = [](void*) { debugger_clear_follow(); };
  tick_ops.open_debugger = [](void* ctx) { debugger_open(window_of(ctx)); };
  tick_ops.open_program_debugger = [](void* ctx) { progdbg_open(window_of(ctx)); };
  tick_ops.debugger_status = [](void*, const char* text) { debugger_set_status(text); };
}

// The card in the face starts as text when the card pictures setting is off.
void card_face_host_install() {
  card_face_host_t host = {};
  // The setting is read when the card face asks, so a change applies without installing the host
  // again.
  host.text_by_default = [](void*) { return (settings_active.flags & SETTINGS_CARD_PREVIEWS_TEXT) != 0; };
  host.program_folder = [](void*) -> const char* { return shell.program_folder; };
  card_face_set_host(&host);
}

// Lets go of whatever the mouse holds down: through the pointer code when there is a simulator,
// otherwise by releasing the keys directly. It can run twice for one click, because ReleaseCapture
// in left_button_up also brings WM_CAPTURECHANGED.
void release_all_pointer_state(calc_t* calc) {
  if (calc && calc->sim)
    face_pointer_event(calc, 0, 0, 0, false);
  else if (calc)
    calc_release_all_keys(calc);
}

void command(HWND window, int id) {
  main_window_state_t* st = &main_window_state;
  calc_t* calc = st->calc;
  // Every command but Paste itself ends a running paste, silently.
  if (id != CMD_PASTE_ENTRY) tick_ops.paste_cancel(tick_ops.ctx, false);
  switch (id) {
    case CMD_EXIT:
      // Goes through WM_CLOSE instead of destroying the window, so that recovery_window_closing
      // can still refuse.
      SendMessageW(window, WM_CLOSE, 0, 0);
      break;
    case CMD_PAUSE:
      st->pause_note_until = 0;
      if (calc && calc->sim) {
        if (sim_running(calc->sim)) {
          st->paused = true;
          // Keys are released before the simulator stops, so none stays held through the pause.
          calc_release_all_keys(calc);
          sim_stop(calc->sim);
        } else {
          st->paused = false;
          sim_defer_break_continue(calc->sim);
        }
      }
      // The check mark is set from the state in every case, also when there was no simulator to
      // pause and nothing changed.
      pause_check(st->paused);
      InvalidateRect(window, nullptr, FALSE);
      break;
    default:
      // shell_command gets only those commands that program_command did not take.
      if (!program_command(window, id)) shell_command(window, id);
      break;
  }
}

// Tries the uses of a click in a fixed order, and the first that fits wins: the printer paper, the
// card, moving a window without title bar by its display, and last a press on the face.
void left_button_down(HWND window, int x, int y) {
  main_window_state_t* st = &main_window_state;
  tick_ops.paste_cancel(tick_ops.ctx, false);
  calc_t* calc = st->calc;
  int32_t px, py;
  // px and py have values only when this is true, so each use below is guarded by on_picture.
  bool on_picture = client_to_face_point(window, x, y, &px, &py);
  if (calc && on_picture && calc_paper_hit(calc, px, py)) {
    // Only notes the click; left_button_up decides about the tear-off. The capture makes sure that
    // the button-up arrives even when the mouse has left the window.
    st->tear_off_click = true;
    SetCapture(window);
    return;
  }
  st->tear_off_click = false;
  if (calc && on_picture && card_face_click(calc, px, py)) {
    ReleaseCapture();
    InvalidateRect(window, nullptr, FALSE);
    return;
  }
  if (!(settings_active.flags & SETTINGS_SHOW_TITLE_BAR)) {
    if (!calc) return;
    const kml_skin_t* skin = calc->skin;
    // The display works as a title bar only while no key is down and the point is not in one of
    // the skin's controls.
    if (calc->key_down == CALC_NO_KEY && on_picture && skin &&
        rect_contains(px, py, skin->display_offset.x, skin->display_offset.y, skin->display_size.w,
                      skin->display_size.h) &&
        !skin_point_in_control(skin, px, py)) {
      // The capture must be free before the system is told of a caption press, since its move loop
      // takes the mouse for itself.
      ReleaseCapture();
      SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      return;
    }
  }
  if (!calc) return;
  // mouse_move follows a drag only while this window has the capture, so it is taken even when the
  // press misses the picture.
  SetCapture(window);
  if (on_picture) {
    bool key = skin_button_at(calc, px, py) != nullptr;
    // The banner code also hears of presses that hit no key, with `key` false, and says whether
    // the window needs painting.
    if (banner_on_key_press(st, key, host_milliseconds())) InvalidateRect(window, nullptr, FALSE);
    face_mouse_event(calc, px, py, true);
  }
}

void mouse_move(HWND window, WPARAM keys, int x, int y) {
  calc_t* calc = main_window_state.calc;
  if (calc && (keys & MK_LBUTTON) && GetCapture() == window) {
    int32_t px = -1, py = -1;
    // Off the picture the point becomes (-1, -1), so that the face code sees the pointer outside
    // instead of at its last place.
    if (!client_to_face_point(window, x, y, &px, &py)) px = py = -1;
    int before = face_latched_key_count(calc);
    face_pointer_move(calc, 0, px, py);
    // Only a change in the number of latched keys asks for a repaint here.
    if (face_latched_key_count(calc) != before) InvalidateRect(window, nullptr, FALSE);
  }
  if (settings_active.flags & SETTINGS_ACTIVATION_FOLLOWS_MOUSE) {
    TRACKMOUSEEVENT t = {sizeof t, TME_HOVER, window, HOVER_MS};
    // A hover request ends once it has fired, so each move asks for a new one.
    TrackMouseEvent(&t);
  }
}

void left_button_up(HWND window, int x, int y) {
  main_window_state_t* st = &main_window_state;
  if (st->tear_off_click) {
    // The flag is cleared here because ReleaseCapture sends WM_CAPTURECHANGED before it returns.
    st->tear_off_click = false;
    ReleaseCapture();
    int32_t px, py;
    // The button must come up on the paper as well as go down on it; sliding off before letting go
    // drops the tear-off.
    if (st->calc && client_to_face_point(window, x, y, &px, &py) && calc_paper_hit(st->calc, px, py))
      paper_confirm_tear_off(window);
    return;
  }
  release_all_pointer_state(st->calc);
  ReleaseCapture();
}

// With the title bar hidden, WM_NCCALCSIZE turns the borders into client area, so the default
// answer there is HTCLIENT and the window could not be resized. Those hits are tested again
// against the border width. Both the point and the window rectangle are in screen coordinates,
// which can be negative on a second monitor.
LRESULT hidden_title_nc_hit_test(HWND window, WPARAM wparam, LPARAM lparam) {
  LRESULT hit = DefWindowProcW(window, WM_NCHITTEST, wparam, lparam);
  if (hit != HTCLIENT) return hit;
  RECT w;
  GetWindowRect(window, &w);
  rect_t r = {w.left, w.top, w.right, w.bottom};
  return border_hit_test(r, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), BORDER_PIXELS);
}

// A maximized window is left out, so it keeps the default frame and hit testing.
bool title_hidden_and_normal(HWND window) {
  return !(settings_active.flags & SETTINGS_SHOW_TITLE_BAR) && !IsZoomed(window);
}

}  // namespace

// Painting, mouse mapping and the paper strip all take the picture's place from here, so that what
// is clicked is what was drawn.
RECT compute_fit_rect(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const calc_t* calc = main_window_state.calc;
  rect_t r = fit_rect_for(client.right, client.bottom, frame_width(calc), frame_height(calc));
  return {r.left, r.top, r.right, r.bottom};
}

// Returns false without touching px and py when no calculator is open.
bool client_to_face_point(HWND window, int x, int y, int32_t* px, int32_t* py) {
  if (!main_window_state.calc) return false;
  RECT f = compute_fit_rect(window);
  rect_t r = {f.left, f.top, f.right, f.bottom};
  return fit_point_to_picture(r, frame_width(main_window_state.calc), frame_height(main_window_state.calc), x, y, px,
                              py);
}

// The display-copy shortcut of a key-down (WM_KEYDOWN or WM_SYSKEYDOWN).
bool copy_shortcut_message(HWND window, WPARAM wparam, LPARAM lparam) {
  // Bit 30 of lparam tells that the key was already down, so it marks auto-repeat. A negative
  // GetKeyState means held. The two Alt keys are passed separately, since AltGr on many layouts
  // arrives as Ctrl with the right Alt.
  copy_shortcut_keys_t keys = {(uint32_t)wparam, (lparam >> 30 & 1) != 0, GetKeyState(VK_CONTROL) < 0,
                               GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_LMENU) < 0, GetKeyState(VK_RMENU) < 0,
                               GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0};
  return copy_display_shortcut(window, &keys);
}

// The key messages of the main window, as the translator reads them.
bool pc_key_message(HWND window, pc_key_message_kind_t kind, WPARAM wparam, LPARAM lparam) {
  // For Caps Lock the low bit counts, which is the toggled state, not whether the key is held.
  pc_key_message_t m = {kind, (uint32_t)wparam, (uint32_t)lparam, GetKeyState(VK_CONTROL) < 0,
                        GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_MENU) < 0, (GetKeyState(VK_CAPITAL) & 1) != 0};
  pc_key_context_t context = {};
  // The copy itself happens here, on key-down only; the translator just learns that the key has
  // been used.
  context.copy_shortcut = kind == PC_MSG_KEYDOWN && copy_shortcut_message(window, wparam, lparam);
  context.paste_running = tick_ops.paste_running(tick_ops.ctx);
  pc_keyboard_ops_t ops = {};
  ops.ctx = window;
  // Sent, not posted, so the command has finished before the translator goes on. It passes through
  // command(), which ends a running paste for all but CMD_PASTE_ENTRY.
  ops.send_command = [](void* ctx, int id) { SendMessageW(window_of(ctx), WM_COMMAND, (WPARAM)id, 0); };
  ops.cancel_paste = [](void*, bool notify) { tick_ops.paste_cancel(tick_ops.ctx, notify); };
  ops.cancel_drag = [](void*) {};
  ops.repaint = [](void* ctx) { InvalidateRect(window_of(ctx), nullptr, FALSE); };
  ops.now_ms = [](void*) { return host_milliseconds(); };
  return pc_keyboard_handle(&main_window_state, &m, context, &ops);
}

// A case that returns has dealt with the message; one that breaks lets DefWindowProcW act on it as
// well.
LRESULT CALLBACK main_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  main_window_state_t* st = &main_window_state;
  switch (message) {
    case WM_CREATE:
      tick_ops_init(window);
      recovery_shell_install(window);
      keymap_mode_from_settings();
      card_face_host_install();
      // Set before the timer starts, so that the first tick measures from now.
      st->last_tick = host_milliseconds();
      SetTimer(window, TICK_TIMER_ID, TICK_TIMER_MS, nullptr);
      return 0;
    case WM_TIMER:
      // A message loop running inside a tick can deliver another WM_TIMER; the menu bar is left
      // alone then.
      if (!st->in_tick) menu_bar_refresh(window);
      main_tick(st, &tick_ops);
      return 0;
    case WM_KEYDOWN:
      if (pc_key_message(window, PC_MSG_KEYDOWN, wparam, lparam)) return 0;
      break;
    case WM_KEYUP:
      if (pc_key_message(window, PC_MSG_KEYUP, wparam, lparam)) return 0;
      break;
    case WM_SYSKEYDOWN:
      // Everything else with Alt goes on to the default procedure, which keeps menu keys and
      // Alt+F4 working.
      if (copy_shortcut_message(window, wparam, lparam)) return 0;
      break;
    case WM_CHAR:
      if (pc_key_message(window, PC_MSG_CHAR, wparam, lparam)) return 0;
      break;
    case WM_KILLFOCUS:
      tick_ops.paste_cancel(tick_ops.ctx, true);
      // After the focus is lost the key-up messages go to another window, so turbo and calculator
      // keys would stay held if they were not released here.
      st->turbo_f12 = st->turbo_ctrl = st->ctrl_tab_held = false;
      shell_set_turbo_held(false);
      calc_apply_speed();
      if (st->calc) calc_release_all_keys(st->calc);
      break;
    case WM_CLOSE:
      if (!recovery_window_closing(window)) return 0;
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      // The zoom is saved first, while the calculator still exists.
      zoom_save(window);
      KillTimer(window, TICK_TIMER_ID);
      beeper_close();
      main_paint_caches_free();
      card_library_destroy();
      if (st->calc) {
        // The program memory window closes before its calculator is freed, and both references are
        // cleared afterwards so that later code finds no calculator.
        program_memory_window_close();
        calc_free(st->calc);
        st->calc = nullptr;
        shell_set_current_calc(nullptr);
      }
      PostQuitMessage(0);
      return 0;
    case WM_COPYDATA:
      return copydata_handle(window, (const COPYDATASTRUCT*)lparam);
    case WM_INITMENUPOPUP:
      menu_popup_refresh(window, (HMENU)wparam);
      return 0;
    case WM_CONTEXTMENU:
      context_menu_show(window, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_EXITSIZEMOVE:
      zoom_save(window);
      return 0;
    case WM_DROPFILES:
      DragFinish((HDROP)wparam);
      return 0;
    case WM_MOUSEHOVER:
      if ((settings_active.flags & SETTINGS_ACTIVATION_FOLLOWS_MOUSE) && IsWindowEnabled(window)) {
        POINT p;
        GetCursorPos(&p);
        // The pointer may have moved on or be over another window by now, so the window under it
        // is looked up again; GA_ROOT leads from a child to its top-level window.
        if (GetAncestor(WindowFromPoint(p), GA_ROOT) == window) SetForegroundWindow(window);
      }
      return 0;
    case WM_APP_RESTART_CLOCK:
      if (wparam && st->calc && picture_width() > 0 && picture_height() > 0) {
        RECT c;
        GetClientRect(window, &c);
        // wparam is a height taken off the client area, and the smaller ratio wins so that the
        // whole picture fits. A client of 600 by 820 with wparam 20 and a picture of 200 by 400
        // gives 3 and 2, so the zoom is 2. With wparam 0 only the clock restarts.
        double zx = (double)c.right / picture_width(), zy = (double)(c.bottom - (LONG)wparam) / picture_height();
        face_zoom_apply(window, zx < zy ? zx : zy);
      }
      st->last_tick = host_milliseconds();
      return 0;
    case WM_APP_PASTE_NOTE:
      if (st->paste_note[0]) {
        char note[PASTE_NOTE_MAX];
        // The note is copied and cleared before the box opens, because ticks go on while it is
        // shown and may store or announce another note.
        memcpy(note, st->paste_note, sizeof note);
        st->paste_note[0] = 0;
        message_box_utf8(window, note, "Paste as entry into X", MB_OK | MB_ICONINFORMATION);
      }
      return 0;
    case WM_COMMAND:
      command(window, LOWORD(wparam));
      return 0;
    case WM_LBUTTONDOWN:
      left_button_down(window, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_MOUSEMOVE:
      mouse_move(window, wparam, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_LBUTTONUP:
      left_button_up(window, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_RBUTTONDOWN: {
      int32_t px, py;
      if (st->calc && client_to_face_point(window, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), &px, &py) &&
          face_key_latch_toggle(st->calc, px, py))
        InvalidateRect(window, nullptr, FALSE);
      break;
    }
    // Comes after our own ReleaseCapture and also when another window takes the mouse, so no key
    // stays down after a drag is cut short.
    case WM_CAPTURECHANGED:
      st->tear_off_click = false;
      release_all_pointer_state(st->calc);
      return 0;
    case WM_PAINT:
      main_paint(window);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased; main_paint fills the whole client area itself, and
      // erasing first would flicker.
      return 1;
    case WM_SIZING:
      if (sizing_message(window, (int)wparam, (RECT*)lparam)) return TRUE;
      break;
    case WM_SIZE:
      // A minimized window has no client area to lay the face out in.
      if (wparam != SIZE_MINIMIZED) {
        window_layout_face(window);
        window_shape_apply(window);
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_SETTINGCHANGE:
      theme_settings_changed(window, wparam, lparam);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT && (HWND)wparam == window) {
        POINT p;
        // The message carries no position, so it is fetched and converted to client coordinates.
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        int32_t px, py;
        calc_t* calc = st->calc;
        bool active = calc && calc->skin && client_to_face_point(window, p.x, p.y, &px, &py) &&
                      (skin_point_is_active(calc, px, py) || calc_paper_hit(calc, px, py));
        SetCursor(LoadCursorW(nullptr, (LPCWSTR)(active ? IDC_HAND : IDC_ARROW)));
        return TRUE;
      }
      break;
    case WM_NCCALCSIZE:
      if (wparam && title_hidden_and_normal(window)) {
        NCCALCSIZE_PARAMS* p = (NCCALCSIZE_PARAMS*)lparam;
        RECT window_rect = p->rgrc[0];
        // The default procedure shrinks the rectangle by borders, caption and menu bar, then the
        // window's own edges are put back: sides shrunk from 100..500 to 108..492 return to
        // 100..500. The top is put back only without a menu, since the menu bar needs its room.
        LRESULT r = DefWindowProcW(window, message, wparam, lparam);
        p->rgrc[0].left = window_rect.left;
        p->rgrc[0].right = window_rect.right;
        p->rgrc[0].bottom = window_rect.bottom;
        if (!GetMenu(window)) p->rgrc[0].top = window_rect.top;
        return r;
      }
      break;
    case WM_NCHITTEST:
      if (title_hidden_and_normal(window)) return hidden_title_nc_hit_test(window, wparam, lparam);
      break;
    case WM_DPICHANGED: {
      const RECT* r = (const RECT*)lparam;
      // Windows suggests the rectangle for the new scale; the WM_SIZE that follows a change of
      // size lays out the face again.
      SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      MINMAXINFO* m = (MINMAXINFO*)lparam;
      // The default limit is about the size of the desktop, which would stop a large zoom.
      m->ptMaxTrackSize.x = 8192;
      m->ptMaxTrackSize.y = 8192;
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
