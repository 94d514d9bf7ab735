// State and settings of the PNG codec.
#pragma once
#include <cstdint>

#include "image/deflate/zlib_settings.h"
#include "image/png/png_color.h"

struct png_info_t {
  uint32_t compression_method;
  uint32_t filter_method;
  uint32_t interlace_method;  // 0 none, 1 Adam7
  png_color_mode_t color;     // the file's own layout
};

struct png_decoder_settings_t {
  zlib_decompress_settings_t zlib;
  uint32_t skip_crc;
  uint32_t allow_unknown_critical;
  uint32_t allow_missing_end;  // stop quietly where the next chunk header would be out of the data
  uint32_t convert_output;     // 1: hand out pixels in the `raw` layout
};

struct png_encoder_settings_t {
  zlib_compress_settings_t zlib;
  uint32_t auto_color;               // choose the cheapest file layout for the pixels
  uint32_t zero_filter_for_palette;  // filter 0 for palette images and depths below 8
  uint32_t filter_choice;            // 0-4 fixed, 5 minimum sum, 6 entropy, 7 brute force, 8 fixed_filters
  const uint8_t* fixed_filters;      // one filter type per row for choice 8
  uint32_t write_palette_for_truecolor;
};

struct png_state_t {
  png_decoder_settings_t decoder;
  png_encoder_settings_t encoder;
  png_color_mode_t raw;  // the layout in which the caller gives or wants pixels
  png_info_t info;
  uint32_t error;
};

// Defaults; `error` becomes 1.
void png_state_init(png_state_t* s);
// Frees the palettes of `raw` and of the info's colour mode.
void png_state_cleanup(png_state_t* s);
// Deep copy into an initialised `dst` (83 when out of memory).
unsigned png_state_copy(png_state_t* dst, const png_state_t* src);

void png_info_init(png_info_t* info);
void png_info_cleanup(png_info_t* info);
