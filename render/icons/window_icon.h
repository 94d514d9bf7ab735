// Window icons from calculator pictures: a picture fitted into a square, the
// icon image of one square (the format of an .ico image and of an in-memory
// icon resource), a multi-size .ico file, and the square of an adaptive
// launcher icon.
#pragma once
#include <cstddef>
#include <cstdint>

enum { ICON_SIDE_MAX = 256, ICON_FILE_IMAGES_MAX = 16, ICON_ADAPTIVE_MIN = 108, ICON_ADAPTIVE_MAX = 432 };

// The bytes of the icon image of an a x a picture: the 40-byte header, the
// colour rows and the mask rows (each padded to 32 bits).
size_t icon_dib_size(int32_t a);

// Scales the picture (alpha made opaque) into the centre of an a x a canvas
// whose margins are transparent black; a = 1..256. False on bad arguments
// or when scaling fails.
bool icon_fit_image(const uint32_t* pixels, int32_t width, int32_t height, int32_t a, uint32_t* canvas);

// Writes the icon image of an a x a ARGB picture into buffer (capacity
// bytes); the size written, or with no buffer only the size; 0 for a outside
// 1..256, no picture, or a capacity below the size.
size_t icon_write_dib(const uint32_t* pixels, int32_t a, uint8_t* buffer, size_t capacity);

// An .ico file in a new buffer (malloc; the caller frees it) with one image
// per requested size, in order; null when an argument is out of range (n
// 1..16, sizes 1..256), a size fails to scale, or memory runs out.
uint8_t* icon_file_build(const uint32_t* pixels, int32_t width, int32_t height, const int32_t* sizes, int32_t n,
                         size_t* file_size);

// The picture, aspect kept, centred in a cleared canvas_size x canvas_size
// canvas (108..432) with its diagonal across the central circle of 66/108
// of the canvas. False on bad arguments or when the fitted side falls
// outside 1..256.
bool icon_adaptive_square(const uint32_t* pixels, int32_t width, int32_t height, int32_t canvas_size,
                          uint32_t* canvas);
