// The Large Screen's grid: terminal rows, key-hint rows and the status line,
// each cell painted from a bitmap glyph, an HP-75 glyph or an outline.
#include "render/hp75/video_grid.h"

#include <algorithm>
#include <memory>
#include <new>
#include <cstring>

#include "render/hp75/video_font_data.h"

namespace {

// The HP-75's characters 0-31 as outline code points (0: bitmap only).
const uint16_t hp75_special_points[32] = {
    0x0394, 0x00B0, 'x',    0x2190, 0x03B1, 0x03B2, 0x0393, 0,      0x007E, 0x03C3, 0x22A2,
    0x03BB, 0x00B5, 0,      0x03C4, 0x03A6, 0x03B8, 0x03A9, 0x03B4, 0x03B5, 0x03C0, 0x00C4,
    0x00E4, 0x00D6, 0x00F6, 0x00DC, 0x00FC, 0,      0x03A3, 0x2260, 0x00A3, 0x2592};

// These codes take the HP-75's own rows in every mode. Code 10 has an outline point in the table
// above, but status_glyph tests this first.
bool hp75_drawn(uint32_t code) { return code == 7 || code == 10 || code == 13 || code == 27; }

// The span [lo, hi) of unit u of n over `size` pixels from `origin`.
void span(int32_t origin, int32_t size, int32_t u, int32_t n, int32_t* lo, int32_t* hi) {
  *lo = origin + (int32_t)((int64_t)u * size / n);
  *hi = origin + (int32_t)((int64_t)(u + 1) * size / n);
}

void insert_cursor_glyph(video_glyph_t* g, int32_t mode, const video_status_t* status) {
  *g = {};
  // This mode needs status->hp75_glyphs; video_grid_paint falls back to font 0 when it is null.
  if (mode == VIDEO_MODE_HP75) {
    hp75_glyph_rows(g, status->hp75_glyphs[3], false);
    return;
  }
  g->rows = mode == VIDEO_MODE_FONT1 ? video_status_glyphs[1][3] : video_arrow_glyph;
  g->row_count = 16;
  if (mode == VIDEO_MODE_OUTLINE) g->code = 0x2190;
}

// A status-line character (bit 7 already taken off) that is not the cursor.
void status_glyph(video_glyph_t* g, int32_t mode, const video_status_t* status, uint32_t code, bool underline) {
  if (code >= 32 && code <= 125) {
    video_glyph_lookup(g, mode, status, code);
    return;
  }
  *g = {};
  // Codes 126 and 127 lie outside the 32-entry tables used below, so they must leave here; without
  // HP-75 glyphs the cell stays blank.
  if (code >= 126 || hp75_drawn(code)) {
    if (status->hp75_glyphs) {
      // The underline goes into the ninth row here, because video_cell_paint underlines only
      // 16-row glyphs.
      hp75_glyph_rows(g, status->hp75_glyphs[code & 0x7F], underline);
    }
    return;
  }
  bool font0 = mode == VIDEO_MODE_FONT0 && code != 29;
  g->rows = video_status_glyphs[font0 ? 0 : 1][code];
  g->row_count = 16;
  if (mode == VIDEO_MODE_OUTLINE) {
    g->code = hp75_special_points[code];
    // Code 2 is an x with a macron laid over it.
    if (code == 2) g->code2 = 0x00AF;
  }
}

}  // namespace

