// The legend markup typesetter: a small TeX-like language of key legends and
// card labels (sub- and superscripts, fractions, stacks, keycaps, boxes,
// accents, variables and size changes) laid out on one baseline, drawn into
// a picture canvas or only measured.
#pragma once
#include <cstdint>

#include "render/markup/picture_canvas.h"

// Lays out text..end from pen x on baseline y at size s (pixels) with
// spacing d (times the size after every character); returns the advance.
// A null canvas only measures.
double markup_render(picture_canvas_t* canvas, const char* text, const char* end, double x, double y, double s,
                     double d, uint32_t color);

// markup_render over the whole NUL-terminated text.
double markup_draw(picture_canvas_t* canvas, const char* text, double x, double y, double s, double d, uint32_t color);

// The measured width less s x d.
double markup_width(const char* text, double s, double d);

// The brace closing the group opened just before text (nested braces
// counted), or end.
const char* markup_group_end(const char* text, const char* end);

// One character or shape; returns its advance. `variable` asks for the
// variable font.
double markup_glyph(picture_canvas_t* canvas, uint32_t c, double x, double y, double s, uint32_t color, bool variable);

// 'E', 'x', 'y' or 'z' for exactly "\var{" + letter + "}", else 0.
char markup_var_code(const char* text, const char* end);

// Drawing-wide switches of the card pictures: the arrow shapes, and the
// horizontal glyph scale that narrows a label too wide for its place.
void markup_set_card_pictures(bool on);
void markup_set_horizontal_scale(double scale);
