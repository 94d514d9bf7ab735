/*
 * Paints the visible end of a skin's paper into a GDI device context. render_skin_paper plans the
 * rectangle, refills the dot rows and gives them a new version when their key has changed. It then
 * tries draw_font if the style asks for it, and otherwise stretches the dot rows through the
 * scaled image cache or GDI. The caches are shared by every call, so painting has to stay on one
 * thread.
 */
#include "peripherals/printer/win32/skin_paper_win32.h"

#include <vector>

#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_face.h"
#include "peripherals/printer/paper_render.h"
#include "peripherals/printer/printer_kind.h"
#include "peripherals/printer/printer_view.h"
#include "render/scale/scaled_image.h"

namespace {

// The dot rows (kept for the process) and their content version.
struct rows_cache_t {
  std::vector<uint32_t> pixels;
  uint64_t version = 0;
  bool blue = false;
  const void* calc = nullptr;
  uint32_t change_count = 0;
  int32_t row_count = -1, shown = -1;
};
rows_cache_t rows;
scaled_image_t scaled;

// The printer-font rendering and its key.
struct font_cache_t {
  std::vector<uint32_t> pixels;
  uint32_t ink = 0;
  const void* calc = nullptr;
  uint32_t change_count = 0;
  int32_t row_count = -1, width = 0, height = 0, shown = 0;
};
font_cache_t font;

void put(HDC dc, const uint32_t* pixels, int w, int h, int x, int y, int dw, int dh, int mode) {
  BITMAPINFO bi = {};
  // The negative height makes the bitmap top-down, matching buffers whose first row is the top
  // one.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  if (w == dw && h == dh) {
    SetDIBitsToDevice(dc, x, y, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), pixels, &bi, DIB_RGB_COLORS);
    return;
  }
  SetStretchBltMode(dc, mode);
  // Windows requires the brush origin to be set after HALFTONE is selected, or the pattern can be
  // misaligned.
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, x, y, dw, dh, 0, 0, w, h, pixels, &bi, DIB_RGB_COLORS, SRCCOPY);
}

bool draw_font(HDC dc, const printer_view_t* view, const paper_window_plan_t& p, bool blue) {
  const int32_t width = p.right - p.left, height = p.shown_height, n = p.rows_shown;
  const uint32_t ink = blue ? 0x000080u : 0x202020u;
  const int32_t lines = paper_lines(view->paper);
  const bool same = font.ink == ink && font.calc == view->paper && font.change_count == view->paper->change_count &&
                    font.row_count == view->paper->row_count && font.width == width && font.height == height &&
                    font.shown == n;
  if (!same) {
    font.pixels.resize(size_t(width) * size_t(height));
    // The last value is the first dot row shown: the paper has ten rows a line plus ten blank
    // ones, so 3 lines with 20 rows shown start at 40 - 20 = 20.
    const paper_view_t geometry{width, height, double(width) / double(PAPER_COLUMNS), double(height) / n,
                                double((lines + 1) * 10 - n)};
    // Dropped before the pixels are overwritten, so a failed rendering leaves no matching key and
    // the next call tries again.
    font.calc = nullptr;
    if (!paper_render(view, printer_kind(view), &geometry, font.pixels.data(), 0xFFFFF8, ink)) return false;
    font.ink = ink, font.calc = view->paper, font.change_count = view->paper->change_count;
    font.row_count = view->paper->row_count, font.width = width, font.height = height, font.shown = n;
  }
  put(dc, font.pixels.data(), width, height, p.left, p.bottom - height, width, height, HALFTONE);
  return true;
}

}  // namespace

void render_skin_paper(HDC dc, const printer_view_t* view, const kml_skin_t* skin, bool face_area,
                       int32_t frame_width, int32_t frame_height, int x, int y, int width, int height,
                       const skin_paper_style_t* style) {
  paper_window_plan_t p;
  if (!view || !view->paper || !style ||
      !paper_window_plan(view->paper, skin, face_area, frame_width, frame_height, x, y, width, height, &p))
    return;
  const paper_t* paper = view->paper;
  // Sized by the rows that fit, not those shown, so the buffer need not be resized as the paper
  // grows.
  if (rows.pixels.size() != size_t(p.rows_fit) * PAPER_COLUMNS) rows.pixels.assign(size_t(p.rows_fit) * PAPER_COLUMNS, 0);
  if (!paper_rows_argb(paper, skin, rows.pixels.data(), p.rows_shown)) return;
  if (style->blue)
    for (size_t i = 0; i < size_t(p.rows_shown) * PAPER_COLUMNS; i++)
      if (rows.pixels[i] == PAPER_FACE_INK) rows.pixels[i] = PAPER_FACE_BLUE_INK;
  // The version tells the scaled image cache whether its result still holds, so whatever alters
  // the pixels must be part of this key.
  if (rows.blue != style->blue || rows.calc != paper || rows.change_count != paper->change_count ||
      rows.row_count != paper->row_count || rows.shown != p.rows_shown || rows.version == 0) {
    rows.version = picture_version_new();
    rows.blue = style->blue, rows.calc = paper, rows.change_count = paper->change_count;
    rows.row_count = paper->row_count, rows.shown = p.rows_shown;
  }
  // Saving the context lets RestoreDC undo the clip region, stretch mode and brush origin
  // together.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, p.left, p.top, p.right, p.bottom);
  const int32_t w = p.right - p.left, h = p.shown_height;
  // When the font rendering fails, the dot rows are drawn instead.
  if (!(style->printer_font && draw_font(dc, view, p, style->blue))) {
    const uint32_t* smooth = nullptr;
    if (style->scaling == 0) {
      scaled_image_options_t options = {};
      options.use_key = 1;
      options.key_rgb = 0xFFFFF8;
      smooth = scaled_image_get(&scaled, rows.pixels.data(), PAPER_COLUMNS, p.rows_shown, rows.version, w, h, &options);
    }
    // No smooth image, by choice of style or because none was returned, leaves the stretching to
    // GDI.
    if (smooth)
      put(dc, smooth, w, h, p.left, p.bottom - h, w, h, HALFTONE);
    else
      put(dc, rows.pixels.data(), PAPER_COLUMNS, p.rows_shown, p.left, p.bottom - h, w, h,
          style->scaling == 2 ? COLORONCOLOR : HALFTONE);
  }
  RestoreDC(dc, saved);
}
