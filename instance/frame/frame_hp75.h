// The HP-75's displays in the frame: its LCD, and the preparation of the
// Large Screen (status line, key hints, keeping the size in step with the
// video terminal).
#pragma once
#include <cstdint>

#include "hp75/hp75_services.h"
#include "render/hp75/video_grid.h"

struct calc_t;

// The Large Screen size: the window's choice when both numbers are above 0,
// else the skin's terminal size.
void hp75_large_screen_size(calc_t* calc, int32_t* columns, int32_t* rows);

// The LCD's 32 characters of 5 dots and a blank column (192 column units)
// and 9 dot rows over the w x h rectangle at (x, y).
void frame_draw_hp75_lcd(uint32_t* frame, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h,
                         const hp75_display_t* display, bool cursor_shown, uint32_t color);

// The status line: the LCD text (as many characters as the columns allow, at
// most 32), then from column 34 the names of the set annunciators, each
// followed by a space, up to the first that would end past the columns.
void hp75_status_line(const hp75_display_t* display, int32_t columns, char text[VIDEO_STATUS_MAX]);
// The key-hint pair for a grid of that many columns.
void hp75_key_hints(int32_t columns, const char* hints[2]);

// A known Large Screen size (the skin's terminal, then 40 x 25, 80 x 25,
// 80 x 43, 80 x 50 and 80 x 60) whose columns are the device's and whose rows
// less 1 (no hints) or less 3 (two hint rows) are the device's rows.
struct hp75_screen_match_t {
  int32_t columns, rows;  // 0 x 0 for the skin's own terminal size
  bool key_hints;
};
bool hp75_screen_size_match(int32_t skin_columns, int32_t skin_rows, int32_t device_columns, int32_t device_rows,
                            hp75_screen_match_t* match);
