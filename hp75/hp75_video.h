// The HP-75's Large Screen: the video interface on its loop shown in the
// display area, and the window's size, key-hint and font choices.
#pragma once
#include <cstdint>

#include "core/capricorn/hp75_video.h"

struct calc_t;

// The window's Large Screen settings: its size choice (0 x 0 for the face's
// own terminal size) and the key-hint flag (two rows of hints).
struct hp75_screen_settings_t {
  int32_t columns, rows;
  uint8_t key_hints;
};

constexpr int32_t HP75_SCREEN_SIZES = 5, VIDEO_FONTS = 6;
// The menu's sizes 1-5: 40 x 25, 80 x 25, 80 x 43, 80 x 50, 80 x 60.
extern const int32_t hp75_screen_sizes[HP75_SCREEN_SIZES][2];

hp75_screen_settings_t* hp75_screen_settings(calc_t* calc);
// An HP-75 whose face defines a Large Screen.
bool hp75_has_large_screen(const calc_t* calc);
// -1 without a Large Screen, 1-5 for one of the menu's sizes, else 0.
int32_t hp75_large_screen_size_index(calc_t* calc);
// Creates (`create`) or resizes the video interface for the current size,
// less the status line and the key hints, with the simulator stopped.
void hp75_rebuild_large_screen(calc_t* calc, bool create);
// Columns or rows of 0 or below: the face's size; else one of the five
// sizes (false, and no change, for any other). The face's size is kept as 0 x 0.
bool hp75_set_large_screen_size(calc_t* calc, int32_t columns, int32_t rows);
void hp75_set_key_hints(calc_t* calc, bool on);
bool hp75_key_hints_shown(const calc_t* calc);

// The process-wide Large Screen font 0-5 (3 at start).
int32_t video_font();
// Makes an index 0-5 the font; false for any other.
bool video_font_select(int32_t index);
bool video_font_is_outline(int32_t index);

