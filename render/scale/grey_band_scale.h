// Scaling of a grey picture (the blue byte of each word is the grey value)
// band by band: rows first_row .. first_row + row_count - 1 of the source
// scaled to target_width wide and round(target_width / width x height) high
// go into `target` (row_count rows of target_width opaque grey words).
#pragma once
#include <cstdint>

bool grey_band_scale(const uint32_t* source, int32_t width, int32_t height, uint32_t* target, int32_t target_width,
                     int32_t first_row, int32_t row_count);
