// What the frame composition asks of the HP-75's video interface (the Large
// Screen) and of the window's Large Screen settings.
#pragma once
#include <cstdint>

struct calc_t;
struct sim_t;

// The screen of the video interface on the HP-75's loop.
struct video_terminal_t {
  int32_t columns;  // 1..132
  int32_t rows;     // 1..66
};

// The window's Large Screen settings: its size choice (0 x 0 for the skin's
// own terminal size), the key-hint flag (two rows of hints) and the font 0..5.
struct hp75_screen_settings_t {
  int32_t columns, rows;
  uint8_t key_hints;
  int32_t font;
};

// The video device's terminal on the HP-75's loop, or none.
video_terminal_t* capricorn_video_device(sim_t* sim);
hp75_screen_settings_t* hp75_screen_settings(calc_t* calc);
// Recreates or resizes the Large Screen terminal for the current size.
void hp75_rebuild_large_screen(calc_t* calc, bool flag);
