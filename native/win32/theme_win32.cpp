/*
 * Turns the thread's windows dark or light and cuts a window without a title bar to the outline of
 * its picture. A settings change leads from theme_settings_changed through theme_set_dark to
 * theme_window for each top-level window, and from there to theme_child for its children. The
 * shared state is shell.dark_mode: the subclass procedures read it at each message, so it must be
 * set before windows are themed again. A CBT hook catches windows that are activated later. The
 * system functions held in shell.theming may be absent, so each pointer is tested before its call.
 */
#include "native/win32/theme_win32.h"

#include <commctrl.h>

#include <vector>

#include "instance/calc.h"
#include "instance/skin_theme.h"
#include "native/settings.h"
#include "native/theme.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"
#include "native/win32/zoom_win32.h"
#include "skins/kml_skin.h"

namespace {

// DEEP and DARK are the text backgrounds that go with shell.dark_brush_deep and shell.dark_brush.
// Each must match its brush, or text would stand in a box of another shade.
constexpr COLORREF LIGHT_TEXT = RGB(0xEB, 0xEB, 0xEB), DISABLED_TEXT = RGB(0xA0, 0xA0, 0xA0),
                   DEEP = RGB(0x1C, 0x1C, 0x1C), DARK = RGB(0x24, 0x24, 0x24), FRAME = RGB(0x6E, 0x6E, 0x6E);

HHOOK cbt_hook;
// The property that marks a window carrying subclass_proc.
const wchar_t themed_property[] = L"VantrelThemed";

// A false return means the setting could not be read; *on is then left untouched.
bool registry_high_contrast(void*, bool* on) {
  HIGHCONTRASTW hc = {};
  hc.cbSize = sizeof hc;
  if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0)) return false;
  *on = (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
  return true;
}

// Reads under HKEY_CURRENT_USER only. On entry *size is the room in data, on success the bytes
// stored. A missing value or too small a buffer returns false with *type and *size unchanged.
bool registry_value(void*, const char* key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) {
  wchar_t wkey[256], wname[64];
  if (!win32_utf8_to_wide(key, wkey, 256) || !win32_utf8_to_wide(name, wname, 64)) return false;
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, wkey, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return false;
  DWORD t = 0, n = *size;
  LONG r = RegQueryValueExW(k, wname, nullptr, &t, data, &n);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS) return false;
  *type = t, *size = n;
  return true;
}

// Works in both directions: in light mode the null theme name gives the control its default theme
// back.
void allow_dark(HWND window) {
  typedef BOOL(WINAPI * allow_fn)(HWND, BOOL);
  if (shell.theming.allow_dark_mode_for_window)
    ((allow_fn)(void*)shell.theming.allow_dark_mode_for_window)(window, shell.dark_mode);
  typedef HRESULT(WINAPI * theme_fn)(HWND, LPCWSTR, LPCWSTR);
  if (shell.theming.set_window_theme)
    ((theme_fn)(void*)shell.theming.set_window_theme)(window, shell.dark_mode ? L"DarkMode_Explorer" : nullptr, nullptr);
}

// On failure the name is empty, so callers can compare it without a check of their own.
void class_of(HWND window, char* out, int cap) {
  wchar_t wide[64];
  if (!GetClassNameW(window, wide, 64) || !wide_to_utf8(wide, out, (size_t)cap)) out[0] = 0;
}

