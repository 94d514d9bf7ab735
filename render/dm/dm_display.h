// What the frame composition asks of the computed dot-matrix display.
#pragma once
#include <cstdint>

struct calc_t;
struct dm_cache_t;

// Brings the dot picture up to date from the LCD words; true (and the
// repaint flag set) when it changed.
bool dm_update(calc_t* calc);
// Paints the dot picture into the w x h rectangle at (x, y) of the frame;
// false when the picture could not be painted whole.
bool dm_paint(const dm_cache_t* dm, uint32_t* frame, int32_t frame_width, int32_t frame_height, int32_t x,
              int32_t y, int32_t w, int32_t h, uint32_t background, uint32_t foreground);
void dm_cache_free(dm_cache_t* dm);
