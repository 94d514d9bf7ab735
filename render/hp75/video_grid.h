// The Large Screen painter: the video interface's character screen, the key
// hints and the status line drawn cell by cell into the display rectangle,
// with 8 x 16 bitmap glyphs, the HP-75's own glyphs or outline glyphs.
#pragma once
#include <cstdint>

#include "core/hpil/terminal_screen.h"

enum { VIDEO_STATUS_MAX = 132 };

// Glyph modes: 0 and 1 the bitmap fonts 0 and 1, 2 the HP-75's glyphs,
// 3 outlines (bitmaps of font 1 where an outline cannot be drawn).
enum : int32_t { VIDEO_MODE_FONT0 = 0, VIDEO_MODE_FONT1 = 1, VIDEO_MODE_HP75 = 2, VIDEO_MODE_OUTLINE = 3 };

typedef bool (*video_glyph_fn)(int32_t font, uint32_t code, int32_t width, int32_t height, uint8_t* mask);

// The status line under the terminal: the HP-75's LCD text and annunciator
// names, and the key hints.
struct video_status_t {
  char text[VIDEO_STATUS_MAX];
  int32_t length;  // the grid's columns
  int32_t cursor_shape;  // 1 insert
  int32_t cursor;        // -1 none
  const uint8_t (*hp75_glyphs)[9];
  int32_t hint_rows;  // 0 or 2
  const char* hints[2];
};

struct video_grid_t {
  uint32_t* pixels;
  int32_t stride, width, height;  // of the target
  int32_t x, y, w, h;             // the display rectangle
  int32_t columns, rows;
  uint32_t background, foreground;                // terminal colours
  uint32_t status_background, status_foreground;  // display colours
  int32_t mode;  // glyph mode 0..3
  int32_t font;  // Large Screen font 0..5
  video_glyph_fn glyph;
};

// One character cell's glyph: outline code points (0 none; the second is
// drawn over the first) and bitmap rows (one byte per row, bit 7 leftmost).
struct video_glyph_t {
  uint32_t code;
  uint32_t code2;
  const uint8_t* rows;  // none: no bitmap
  int32_t row_count;    // 16, or 9 for the HP-75's glyphs
  uint8_t own[16];      // rows made here (HP-75 glyphs)
};

// Per channel (a (d - n) + b n + d / 2) / d, alpha 255.
uint32_t colour_blend(uint32_t a, uint32_t b, uint32_t n, uint32_t d);

// A glyph record from nine HP-75 rows (five dots in bits 4..0), moved to
// columns 1-5 of 8; with `underline` the ninth row is lit.
void hp75_glyph_rows(video_glyph_t* glyph, const uint8_t rows[9], bool underline);
// The glyph of a terminal character in a mode.
void video_glyph_lookup(video_glyph_t* glyph, int32_t mode, const video_status_t* status, uint32_t code);

// Paints the cell [x0, x1) x [y0, y1) (only pixels inside the target).
// `coverage` holds two buffers of at least the cell's size for outlines, or none.
void video_cell_paint(const video_grid_t* request, uint8_t* const coverage[2], int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1, const video_glyph_t* glyph, uint32_t background, uint32_t foreground,
                      bool underline);

// Paints the grid; false when there was nothing to paint on.
bool video_grid_paint(const video_grid_t* request, const terminal_screen_t* terminal, const video_status_t* status,
                      bool cursor_on);

// The coverage mask of one character of an outline font (2-4) in a
// width x height cell (1-4096 each), from the glyph cache.
bool video_glyph_render(int32_t font, uint32_t code, int32_t width, int32_t height, uint8_t* mask);
// The number of glyphs the cache holds.
int32_t video_glyph_cache_count();