// Draws the whole group box in dark mode; in light mode every message goes on to the control's own
// procedure. WM_PRINTCLIENT brings its device context in wp, so only WM_PAINT is bracketed by
// BeginPaint and EndPaint.
LRESULT CALLBACK group_box_proc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  if (m == WM_NCDESTROY) RemoveWindowSubclass(w, group_box_proc, id);
  if (!shell.dark_mode || (m != WM_PAINT && m != WM_PRINTCLIENT)) return DefSubclassProc(w, m, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = m == WM_PAINT ? BeginPaint(w, &ps) : (HDC)wp;
  HFONT font = (HFONT)SendMessageW(w, WM_GETFONT, 0, 0);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  RECT r;
  GetClientRect(w, &r);
  // The top line runs through the middle of the caption: with a text height of 16 the frame starts
  // at 8.
  RECT frame = {r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
  HBRUSH pen = CreateSolidBrush(FRAME);
  FrameRect(dc, &frame, pen);
  DeleteObject(pen);
  wchar_t text[128];
  int n = GetWindowTextW(w, text, 128);
  if (n > 0) {
    SIZE size;
    GetTextExtentPoint32W(dc, text, n, &size);
    // Filling this strip wipes the frame line behind the caption. With an average character width
    // of 6 and a text 40 wide it spans 4 to 48.
    RECT cap = {tm.tmAveCharWidth - 2, 0, tm.tmAveCharWidth + size.cx + 2, size.cy};
    FillRect(dc, &cap, shell.dark_brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, LIGHT_TEXT);
    DrawTextW(dc, text, n, &cap, DT_CENTER | DT_SINGLELINE);
  }
  SelectObject(dc, old);
  if (m == WM_PAINT) EndPaint(w, &ps);
  return 0;
}

// Handles the messages a parent gets for its controls' colours. The erase value is the subclass's
// reference data: nonzero means this window's background is filled here, zero leaves it to the
// control.
LRESULT CALLBACK subclass_proc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR erase) {
  if (m == WM_NCDESTROY) {
    RemoveWindowSubclass(w, subclass_proc, id);
    RemovePropW(w, themed_property);
    return DefSubclassProc(w, m, wp, lp);
  }
  if (!shell.dark_mode) return DefSubclassProc(w, m, wp, lp);
  switch (m) {
    case WM_ERASEBKGND:
      if (erase) {
        RECT r;
        GetClientRect(w, &r);
        FillRect((HDC)wp, &r, shell.dark_brush);
        return 1;
      }
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      HDC dc = (HDC)wp;
      HWND control = (HWND)lp;
      SetTextColor(dc, IsWindowEnabled(control) ? LIGHT_TEXT : DISABLED_TEXT);
      char cls[64];
      class_of(control, cls, sizeof cls);
      // A read-only or disabled edit field asks through WM_CTLCOLORSTATIC, so the class name is
      // checked too; otherwise it would lose the deeper field colour.
      bool deep = m == WM_CTLCOLOREDIT || m == WM_CTLCOLORLISTBOX || lstrcmpiA(cls, "Edit") == 0;
      SetBkColor(dc, deep ? DEEP : DARK);
      // The returned brush fills the rest of the control. It stays the shell's and must outlive
      // the paint.
      return (LRESULT)(deep ? shell.dark_brush_deep : shell.dark_brush);
    }
    case WM_CTLCOLORDLG:
      return (LRESULT)shell.dark_brush;
    // Children created after the window was themed are announced here, so they get the theme as
    // well.
    case WM_PARENTNOTIFY:
      if (LOWORD(wp) == WM_CREATE) theme_child((HWND)lp);
      break;
  }
  return DefSubclassProc(w, m, wp, lp);
}

// Keeps the property in step with the subclass, since cbt_proc goes by the property. Repeating the
// call is harmless: the same procedure and id only update the erase value and do not stack.
void theme_subclass(HWND w, bool erase) {
  if (shell.dark_mode && SetWindowSubclass(w, subclass_proc, 1, erase ? 1 : 0)) {
    SetPropW(w, themed_property, (HANDLE)1);
  } else {
    RemoveWindowSubclass(w, subclass_proc, 1);
    RemovePropW(w, themed_property);
  }
}

BOOL CALLBACK theme_each_child(HWND child, LPARAM) {
  theme_child(child);
  return TRUE;
}

struct child_classes_t {
  char names[64][32];
  int count;
};

// Returning FALSE at 64 entries ends the enumeration, which keeps the write inside the array.
BOOL CALLBACK collect_class(HWND child, LPARAM lp) {
  auto* c = (child_classes_t*)lp;
  if (c->count >= 64) return FALSE;
  class_of(child, c->names[c->count], 32);
  c->count++;
  return TRUE;
}

// A zero answer to WM_GETFONT means the control still uses the system font; a font already chosen
// is kept.
BOOL CALLBACK font_each_child(HWND child, LPARAM) {
  if (!SendMessageW(child, WM_GETFONT, 0, 0) && shell.ui_font) SendMessageW(child, WM_SETFONT, (WPARAM)shell.ui_font, TRUE);
  return TRUE;
}

// Activation is the moment a new window, a message box included, has its children in place. Fonts
// are filled in for both modes, colours only in dark mode.
LRESULT CALLBACK cbt_proc(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_ACTIVATE) {
    HWND w = (HWND)wp;
    if (shell.dark_mode && !GetPropW(w, themed_property)) theme_window(w);
    EnumChildWindows(w, font_each_child, 0);
  }
  return CallNextHookEx(cbt_hook, code, wp, lp);
}

