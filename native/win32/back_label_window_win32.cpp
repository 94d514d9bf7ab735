/*
 * Shows the current model's back label in a single tool window, whose whole state lives in bl and
 * is cleared when the window is destroyed. Painting draws from a cached rendering. During a size
 * drag that bitmap is stretched to the new size, and a timer or the end of the drag asks for a
 * rendering at the exact size. The window's place is stored under the model's name when a move or
 * sizing ends and when the window goes away.
 */
#include "native/win32/back_label_window_win32.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "native/back_label_place.h"
#include "native/zoom_math.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"
#include "render/backlabel/backlabel.h"

namespace {

enum { RENDER_TIMER = 53, RENDER_DELAY_MS = 150 };
const char registry_key[] = "BackLabelWindow";
constexpr DWORD STYLE = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, EX_STYLE = WS_EX_TOOLWINDOW;

// A null window means that none is open. model is a copy of the name the window was last set up
// for, and the place is saved under it even when the current calculator has changed. cache is
// owned here and released with free. wanted_w and wanted_h hold the size a delayed rendering is
// waiting for, or 0 when the cache fits.
struct back_label_window_t {
  HWND window;
  char model[64];
  uint32_t* cache;
  int32_t cache_w, cache_h;
  double cache_scale;
  char cache_name[64];
  bool in_loop, full_render;
  int32_t wanted_w, wanted_h;
} bl;

const char* current_model() {
  calc_t* calc = main_window_state.calc;
  return calc && calc->skin ? calc_skin_model(calc) : nullptr;
}

// Adjusting an empty client rectangle leaves only the borders and caption, which is the frame's
// size.
void frame_size(int32_t* w, int32_t* h) {
  RECT r = {0, 0, 0, 0};
  AdjustWindowRectEx(&r, STYLE, FALSE, EX_STYLE);
  *w = r.right - r.left, *h = r.bottom - r.top;
}

// Prefers the saved place and falls back to a default one beside the main window's data. *out is
// written only on success.
bool placement_load(const char* model, HWND main_window, RECT* out) {
  int32_t w, h;
  if (!backlabel_size(model, &w, &h)) return false;
  char text[BACK_LABEL_SAVED_MAX + 1];
  place_rect_t saved;
  if (registry_read_text(registry_key, model, text, sizeof text) &&
      back_label_saved_parse(text, strlen(text) + 1, &saved)) {
    RECT r = {saved.left, saved.top, saved.right, saved.bottom};
    // No monitor comes back when the saved rectangle touches none, for example after a screen was
    // unplugged; the default place is then used.
    HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONULL);
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    if (monitor && GetMonitorInfoW(monitor, &mi)) {
      place_rect_t work = {mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
      if (back_label_saved_usable(&saved, &work)) {
        *out = r;
        return true;
      }
    }
  }
  RECT main_rect;
  MONITORINFO mi = {};
  mi.cbSize = sizeof mi;
  if (!GetWindowRect(main_window, &main_rect) ||
      !GetMonitorInfoW(MonitorFromWindow(main_window, MONITOR_DEFAULTTONEAREST), &mi))
    return false;
  int32_t fw, fh;
  frame_size(&fw, &fh);
  place_rect_t main_place = {main_rect.left, main_rect.top, main_rect.right, main_rect.bottom};
  place_rect_t work = {mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
  place_rect_t place;
  if (!back_label_default_place(w, h, &main_place, &work, fw, fh, &place)) return false;
  *out = {place.left, place.top, place.right, place.bottom};
  return true;
}

void cache_free() {
  free(bl.cache);
  bl.cache = nullptr;
  bl.cache_w = bl.cache_h = 0;
  bl.cache_name[0] = 0;
}

// A label without a portrait picture keeps its proportions while the
// window is sized; one with a portrait picture sizes freely.
void sizing(HWND window, int edge, RECT* proposed) {
  const char* model = current_model();
  int32_t w, h;
  if (!model || backlabel_has_portrait(model) || !backlabel_size(model, &w, &h)) return;
  RECT outer, client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  // The client rectangle starts at 0,0, so its right and bottom are its width and height. The
  // differences are the frame's share, which must stay out of the proportions.
  const int32_t frame_w = (outer.right - outer.left) - client.right, frame_h = (outer.bottom - outer.top) - client.bottom;
  rect_t r = {proposed->left, proposed->top, proposed->right, proposed->bottom};
  if (sizing_keep_aspect(edge, &r, frame_w, frame_h, w, h, BACK_LABEL_MIN_WIDTH, BACK_LABEL_MIN_HEIGHT, 0))
    *proposed = {r.left, r.top, r.right, r.bottom};
}

void paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  int32_t cw = client.right, ch = client.bottom;
  // A client area taller than it is wide asks for the portrait name, so sizing can switch pictures
  // as well as scale.
  const char* name = backlabel_portrait_name(bl.model, cw < ch);
  int32_t W = 0, H = 0;
  bool have = backlabel_size(name, &W, &H) && W > 0 && H > 0 && cw > 0 && ch > 0;
  HBRUSH fill = CreateSolidBrush(have ? RGB(0x1E, 0x1E, 0x1E) : GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &client, fill);
  DeleteObject(fill);
  if (have) {
    // The smaller ratio makes the whole label fit. A 400 x 200 label in a 600 x 600 client gets
    // min(3, 1.5) = 1.5, so it is drawn 600 x 300 with 150 pixels free above and below.
    double s = std::clamp(std::min((double)ch / H, (double)cw / W), 1.0 / 64, 16.0);
    int32_t tw = std::max(1, (int32_t)lround(W * s)), th = std::max(1, (int32_t)lround(H * s));
    bool other_name = strcmp(bl.cache_name, name) != 0;
    // Inside the size loop a new size or name alone doesn't render, which keeps dragging quick;
    // full_render lifts that for one paint. An empty cache renders regardless.
    bool settle = !bl.in_loop || bl.full_render;
    if (!bl.cache || (other_name && settle) || (settle && (tw != bl.cache_w || th != bl.cache_h))) {
      // The old cache is freed only once the new picture exists, so a failed rendering leaves the
      // last one on view.
      if (uint32_t* fresh = backlabel_render(name, s, 0, 0, tw, th)) {
        cache_free();
        bl.cache = fresh, bl.cache_w = tw, bl.cache_h = th, bl.cache_scale = s;
        snprintf(bl.cache_name, sizeof bl.cache_name, "%s", name);
      }
    }
    if (bl.cache) {
      bool exact = bl.cache_w == tw && bl.cache_h == th && !strcmp(bl.cache_name, name);
      // Setting a running timer again restarts its delay, so the rendering waits until the size
      // has held for 150 ms. Repaints at the same wanted size leave the timer alone; otherwise
      // they could keep putting it off.
      if (!exact && (bl.wanted_w != tw || bl.wanted_h != th)) SetTimer(window, RENDER_TIMER, RENDER_DELAY_MS, nullptr);
      bl.wanted_w = exact ? 0 : tw, bl.wanted_h = exact ? 0 : th;
      BITMAPINFO bi = {};
      bi.bmiHeader.biSize = sizeof bi.bmiHeader;
      bi.bmiHeader.biWidth = bl.cache_w;
      // A negative height marks the rows as top-down.
      bi.bmiHeader.biHeight = -bl.cache_h;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, (cw - tw) / 2, (ch - th) / 2, tw, th, 0, 0, bl.cache_w, bl.cache_h, bl.cache, &bi,
                    DIB_RGB_COLORS, SRCCOPY);
    }
  }
  bl.full_render = false;
  EndPaint(window, &ps);
}

}  // namespace

