// Painting the main window: the composed calculator picture in its fit
// rectangle (1:1, from the Lanczos cache, or stretched by the system), the
// banner over it, or the text of an empty window; all through a memory
// device context.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "instance/calc.h"
#include "instance/calc_display.h"
#include "instance/calc_skin.h"
#include "instance/win32/card_face_paint_win32.h"
#include "instance/frame/frame_compose.h"
#include "instance/paper_area.h"
#include "instance/skin_theme.h"
#include "native/banner.h"
#include "native/face_geometry.h"
#include "native/paper_window.h"
#include "native/settings.h"
#include "native/win32/main_paint_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/zoom_win32.h"
#include "native/win32/win32_util.h"
#include "peripherals/printer/win32/skin_paper_win32.h"
#include "render/scale/scaled_image.h"
#include "native/win32/buffered_paint.h"
#include "skins/kml_skin.h"

namespace {

// Holds the scaled copy of the composed frame between paints. draw_calculator asks for it by frame
// version, target size and key colour, and main_paint_caches_free releases it.
scaled_image_t picture_cache;

const char* const empty_window_text =
    "No calculator is open.\n\nFile > Choose Calculator lists the bundled models.\n"
    "File > Open Calculator opens a prepared Vantrel KML skin.";

// The static buffer is shared by all calls, so this must run on one thread only. When the
// conversion fails nothing is drawn and the rectangle keeps its values.
void draw_text_utf8(HDC dc, const char* text, RECT* rect, UINT format) {
  static wchar_t wide[2048];
  if (!win32_utf8_to_wide(text, wide, 2048)) return;
  DrawTextW(dc, wide, -1, rect, format);
}

void draw_empty_text(HDC dc, const RECT& client) {
  RECT r = client;
  r.left += 24;
  r.right -= 24;
  r.top += 32;
  HGDIOBJ old = SelectObject(dc, shell.ui_font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, shell.dark_mode ? RGB(0xEB, 0xEB, 0xEB) : GetSysColor(COLOR_WINDOWTEXT));
  draw_text_utf8(dc, empty_window_text, &r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
}

// Sends top-down 32-bit pixels to the device context. In the two copy modes only the corner of
// `to` counts and its size is ignored, so the caller must pass pixels that already have their
// final size.
void put_pixels(HDC dc, const uint32_t* pixels, int32_t w, int32_t h, const RECT& to, int mode) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  int tw = to.right - to.left, th = to.bottom - to.top;
  if (mode == PAINT_COPY || mode == PAINT_SCALED_COPY) {
    SetDIBitsToDevice(dc, to.left, to.top, (DWORD)w, (DWORD)h, 0, 0, 0, (UINT)h, pixels, &bi, DIB_RGB_COLORS);
    return;
  }
  SetStretchBltMode(dc, mode == PAINT_STRETCH_NEAREST ? COLORONCOLOR : HALFTONE);
  // Windows asks for the brush origin to be set again after HALFTONE is chosen, or its dither
  // brushes can be misaligned.
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, to.left, to.top, tw, th, 0, 0, w, h, pixels, &bi, DIB_RGB_COLORS, SRCCOPY);
}

