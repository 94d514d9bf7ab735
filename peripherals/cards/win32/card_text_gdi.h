// A card's texts drawn with GDI in Segoe UI: fonts of a pixel height, the
// measuring functions of the text fitting, and a key label drawn in its box.
#pragma once
#include <windows.h>

#include <cstdint>

#include "render/textfit/text_fit.h"

// Segoe UI, normal weight, ClearType, of a line height in pixels.
HFONT card_font_create(int32_t height);
// card_font_measure_fn over a device context (user: the HDC).
bool card_font_measure_gdi(void* dc, int32_t height, const char* text, int32_t* line_height, int32_t* width);
// text_measure_fn over a device context (user: the HDC); false on invalid UTF-8.
bool label_measure_gdi(void* dc, const char* text, double size, text_metrics_t* out);
// Draws a key label in the box: the largest size from max_size down to 8
// that fits, the shifted-function part in gold, the rest in white.
void card_label_draw_gdi(HDC dc, const RECT& box, int32_t max_size, const char* label);
// Draws a UTF-8 text with DrawTextW; nothing on invalid UTF-8.
void card_text_draw_gdi(HDC dc, const char* text, RECT* rect, UINT format);