BOOL CALLBACK retheme_thread_window(HWND w, LPARAM) {
  theme_window(w);
  return TRUE;
}

}  // namespace

// Passes the two readers above to the overload that takes a store and makes the decision.
bool theme_is_dark_preferred() {
  theme_store_ops_t store = {registry_high_contrast, registry_value, nullptr};
  return theme_is_dark_preferred(&store);
}

// Dark mode needs both brushes; without them the request ends up light. The menu themes are
// flushed after the app mode is set, so that menus pick up the new one. Open windows are not
// repainted here: the caller has to run theme_window on them.
void theme_set_dark(bool dark) {
  shell.dark_mode = dark && shell.dark_brush && shell.dark_brush_deep;
  typedef BOOL(WINAPI * allow_app_fn)(BOOL);
  typedef int(WINAPI * preferred_fn)(int);
  if (shell.theming.set_preferred_app_mode)
    ((preferred_fn)(void*)shell.theming.set_preferred_app_mode)(shell.dark_mode ? 1 : 0);
  else if (shell.theming.allow_dark_mode_for_app)
    ((allow_app_fn)(void*)shell.theming.allow_dark_mode_for_app)(shell.dark_mode);
  typedef void(WINAPI * flush_fn)();
  if (shell.theming.flush_menu_themes) ((flush_fn)(void*)shell.theming.flush_menu_themes)();
  if (main_window_state.calc) set_background_for_theme(main_window_state.calc, shell.dark_mode);
}

void theme_child(HWND control) {
  char cls[64];
  class_of(control, cls, sizeof cls);
  if (!theme_child_handled(cls)) return;
  allow_dark(control);
  bool list_view = lstrcmpiA(cls, "SysListView32") == 0;
  // The low four bits of a button's style hold its type, so the mask is needed before comparing:
  // 0x50000007 gives 7, BS_GROUPBOX.
  if (lstrcmpiA(cls, "Button") == 0 && (GetWindowLongPtrW(control, GWL_STYLE) & 0xF) == BS_GROUPBOX) {
    if (shell.dark_mode)
      SetWindowSubclass(control, group_box_proc, 1, 0);
    else
      RemoveWindowSubclass(control, group_box_proc, 1);
  }
  // A list view stores its colours, so going back to light must write the system colours over the
  // dark ones.
  if (list_view) {
    COLORREF back = shell.dark_mode ? DEEP : GetSysColor(COLOR_WINDOW);
    ListView_SetBkColor(control, back);
    ListView_SetTextBkColor(control, back);
    ListView_SetTextColor(control, shell.dark_mode ? LIGHT_TEXT : GetSysColor(COLOR_WINDOWTEXT));
  }
  // These two are parents themselves, and their inner controls ask them for colours. They draw
  // their own background, hence false.
  if (list_view || lstrcmpiA(cls, "ComboBox") == 0) theme_subclass(control, false);
}