void video_cell_paint(const video_grid_t* request, uint8_t* const coverage[2], int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1, const video_glyph_t* glyph, uint32_t background, uint32_t foreground,
                      bool underline) {
  const int32_t w = x1 - x0, h = y1 - y0;
  if (w < 1 || h < 1) return;
  auto put = [&](int32_t m, int32_t n, uint32_t colour) {
    int32_t px = x0 + m, py = y0 + n;
    if (px >= 0 && py >= 0 && px < request->width && py < request->height)
      request->pixels[(int64_t)py * request->stride + px] = colour;
  };
  // If the callback cannot draw the first outline, control falls through to the bitmap rows below.
  if (glyph->code && request->mode == VIDEO_MODE_OUTLINE && coverage && coverage[0] && coverage[1] &&
      request->glyph && request->glyph(request->font, glyph->code, w, h, coverage[0])) {
    // Taking the larger coverage merges both shapes; if the second cannot be drawn, the first is
    // shown alone.
    if (glyph->code2 && request->glyph(request->font, glyph->code2, w, h, coverage[1]))
      for (int32_t k = 0; k < w * h; k++) coverage[0][k] = std::max(coverage[0][k], coverage[1][k]);
    // The line keeps the place of bitmap row 14: a cell 32 high has it on rows 28 and 29, one 16
    // high on row 14.
    const int32_t line = 14 * h / 16, thick = h >= 32 ? std::max(1, h / 16) : 1;
    for (int32_t n = 0; n < h; n++)
      for (int32_t m = 0; m < w; m++) {
        uint8_t c = coverage[0][n * w + m];
        if (underline && n >= line && n < line + thick)
          put(m, n, foreground);
        else
          put(m, n, c ? colour_blend(background, foreground, c, 255) : background);
      }
    return;
  }
  const uint8_t* rows = glyph->rows;
  // A glyph without rows counts as 16 high, so a blank cell can still be underlined.
  const int32_t g = rows ? glyph->row_count : 16;
  const bool underline_row = underline && g == 16;
  for (int32_t n = 0; n < h; n++) {
    // Each pixel takes 4 x 4 samples at the odd eighths of its height and width. With 16 glyph
    // rows in 8 pixels, pixel row 0 samples rows 0, 0, 1 and 1; the blend by lit samples out of 16
    // smooths the edges.
    int32_t source_rows[4];
    for (int k = 0; k < 4; k++)
      source_rows[k] = std::min(g - 1, (int32_t)((int64_t)g * (8 * n + 1 + 2 * k) / (8 * (int64_t)h)));
    for (int32_t m = 0; m < w; m++) {
      uint32_t lit = 0;
      if (rows || underline_row) {
        for (int l = 0; l < 4; l++) {
          // For w = 8 the four samples all fall in column m, so the glyph keeps its sharp columns.
          int32_t column = std::min(7, (8 * m + 1 + 2 * l) / w);
          for (int k = 0; k < 4; k++) {
            int32_t r = source_rows[k];
            if ((underline_row && r == g - 2) || (rows && (rows[r] >> (7 - column)) & 1)) lit++;
          }
        }
      }
      put(m, n, lit ? colour_blend(background, foreground, lit, 16) : background);
    }
  }
}

