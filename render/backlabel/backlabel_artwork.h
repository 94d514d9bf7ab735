// The vector artwork of the back labels of the models other than the HP-41:
// one entry per layout name.
#pragma once
#include <cstdint>

// The artwork's natural size (2400 pixels wide) when the layout has an entry.
bool backlabel_artwork_size(const char* layout, int32_t* width, int32_t* height);
// Draws the layout's artwork over the buffer (already filled with its
// background) at the scale, with picture pixel (x_origin, y_origin) at the
// buffer's top left; false when any path fails or there is no entry.
bool backlabel_artwork_draw(const char* layout, double scale, int32_t x_origin, int32_t y_origin, uint32_t* pixels,
                            int32_t width, int32_t height);
