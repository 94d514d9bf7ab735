/*
 * Sizes the main window for a zoom and answers questions about the zoom it has. zoom_fit_info
 * measures the window, its monitor and the picture, and zoom_math computes from those numbers.
 * face_zoom_apply resizes the window and remembers the result in cache, which current_zoom prefers
 * to recomputing. Steps and saved values are ratios to the default zoom, so they are multiplied by
 * it before being applied and divided by it when read back.
 */
#include "native/win32/zoom_win32.h"

#include <cstdio>
#include <cstring>

#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "instance/face_skin/skin_state.h"
#include "skins/kml_skin.h"
#include "native/settings.h"
#include "native/win32/face_sizing_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/skin_commands_win32.h"
#include "native/win32/win32_util.h"

namespace {

// The zoom last applied, with the client and picture sizes it belongs to. Whole pixels lose the
// exact value: a 333 pixel picture at 1.5 becomes 500 wide, which would read back as 1.5015.
zoom_cache_t cache;
// Set while face_zoom_apply resizes the window. SetWindowPos sends size messages before it
// returns, and zoom_save ignores calls made meanwhile.
bool sizing_itself;
rect_t size_grip;

// Adapts PtInRegion to the callback of size_grip_rect, which keeps Win32 types out of zoom_math.
bool region_contains(void* region, int32_t x, int32_t y) { return PtInRegion((HRGN)region, x, y) != 0; }

const char* const ZOOM_KEY = "ModelZoom";

// The faceplate pac of the window's skin, "" for a skin outside pacs.
const char* current_pac() {
  skin_menu_current_t current = skin_current();
  return skin_catalog_current_pac(&current);
}

// Builds "model/pac", or "model/" for a skin outside pacs, so each pac keeps its own zoom for a
// model. False without a model or when the name would be cut; 95 characters is the most the
// callers' 96 byte buffers hold.
bool zoom_value_name(char* out, size_t cap) {
  const char* model = calc_skin_model(main_window_state.calc);
  if (!model || !model[0]) return false;
  int n = snprintf(out, cap, "%s/%s", model, current_pac());
  return n > 0 && n <= 95 && (size_t)n < cap;
}

UINT window_dpi(HWND window) {
  typedef UINT(WINAPI * dpi_for_window_fn)(HWND);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  // Looked up at run time because older Windows lacks it, and a direct import would keep the
  // program from starting there. The fallbacks are the device context's DPI, then 96.
  dpi_for_window_fn dpi_for_window =
      user32 ? (dpi_for_window_fn)(void*)GetProcAddress(user32, "GetDpiForWindow") : nullptr;
  UINT dpi = dpi_for_window ? dpi_for_window(window) : 0;
  if (!dpi) {
    HDC dc = GetDC(window);
    dpi = dc ? (UINT)GetDeviceCaps(dc, LOGPIXELSX) : 0;
    if (dc) ReleaseDC(window, dc);
  }
  return dpi ? dpi : 96;
}

}  // namespace

double window_zoom_default(HWND window) {
  const char* model = calc_skin_model(main_window_state.calc);
  const calc_t* calc = main_window_state.calc;
  // A bitmap skin from a pac, one without a face, has a default zoom of 1 at any DPI.
  bool pac_bitmap = calc && calc->skin && !calc->skin->face && current_pac()[0];
  return zoom_default(pac_bitmap, window_dpi(window), picture_width(), picture_height(), model && !strcmp(model, "01"));
}

void zoom_fit_info(HWND window, zoom_fit_info_t* info) {
  // The monitor fields stay 0 if GetMonitorInfoW fails.
  memset(info, 0, sizeof *info);
  info->open = main_window_state.calc != nullptr && picture_width() > 0 && picture_height() > 0;
  info->default_zoom = window_zoom_default(window);
  // Picture sizes are taken at the default zoom, so ratios computed from them have 1 as the
  // default: 1200 pixels at a default of 0.5 count as 600.
  info->picture_w = picture_width() * info->default_zoom;
  info->picture_h = picture_height() * info->default_zoom;
  RECT r = {0, 0, 0, 0};
  // Growing an empty client rectangle leaves the size of the frame and menu bar alone.
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrW(window, GWL_STYLE), GetMenu(window) != nullptr,
                     (DWORD)GetWindowLongPtrW(window, GWL_EXSTYLE));
  info->frame_w = r.right - r.left;
  info->frame_h = r.bottom - r.top;
  MONITORINFO mi = {};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &mi)) {
    info->work_w = mi.rcWork.right - mi.rcWork.left;
    info->work_h = mi.rcWork.bottom - mi.rcWork.top;
    info->monitor_h = mi.rcMonitor.bottom - mi.rcMonitor.top;
  }
}

