// What the frame composition hands the Large Screen painter.
#pragma once
#include <cstdint>

struct video_terminal_t;

enum { VIDEO_STATUS_MAX = 132 };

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

// Paints the grid; false when it could not be painted whole.
bool video_grid_paint(const video_grid_t* request, const video_terminal_t* terminal, const video_status_t* status,
                      bool cursor_on);
bool video_glyph_render(int32_t font, uint32_t code, int32_t width, int32_t height, uint8_t* mask);