bool video_grid_paint(const video_grid_t* request, const terminal_screen_t* terminal, const video_status_t* status,
                      bool cursor_on) {
  if (!request || !request->pixels || !status || request->w < 1 || request->h < 1 || request->columns < 1 ||
      request->rows < 1)
    return false;
  // Works on a copy, so the mode can be replaced without changing the caller's request.
  video_grid_t r = *request;
  if ((r.mode == VIDEO_MODE_HP75 && !status->hp75_glyphs) || (r.mode == VIDEO_MODE_OUTLINE && !r.glyph) ||
      r.mode < 0 || r.mode > 3)
    r.mode = VIDEO_MODE_FONT0;
  std::unique_ptr<uint8_t[]> buffers[2];
  uint8_t* coverage[2] = {nullptr, nullptr};
  if (r.mode == VIDEO_MODE_OUTLINE) {
    // Cells differ by a pixel when the division leaves a remainder: 100 pixels in 3 columns give
    // 33, 33 and 34, and the buffer allows 35.
    size_t size = (size_t)(r.w / r.columns + 2) * (size_t)(r.h / r.rows + 2);
    for (int k = 0; k < 2; k++) {
      // A failed allocation leaves a null pointer, and video_cell_paint then uses the bitmaps.
      buffers[k].reset(new (std::nothrow) uint8_t[size]);
      coverage[k] = buffers[k].get();
    }
  }
  // The clamp keeps the index into the two hints in range.
  const int32_t hint_rows = std::clamp(status->hint_rows, 0, 2);
  // This may be negative on a tiny grid: with 2 rows and 2 hints it is -1, so row 0 shows hints[1]
  // and row 1 the status line.
  const int32_t terminal_rows = r.rows - (hint_rows + 1);
  const uint32_t hint_colour = colour_blend(r.background, r.foreground, 2, 3);
  video_glyph_t glyph;
  for (int32_t j = 0; j < r.rows; j++) {
    int32_t y0, y1;
    // Each span ends where the next begins, so the cells leave no gaps and do not overlap.
    span(r.y, r.h, j, r.rows, &y0, &y1);
    for (int32_t i = 0; i < r.columns; i++) {
      int32_t x0, x1;
      span(r.x, r.w, i, r.columns, &x0, &x1);
      uint32_t background = r.background, foreground = r.foreground;
      bool underline = false;
      if (j < terminal_rows) {
        bool inside = terminal && j < terminal->rows && i < terminal->columns;
        uint32_t byte = inside ? terminal_char(terminal, terminal->origin + j, i) : ' ';
        bool eight_bit = terminal && terminal->eight_bit;
        // On a seven-bit terminal bit 7 is no part of the code; it marks inverse video below.
        uint32_t code = eight_bit ? byte : byte & 0x7F;
        bool cursor = terminal && terminal->cursor_on && cursor_on && i == terminal->cursor_column &&
                      j == terminal->cursor_row;
        bool insert_shape = terminal && terminal->insert;
        if (cursor && insert_shape)
          insert_cursor_glyph(&glyph, r.mode, status);
        else
          video_glyph_lookup(&glyph, r.mode, status, code);
        // The comparison acts as an exclusive or: code 127 is a blank glyph shown inverted, a
        // solid block, and a block cursor on it turns it back.
        bool inverse = (cursor && !insert_shape) != (code == 127);
        // Byte FF is left out, so it stays the solid block that code 127 gives.
        if (!eight_bit && byte >= 0x80 && byte <= 0xFE) inverse = !inverse;
        if (inverse) std::swap(background, foreground);
      } else if (j < r.rows - 1) {
        const char* hint = status->hints[j - terminal_rows];
        size_t length = hint ? strlen(hint) : 0;
        uint32_t code = (size_t)i < length ? (uint8_t)hint[i] & 0x7F : ' ';
        video_glyph_lookup(&glyph, r.mode, status, code);
        foreground = hint_colour;
      } else {
        background = r.status_background;
        foreground = r.status_foreground;
        uint32_t c = i < status->length && i < VIDEO_STATUS_MAX ? (uint8_t)status->text[i] : ' ';
        bool cursor = cursor_on && i == status->cursor;
        bool insert_shape = status->cursor_shape == 1;
        // Bit 7 of a status character asks for an underline, and a cursor of the non-insert shape
        // is shown as one.
        underline = (c & 0x80) || (cursor && !insert_shape);
        if (r.mode == VIDEO_MODE_HP75) {
          glyph = {};
          // In HP-75 mode the cursor replaces the character by glyph 7E or 7F instead of marking
          // it.
          hp75_glyph_rows(&glyph, status->hp75_glyphs[cursor ? (insert_shape ? 0x7E : 0x7F) : c & 0x7F], underline);
        } else if (cursor && insert_shape) {
          insert_cursor_glyph(&glyph, r.mode, status);
        } else {
          status_glyph(&glyph, r.mode, status, c & 0x7F, underline);
        }
      }
      video_cell_paint(&r, coverage, x0, y0, x1, y1, &glyph, background, foreground, underline);
    }
  }
  return true;
}
