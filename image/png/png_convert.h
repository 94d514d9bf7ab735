// Conversion of pixels and colour values between colour modes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/png/png_color.h"

// Converts a w x h picture. `out` holds png_raw_size(mode_out) bytes and must
// be zeroed when the target packs pixels below 8 bits. Returns 107 for a
// palette source without palette storage, 82 when a palette target lacks a
// colour, 83 when out of memory.
unsigned png_convert(uint8_t* out, const uint8_t* in, const png_color_mode_t* mode_out,
                     const png_color_mode_t* mode_in, uint32_t width, uint32_t height);

// Converts one colour value (grey level, RGB triple or palette index, at the
// mode's depth; alpha is not part of it) from mode_in to mode_out. 82 when a
// palette lacks it, 31 for an unknown colour type.
unsigned png_convert_rgb(uint32_t* r_out, uint32_t* g_out, uint32_t* b_out, uint32_t r_in, uint32_t g_in,
                         uint32_t b_in, const png_color_mode_t* mode_out, const png_color_mode_t* mode_in);

// Reads pixel i as 8-bit RGBA, applying the palette and the colour key.
void png_read_rgba8(uint8_t rgba[4], const uint8_t* in, size_t i, const png_color_mode_t* m);
// Reads pixel i as 16-bit RGBA (16-bit sources).
void png_read_rgba16(uint16_t rgba[4], const uint8_t* in, size_t i, const png_color_mode_t* m);