// Works in two passes: the text is measured first, then the band is filled and the text drawn on
// it. With a font height of 16 and text measured at 32, the band is 48 high and the text starts 8
// below its top, which leaves 8 under it.
void draw_banner(HDC dc, const RECT& fit, const char* text) {
  HGDIOBJ old = SelectObject(dc, shell.ui_font);
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  RECT measure = {fit.left + tm.tmAveCharWidth, fit.top, fit.right - tm.tmAveCharWidth, fit.bottom};
  // DT_CALCRECT draws nothing and only changes `measure`, so the band takes its left and right
  // edges from `fit` instead.
  draw_text_utf8(dc, text, &measure, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  int text_h = measure.bottom - measure.top;
  RECT band = {fit.left, fit.top, fit.right, fit.top + text_h + tm.tmHeight};
  HBRUSH brush = CreateSolidBrush(RGB(0x28, 0x28, 0x28));
  FillRect(dc, &band, brush);
  DeleteObject(brush);
  RECT r = {fit.left + tm.tmAveCharWidth, fit.top + tm.tmHeight / 2, fit.right - tm.tmAveCharWidth, band.bottom};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  draw_text_utf8(dc, text, &r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
}

// Draws the calculator; true when a picture was drawn.
bool draw_calculator(HDC dc, HWND window, calc_t* calc) {
  main_window_state_t* st = &main_window_state;
  // Theme and paper style go in before the frame is composed, so that this paint already shows
  // them.
  set_background_for_theme(calc, shell.dark_mode);
  paper_face_style_apply(calc, settings_active.flags);
  render_compose_frame(calc);
  // Size, pixels and version are read after composing, so that they belong to the same picture.
  int32_t w = frame_width(calc), h = frame_height(calc);
  const uint32_t* frame = calc->render.frame;
  RECT fit = compute_fit_rect(window);
  bool drawn = frame && w > 0 && h > 0;
  if (drawn) {
    rect_t f = {fit.left, fit.top, fit.right, fit.bottom};
    const uint32_t* scaled = nullptr;
    if (paint_wants_lanczos(f, w, h, settings_active.scaling)) {
      COLORREF key = GetSysColor(COLOR_WINDOW);
      scaled_image_options_t options = {};
      options.use_key = 1;
      // A COLORREF keeps red in its low byte, while the key wants red on top: the COLORREF
      // 0x563412 becomes 0x123456.
      options.key_rgb = (uint32_t)GetRValue(key) << 16 | (uint32_t)GetGValue(key) << 8 | GetBValue(key);
      scaled = scaled_image_get(&picture_cache, frame, w, h, calc->render.frame_version, rect_width(f), rect_height(f),
                                &options);
    }
    // `scaled` is null when Lanczos was not wanted or the cache returned nothing; paint_scaling is
    // told which, and the unscaled frame is passed in every mode but PAINT_SCALED_COPY.
    int mode = paint_scaling(f, w, h, settings_active.scaling, scaled != nullptr);
    if (mode == PAINT_SCALED_COPY)
      put_pixels(dc, scaled, rect_width(f), rect_height(f), fit, mode);
    else
      put_pixels(dc, frame, w, h, fit, mode);
    // Paper and card are drawn over the picture after it has been scaled, so they work from the
    // fit rectangle.
    printer_view_t view = calc_printer_view(calc);
    const skin_paper_style_t style{(settings_active.flags & SETTINGS_BLUE_PRINT) != 0,
                                   paper_window_uses_font(&view, settings_active.flags), int(settings_active.scaling)};
    render_skin_paper(dc, &view, calc->skin, calc->faces.paper.present, w, h, fit.left, fit.top, rect_width(f),
                      rect_height(f), &style);
    card_face_paint(dc, calc, fit);
  }
  banner_choice_t b = banner_choose(st, host_milliseconds(), first_switch_on_note(calc_skin_model(calc)),
                                    calc_display_text(calc));
  // The state records what this paint shows and drops the pending repaint request, which this
  // paint has just met.
  st->banner_shown = b.kind;
  st->status_wants_repaint = false;
  if (b.text) draw_banner(dc, fit, b.text);
  return drawn;
}

// Wall-clock seconds since 1970 with microseconds.
double unix_seconds_now() {
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  uint64_t t = (uint64_t)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
  // FILETIME counts 100 ns steps from 1601, and the constant is the distance to 1970: a count of
  // 116444736015000000 gives 1.5 seconds.
  return (double)(t - 116444736000000000ull) / 1e7;
}

// Appends one line to the file that VL_PAINT_LOG names.
void paint_log(const char* what) {
  wchar_t path[2048];
  DWORD n = GetEnvironmentVariableW(L"VL_PAINT_LOG", path, 2048);
  // The result is 0 when the variable is unset or empty, and the needed size when the path does
  // not fit; the buffer holds no usable path in either case.
  if (n == 0 || n >= 2048) return;
  FILE* f = _wfopen(path, L"a");
  if (!f) return;
  fprintf(f, "%s %.6f\n", what, unix_seconds_now());
  fclose(f);
}

}  // namespace

void main_paint_caches_free() { scaled_image_free(&picture_cache); }

namespace {

// Three pairs of diagonal strokes in the grip's lower right corner, each a
// dark stroke with a light one a pixel up and left of it.
void draw_size_grip(HDC dc) {
  const rect_t g = size_grip_current();
  // An empty rectangle means that there is no grip to draw.
  if (g.right <= g.left || g.bottom <= g.top) return;
  HPEN dark = CreatePen(PS_SOLID, 1, RGB(0x20, 0x20, 0x20)), light = CreatePen(PS_SOLID, 1, RGB(0xE0, 0xE0, 0xE0));
  HGDIOBJ old = SelectObject(dc, dark);
  for (int pair = 0; pair < 3; pair++) {
    const int d = 4 * pair;
    for (int shade = 0; shade < 2; shade++) {
      SelectObject(dc, shade ? light : dark);
      // The first dark stroke runs from (right - 6, bottom - 2) towards (right - 2, bottom - 6).
      // Each further pair starts 4 pixels more to the left and ends 4 higher.
      MoveToEx(dc, g.right - 6 - d - shade, g.bottom - 2 - shade, nullptr);
      LineTo(dc, g.right - 2 - shade, g.bottom - 6 - d - shade);
    }
  }
  // A pen cannot be deleted properly while it is selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(dark);
  DeleteObject(light);
}

}  // namespace

void main_paint(HWND window) {
  PAINTSTRUCT ps;
  HDC window_dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  HDC dc = begin_buffered_paint(window_dc, client.right, client.bottom, &bitmap, &previous);
  // Without a memory device context the same drawing goes straight to the window.
  HDC target = dc ? dc : window_dc;
  if (shell.dark_mode)
    FillRect(target, &client, shell.dark_brush);
  else
    FillRect(target, &client, GetSysColorBrush(COLOR_WINDOW));
  calc_t* calc = main_window_state.calc;
  bool picture = false;
  if (calc)
    picture = draw_calculator(target, window, calc);
  else
    draw_empty_text(target, client);
  draw_size_grip(target);
  if (dc) end_buffered_paint(window_dc, dc, client.right, client.bottom, bitmap, previous);
  EndPaint(window, &ps);
  // These flags last as long as the process, so each of the two lines is logged at most once.
  static bool painted, framed;
  if (!painted) paint_log("first-paint");
  if (picture && !framed) paint_log("first-frame");
  painted = true;
  framed = framed || picture;
}
