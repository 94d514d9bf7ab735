// The painting steps of the frame composition, each on plain pixel buffers
// (0xAARRGGBB, rows of `width` words) and clipped to them.
#pragma once
#include <cstdint>

// Stores the colour word; points outside the frame are ignored.
void frame_store_pixel(uint32_t* frame, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t color);

// Fills the part of the rectangle inside the frame with the colour.
void frame_fill_rect(uint32_t* frame, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h,
                     uint32_t color);

// The x offset of digit i of a row of `count` digits: spread over `span`
// when the span is non-zero and there are two digits or more, else i times
// the pitch (the cell width when the pitch is below 1).
int32_t frame_digit_offset(int32_t i, int32_t count, int32_t span, int32_t pitch, int32_t cell_width);

// One annunciator from the annunciator image: the annunciator's rectangle
// (ax, ay, aw, ah) in display coordinates, the display's corner (dx, dy) in
// the frame. Image pixels of alpha 0 are skipped, and on bitmap skins also
// those lighter than 0x7F7F7F; the others blend the foreground colour in by
// their alpha.
void frame_draw_annunciator(uint32_t* frame, int32_t width, int32_t height, const uint32_t* image,
                            int32_t image_width, int32_t image_height, int32_t ax, int32_t ay, int32_t aw,
                            int32_t ah, int32_t dx, int32_t dy, uint32_t foreground, bool bitmap_skin);

// A switch position picture at (x, y): pixels of alpha 129 or more are
// copied, the others skipped (a hard threshold).
void frame_draw_switch(uint32_t* frame, int32_t width, int32_t height, const uint32_t* image, int32_t image_width,
                       int32_t image_height, int32_t x, int32_t y);

// A pressed key without a picture: the rectangle at half brightness, opaque.
void frame_darken_rect(uint32_t* frame, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h);

// A pressed key from its picture (w x h at (x, y)): every picture pixel that
// differs from the base picture there is stored.
void frame_draw_pressed_picture(uint32_t* frame, const uint32_t* base, int32_t width, int32_t height,
                                const uint32_t* picture, int32_t x, int32_t y, int32_t w, int32_t h);

// Puts the theme background behind every pixel that is not opaque.
void frame_apply_theme(uint32_t* frame, int64_t pixels, uint32_t theme);
