// Drawing the display lines into the dot picture.
#pragma once
#include <cstdint>

#include "render/dm/dm_lcd.h"
#include "render/dm/dm_line.h"

// Ignores dots outside columns 0..84 and rows 0..16.
void dm_set_dot(dm_picture_t* picture, int32_t x, int32_t y);
bool dm_dot(const dm_picture_t* picture, int32_t x, int32_t y);
void dm_draw_glyph(dm_picture_t* picture, int32_t x, int32_t y, int32_t code);
void dm_draw_text(dm_picture_t* picture, const dm_line_t* line);
// Clears the picture and draws the upper line a and the lower line b.
void dm_render_lines(const dm_line_t* a, const dm_line_t* b, dm_picture_t* picture);
// The picture of the LCD words with the upper line that the value decoding
// gave (its error text or program step take its place when the LCD shows
// one); all words 0 give a blank picture.
void dm_picture_from_lcd(const uint32_t* words, const dm_facts_t* facts, dm_line_t* value_line,
                         dm_picture_t* picture);
