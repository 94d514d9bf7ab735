// The display area of the composed calculator picture as a device-independent
// bitmap: a 40-byte header (width, positive height, one plane, 32 bits, no
// compression, the image size) and the rows bottom-up, the pixels unchanged.
#pragma once
#include <cstddef>
#include <cstdint>

enum { DISPLAY_DIB_HEADER = 40 };

// The bytes of the bitmap of the rectangle (x, y, w, h) of a width x height
// picture; 0 when the rectangle is empty, negative or outside the picture.
size_t display_dib_size(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h);
// Writes the bitmap into out (display_dib_size bytes); false as that is 0.
bool display_dib_write(const uint32_t* picture, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w,
                       int32_t h, uint8_t* out);