void theme_window(HWND window) {
  char cls[64];
  class_of(window, cls, sizeof cls);
  if (!theme_window_handled(cls)) return;
  int attribute = theme_title_bar_attribute(shell.theming.build);
  typedef HRESULT(WINAPI * dwm_fn)(HWND, DWORD, LPCVOID, DWORD);
  if (shell.theming.dwm_set_window_attribute && attribute) {
    BOOL dark = shell.dark_mode;
    ((dwm_fn)(void*)shell.theming.dwm_set_window_attribute)(window, (DWORD)attribute, &dark, sizeof dark);
  }
  // A dialog that is not a message box gets the title bar attribute and a redraw, but no subclass
  // and no themed children.
  bool dialog = strcmp(cls, "#32770") == 0;
  if (dialog) {
    child_classes_t children = {};
    EnumChildWindows(window, collect_class, (LPARAM)&children);
    // The pointers lead into children, which must stay alive through the call below.
    const char* names[64];
    for (int i = 0; i < children.count; i++) names[i] = children.names[i];
    if (!theme_dialog_is_message_box(names, children.count)) {
      RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
      return;
    }
  }
  allow_dark(window);
  // A window that paints itself gets no subclass and so no property; in dark mode cbt_proc
  // therefore themes it again at each activation.
  if (!theme_window_paints_itself(cls)) theme_subclass(window, true);
  EnumChildWindows(window, theme_each_child, 0);
  RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void theme_hook_install() { cbt_hook = SetWindowsHookExW(WH_CBT, cbt_proc, nullptr, GetCurrentThreadId()); }

void theme_hook_remove() {
  if (cbt_hook) UnhookWindowsHookEx(cbt_hook);
  cbt_hook = nullptr;
}

// Goes on for a high-contrast change whatever the section, for a null section, and for
// "ImmersiveColorSet". "Environment" with another setting stops at the first test.
void theme_settings_changed(HWND, WPARAM setting, LPARAM section) {
  const wchar_t* name = (const wchar_t*)section;
  if (setting != SPI_SETHIGHCONTRAST && name && lstrcmpW(name, L"ImmersiveColorSet") != 0) return;
  // The brushes are tested as in theme_set_dark, so a missing brush compares as light and does not
  // trigger a new round of theming at every change.
  bool dark = shell.dark_brush && shell.dark_brush_deep && theme_is_dark_preferred();
  if (dark == shell.dark_mode) return;
  theme_set_dark(dark);
  EnumThreadWindows(GetCurrentThreadId(), retheme_thread_window, 0);
}

// Sets the window region from the picture when the title bar is off. Whenever shaping is
// impossible or fails, the region is removed and the window is a plain rectangle again.
void window_shape_apply(HWND window) {
  bool title = (settings_active.flags & SETTINGS_SHOW_TITLE_BAR) != 0;
  typedef HRESULT(WINAPI * dwm_fn)(HWND, DWORD, LPCVOID, DWORD);
  if (shell.theming.dwm_set_window_attribute) {
    DWORD corner = title ? 0 : 1, border = title ? 0xFFFFFFFFu : 0xFFFFFFFEu;
    ((dwm_fn)(void*)shell.theming.dwm_set_window_attribute)(window, 33, &corner, sizeof corner);
    ((dwm_fn)(void*)shell.theming.dwm_set_window_attribute)(window, 34, &border, sizeof border);
  }
  size_grip_place(window, nullptr, 0, 0);
  calc_t* calc = main_window_state.calc;
  const kml_picture_t* picture = calc && calc->skin ? &calc->render.images.base : nullptr;
  const face_layout_t* layout = calc ? calc->render.layout : nullptr;
  // A maximized or minimized window stays unshaped, as does one with no calculator, layout or
  // picture pixels.
  bool shaped = !title && !IsZoomed(window) && !IsIconic(window) && layout && picture && picture->pixels &&
                picture->width > 0 && picture->height > 0;
  std::vector<region_rect_t> rects;
  RECT client = {}, outer = {};
  POINT origin = {0, 0};
  if (shaped) {
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    ClientToScreen(window, &origin);
    // Region coordinates count from the window's outer corner, not the client area. A client
    // origin at 108,131 in a window at 100,100 gives the offsets 8 and 31.
    shaped = window_region_rects(picture->pixels, picture->width, picture->height, layout->background,
                                 origin.x - outer.left, origin.y - outer.top, client.right, client.bottom, &rects);
  }
  if (!shaped) {
    SetWindowRgn(window, nullptr, TRUE);
    return;
  }
  // One block holds the header and then the rectangles, as ExtCreateRegion expects: three
  // rectangles take 32 + 3 * 16 = 80 bytes.
  std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* rd = (RGNDATA*)data.data();
  rd->rdh.dwSize = sizeof(RGNDATAHEADER);
  rd->rdh.iType = RDH_RECTANGLES;
  rd->rdh.nCount = (DWORD)rects.size();
  rd->rdh.rcBound = {0, 0, origin.x - outer.left + client.right, origin.y - outer.top + client.bottom};
  RECT* out = (RECT*)rd->Buffer;
  for (size_t i = 0; i < rects.size(); i++) out[i] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
  HRGN region = ExtCreateRegion(nullptr, (DWORD)data.size(), rd);
  // Must come before SetWindowRgn, which hands the region to the system; after that the handle may
  // no longer be used here.
  if (region) size_grip_place(window, region, origin.x - outer.left, origin.y - outer.top);
  if (!region || !SetWindowRgn(window, region, TRUE)) {
    // The region is still ours when SetWindowRgn fails, so it is deleted here and only here.
    if (region) DeleteObject(region);
    SetWindowRgn(window, nullptr, TRUE);
    size_grip_place(window, nullptr, 0, 0);
  }
}