double zoom_default_for_window(HWND window) {
  zoom_fit_info_t info;
  zoom_fit_info(window, &info);
  return zoom_opening(&info);
}

double current_zoom(HWND window) {
  if (!main_window_state.calc) return 1.0;
  RECT c;
  GetClientRect(window, &c);
  return zoom_current(&cache, c.right, c.bottom, picture_width(), picture_height());
}

// Resizes the window so that the picture shows at this zoom; 0 or less asks for the saved zoom, or
// the opening zoom when none is usable. The client is measured after sizing, then cached, and only
// then is the face laid out and painted.
void face_zoom_apply(HWND window, double zoom) {
  if (!main_window_state.calc || picture_width() <= 0 || picture_height() <= 0) return;
  if (zoom <= 0) {
    zoom_fit_info_t info;
    zoom_fit_info(window, &info);
    char name[96];
    DWORD value = 0;
    if (!(zoom_value_name(name, sizeof name) && registry_read_dword(ZOOM_KEY, name, &value) &&
          zoom_from_saved(value, &info, &zoom)))
      zoom = zoom_opening(&info);
  }
  if (zoom < 0.1) zoom = 0.1;
  // Rounds to the nearest pixel: 333 * 1.5 = 499.5 gives 500.
  int want_w = (int)(picture_width() * zoom + 0.5), want_h = (int)(picture_height() * zoom + 0.5);
  RECT r = {0, 0, want_w, want_h};
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrW(window, GWL_STYLE), GetMenu(window) != nullptr,
                     (DWORD)GetWindowLongPtrW(window, GWL_EXSTYLE));
  UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  sizing_itself = true;
  SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, flags);
  RECT client;
  GetClientRect(window, &client);
  // AdjustWindowRectEx counts the menu bar as one row. If it wraps and takes 20 pixels more, the
  // client comes out 20 short, and the window is made 20 taller here.
  if (client.right != want_w || client.bottom != want_h) {
    RECT outer;
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + want_w - client.right,
                 outer.bottom - outer.top + want_h - client.bottom, flags);
    GetClientRect(window, &client);
  }
  sizing_itself = false;
  // Stores the client size actually reached, since current_zoom compares it with the live client
  // size and a wanted size that was not reached would never match.
  cache = {zoom, client.right, client.bottom, picture_width(), picture_height()};
  window_layout_face(window);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

void zoom_save(HWND window) {
  // A minimised or maximised window has a client size that does not reflect a chosen zoom.
  if (!main_window_state.calc || sizing_itself || IsIconic(window) || IsZoomed(window)) return;
  char name[96];
  uint32_t value = 0;
  // Saved relative to the default zoom, so where that follows the DPI the saved zoom follows it
  // too.
  if (zoom_value_name(name, sizeof name) && zoom_to_saved(current_zoom(window), window_zoom_default(window), &value))
    registry_write_dword(ZOOM_KEY, name, value);
}

void zoom_forget(HWND) {
  char name[96];
  if (zoom_value_name(name, sizeof name)) registry_delete_value(ZOOM_KEY, name);
}

int zoom_step_next_for(HWND window, bool larger) {
  zoom_fit_info_t info;
  zoom_fit_info(window, &info);
  double steps[ZOOM_STEPS_MAX];
  int n = zoom_steps_build(zoom_fit_of(&info), steps);
  return zoom_step_next(&info, steps, n, current_zoom(window) / info.default_zoom, larger);
}

// An index stands for the same ratio on every monitor (0 is 0.5, 1 is 0.75, 2 is 1, 3 is 1.5);
// only the length of the list varies, so the index is checked against a freshly built one.
bool zoom_step_apply(HWND window, int step) {
  zoom_fit_info_t info;
  zoom_fit_info(window, &info);
  double steps[ZOOM_STEPS_MAX];
  int n = zoom_steps_build(zoom_fit_of(&info), steps);
  if (step < 0 || step >= n || !info.open) return false;
  face_zoom_apply(window, steps[step] * info.default_zoom);
  zoom_save(window);
  return true;
}

