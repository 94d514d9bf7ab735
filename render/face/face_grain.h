// The grain texture: bumps from ten small templates splatted per cell of a
// hashed grid, summed into a field of 16-bit values, optionally sampled at
// a coarser zoom.
#pragma once
#include <cstdint>

#include "skins/face/face.h"

enum { FACE_GRAIN_TEMPLATES = 10 };

// Template `index` at offset (X, Y), X and Y in -scale..scale, for a
// strength: the value one bump adds there.
int32_t grain_template_value(int32_t index, int32_t scale, int32_t strength, int32_t X, int32_t Y);

// The texture's zoom factor: the reference height the layout stored for an
// adaptive grain when it is 1..999, else 1000.
int32_t grain_zoom(const face_texture_t* texture);

// The field of a grain texture over columns x0..x1-1 and rows y0..y1-1
// (positions already relative to the texture's noise origin) into values,
// `stride` values per row. Sampled directly at a zoom of 500 or more (or 0),
// otherwise at the positions x 500 / zoom and interpolated bilinearly in
// steps of 1 / zoom. False for another kind of texture, an empty or
// oversized area, or when memory runs out.
bool texture_sample_scaled(const face_texture_t* texture, int32_t stride, int32_t x0, int32_t x1, int32_t y0,
                           int32_t y1, int16_t* values);
