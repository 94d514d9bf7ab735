// Colour statistics of a picture, from which the encoder picks the cheapest
// file layout that keeps every pixel.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/png/png_color.h"

struct png_color_stats_t {
  uint32_t colored;  // some pixel is not grey
  uint32_t key;      // one RGB value stands for all fully transparent pixels
  uint16_t key_red, key_green, key_blue;  // 16-bit
  uint32_t alpha;        // needs an alpha channel
  uint32_t color_count;  // distinct colours, counted up to 257
  uint8_t palette[1024];  // the first 256 distinct colours in order of first appearance
  uint32_t bits;          // 1, 2, 4, 8 or 16 bits per channel needed
  uint64_t pixel_count;
  uint32_t allow_palette;
  uint32_t allow_grey;
};

void png_color_stats_init(png_color_stats_t* stats);
// Gathers the statistics of a w x h picture in `mode` (83 when out of memory).
unsigned png_compute_color_stats(png_color_stats_t* stats, const uint8_t* pixels, uint32_t width, uint32_t height,
                                 const png_color_mode_t* mode);
// Chooses the file mode `out` from the statistics (83 when out of memory).
unsigned png_choose_color_mode(png_color_mode_t* out, const png_color_mode_t* raw, const png_color_stats_t* stats);