void zoom_menu_rebuild(HWND window, HMENU menu) {
  // Runs backwards because a deletion shifts the positions after it. Items with other ids stay.
  // ZOOM_STEP_ID_CURRENT must lie above all step ids for the range test to hold.
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; i--) {
    UINT id = GetMenuItemID(menu, i);
    if (id >= ZOOM_STEP_ID_FIRST && id <= ZOOM_STEP_ID_CURRENT) DeleteMenu(menu, (UINT)i, MF_BYPOSITION);
  }
  zoom_fit_info_t info;
  zoom_fit_info(window, &info);
  double steps[ZOOM_STEPS_MAX];
  int n = zoom_steps_build(zoom_fit_of(&info), steps);
  double r = info.open ? current_zoom(window) / info.default_zoom : 0;
  int current = info.open ? zoom_step_current(steps, n, r) : -1;
  // A zoom between steps gets its own checked item in order: 1.25 goes before 1.5, at index 3. The
  // loop below runs to n inclusive so that a ratio above the last step can follow it.
  int extra_at = info.open && current < 0 ? zoom_step_insert_at(steps, n, r) : -1;
  for (int i = 0; i <= n; i++) {
    char text[32];
    wchar_t wide[32];
    if (i == extra_at) {
      zoom_ratio_label(r, text, sizeof text);
      win32_utf8_to_wide(text, wide, 32);
      AppendMenuW(menu, MF_STRING | MF_CHECKED, ZOOM_STEP_ID_CURRENT, wide);
    }
    if (i == n) break;
    zoom_step_label(steps[i], text, sizeof text);
    win32_utf8_to_wide(text, wide, 32);
    UINT flags = MF_STRING | (i == current ? MF_CHECKED : 0) | (zoom_step_fits(&info, steps[i]) ? 0 : MF_GRAYED);
    AppendMenuW(menu, flags, (UINT_PTR)(ZOOM_STEP_ID_FIRST + i), wide);
  }
}

bool sizing_message(HWND window, int edge, RECT* proposed) {
  const calc_t* calc = main_window_state.calc;
  const int32_t pw = picture_width(), ph = picture_height();
  if (!calc || pw <= 0 || ph <= 0) return false;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  // Ctrl reverses the Keep Proportions setting. Skins without a face ignore both and keep their
  // proportions.
  if (skin_has_face(calc) && !(shell.keep_proportions != ctrl)) return false;
  RECT w, c;
  GetWindowRect(window, &w);
  GetClientRect(window, &c);
  // Measured from the live window, so a wrapped menu bar is included.
  const int32_t frame_w = (w.right - w.left) - (c.right - c.left), frame_h = (w.bottom - w.top) - (c.bottom - c.top);
  rect_t r = {proposed->left, proposed->top, proposed->right, proposed->bottom};
  // The final 0 turns snapping off, as snap_zoom returns its input for a base of 0.
  if (sizing_keep_aspect(edge, &r, frame_w, frame_h, pw, ph, GetSystemMetrics(SM_CXMINTRACK),
                         GetSystemMetrics(SM_CYMINTRACK), 0))
    *proposed = {r.left, r.top, r.right, r.bottom};
  return true;
}

bool borderless_resize_allowed(HWND window) {
  const uint32_t bars = SETTINGS_SHOW_TITLE_BAR | SETTINGS_SHOW_MENU_BAR;
  return main_window_state.calc && !(settings_active.flags & bars) && !IsZoomed(window) && !IsIconic(window);
}

// Stores the grip for size_grip_current, so it has to run again whenever the client size, the
// region or the bars change. Without a region no points are tested.
void size_grip_place(HWND window, HRGN region, int offset_x, int offset_y) {
  RECT client = {};
  GetClientRect(window, &client);
  size_grip = size_grip_rect(borderless_resize_allowed(window), client.right, client.bottom,
                             region ? region_contains : nullptr, region, offset_x, offset_y);
}

rect_t size_grip_current() { return size_grip; }
