// The computed dot-matrix display of a DM-style skin, as the frame
// composition uses it.
#pragma once
#include <cstdint>

#include "render/dm/dm_line.h"

enum { DM_DECODED_WORDS = 16 };

// One per calculator whose skin is in DM style.
struct dm_cache_t {
  bool valid;          // the value below was decoded
  // The decoded display state, kept as the value decoding of the calculator
  // instance lays it out (this layer does not know its type).
  uint64_t decoded[DM_DECODED_WORDS];
  uint64_t x[2];       // the value of X
  uint64_t cycles;     // cycle count of the last decoding
  dm_picture_t picture;  // the picture last drawn
};

// A zeroed cache, none when memory runs out.
dm_cache_t* dm_cache_new();
// Zeroes the cache (none is accepted).
void dm_cache_reset(dm_cache_t* dm);
void dm_cache_free(dm_cache_t* dm);

// Paints the dot picture into the w x h rectangle at (x, y) of the frame
// with area anti-aliasing: columns 0..83 and rows 0..15 fill the rectangle,
// column 84 and row 16 lie one dot beyond it. False without a picture or
// frame.
bool dm_paint(const dm_cache_t* dm, uint32_t* frame, int32_t frame_width, int32_t frame_height, int32_t x,
              int32_t y, int32_t w, int32_t h, uint32_t background, uint32_t foreground);