bool back_label_has_picture() { return backlabel_has_picture(current_model()); }

HWND back_label_window_handle() { return bl.window; }

void back_label_window_save_placement() {
  if (!bl.window || !bl.model[0]) return;
  RECT r;
  if (!GetWindowRect(bl.window, &r)) return;
  place_rect_t p = {r.left, r.top, r.right, r.bottom};
  char text[96];
  back_label_saved_format(&p, text, sizeof text);
  // The model name is the value's name, which placement_load reads back.
  registry_write_text(registry_key, bl.model, text);
}

void back_label_command(HWND main_window) {
  if (!back_label_has_picture()) return;
  if (bl.window) {
    // An open window is only shown again, without taking the focus from the main window.
    ShowWindow(bl.window, SW_SHOWNOACTIVATE);
    return;
  }
  const char* model = current_model();
  RECT r;
  if (!placement_load(model, main_window, &r)) return;
  // The name must be in place before UpdateWindow below forces the first paint, which picks the
  // picture by it.
  snprintf(bl.model, sizeof bl.model, "%s", model);
  HWND w = CreateWindowExW(EX_STYLE, L"VantrelBackLabel", L"Back Label", STYLE, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, main_window, nullptr, shell.instance, nullptr);
  if (!w) return;
  bl.window = w;
  ShowWindow(w, SW_SHOWNOACTIVATE);
  UpdateWindow(w);
}

void back_label_window_update(HWND main_window) {
  if (!bl.window) return;
  const char* model = current_model();
  if (!backlabel_has_picture(model)) {
    // WM_DESTROY runs inside this call and saves the place, so bl.model must still hold the old
    // model here.
    DestroyWindow(bl.window);
    return;
  }
  snprintf(bl.model, sizeof bl.model, "%s", model);
  RECT r;
  if (placement_load(model, main_window, &r))
    SetWindowPos(bl.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
  // A move without a size change sends no WM_SIZE, so the new model's picture needs its own
  // repaint request.
  InvalidateRect(bl.window, nullptr, FALSE);
}

LRESULT CALLBACK back_label_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_ERASEBKGND:
      // paint fills the whole client area, so erasing first would only flicker.
      return 1;
    case WM_TIMER:
      if (wparam == RENDER_TIMER) {
        // Windows timers repeat until killed, and one rendering is enough.
        KillTimer(window, RENDER_TIMER);
        bl.full_render = true;
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_ENTERSIZEMOVE:
      bl.in_loop = true;
      return 0;
    case WM_EXITSIZEMOVE:
      back_label_window_save_placement();
      // Both flags must be set before RedrawWindow, which paints at once and replaces the
      // stretched bitmap with an exact one.
      bl.in_loop = false;
      KillTimer(window, RENDER_TIMER);
      bl.full_render = true;
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      return 0;
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) {
        InvalidateRect(window, nullptr, FALSE);
        // Painting at once keeps the picture in step with the border while the mouse is dragging.
        if (bl.in_loop) UpdateWindow(window);
      }
      return 0;
    case WM_SIZING:
      sizing(window, (int)wparam, (RECT*)lparam);
      return TRUE;
    case WM_GETMINMAXINFO: {
      MINMAXINFO* mm = (MINMAXINFO*)lparam;
      mm->ptMinTrackSize = {BACK_LABEL_MIN_WIDTH, BACK_LABEL_MIN_HEIGHT};
      return 0;
    }
    case WM_DESTROY:
      // Saving needs the handle and model name, and freeing needs the cache pointer, so the state
      // is cleared last. The null handle then lets the next command create a new window.
      back_label_window_save_placement();
      KillTimer(window, RENDER_TIMER);
      cache_free();
      bl = back_label_window_t{};
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
