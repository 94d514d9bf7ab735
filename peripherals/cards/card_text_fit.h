// Fitting a card's texts for drawing with a system font: the largest font
// height at which one line fits a box, and the lines of a key label laid
// out in its label box. The caller measures; nothing here knows a font.
#pragma once
#include <cstdint>

#include "render/textfit/text_fit.h"

// (user data, font height in pixels, UTF-8 text, line height out, text
// width out) -> false when the text cannot be measured at that height.
using card_font_measure_fn = bool (*)(void* user, int32_t height, const char* text, int32_t* line_height,
                                      int32_t* width);

// The first font height from start_height down to 1 whose line height is at
// most box_height and whose text is at most box_width wide; 0 when none.
int32_t card_font_fit(int32_t box_height, int32_t start_height, const char* text, int32_t box_width,
                      card_font_measure_fn measure, void* user);

enum { CARD_LABEL_SIZE_MIN = 8, CARD_LABEL_SIZE_MAX = 128, CARD_LABEL_LINES = 3 };

// A key label laid out in the box (x, y, width, height) shrunk by one pixel
// on each side, at sizes from max_size (kept within 8..128) down to 8, its
// shifted-function part first; lines from the first one that leaves the box
// are dropped. False when the label does not lay out at all.
bool card_label_layout(const int32_t box[4], int32_t max_size, const char* label, text_measure_fn measure,
                       void* user, text_fit_t* out);
