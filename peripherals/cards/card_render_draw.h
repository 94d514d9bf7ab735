// The card renderer's drawing state and the helpers its two card styles
// share: the fitting of one element, texts, rules and the emblem.
#pragma once
#include <cstdint>
#include <functional>

#include "peripherals/cards/card_render.h"
#include "render/markup/picture_canvas.h"

struct card_draw_t {
  const card_picture_t* pic;
  picture_canvas_t canvas;  // with the lower shift
  const card_band_fit_t* fit;
  double W, H, h;           // buffer width and height, design height
  double column_origin, column_pitch;
  uint32_t ink;             // the current ink of the HP-65 label texts
};

using card_element_fn = std::function<void(picture_canvas_t*)>;

// Fitted: measured, moved into the band or dropped (and counted).
void card_fitted(card_draw_t* d, picture_canvas_t* canvas, const card_element_fn& draw);
// In place: drawn only when it fits where it stands.
void card_in_place(card_draw_t* d, picture_canvas_t* canvas, const card_element_fn& draw);

double card_column_x(const card_draw_t* d, double column);
void card_draw_notches(card_draw_t* d, picture_canvas_t* canvas);
void card_draw_emblem(picture_canvas_t* canvas, double x, double y, double box_w, double box_h, uint32_t color,
                      bool mirror);
void card_draw_graphics(card_draw_t* d, picture_canvas_t* canvas, uint32_t color, uint32_t gold);
// Draws on the buffer turned by 180 degrees with the canvas arranged for
// it (lower-shift threshold from the other end, fit context turned).
void card_draw_turned(card_draw_t* d, const std::function<void(card_draw_t*, picture_canvas_t*)>& draw);
double card_text_width(const char* text, double size, double spacing);
bool card_is_big_sign(const char* text);
// The first line of a label (up to "\\", at most 95 bytes) and the rest.
const char* card_first_line(const char* text, char line[96]);

bool card_draw_hp65(card_draw_t* d);
bool card_draw_hp67(card_draw_t* d, uint32_t card_color);
