// What lies under a point of the skin picture: a button (with the gap rule
// that gives points between keys to the nearer key), a slide switch or one
// of its position labels, or the paper button. Points are in the picture's
// pixels.
#pragma once
#include <cstdint>

struct calc_t;
struct kml_skin_t;
struct kml_button_t;
struct render_rect_t;

// x0 <= x < x0 + w and y0 <= y < y0 + h, for a positive width and height.
bool rect_contains(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t w, int32_t h);
// Halves a digit cell in place (rounding up), lowering it by half of what
// its height lost; one digit is also centred horizontally and gives 0, two
// or more give the span of the row, count x w - new w.
int32_t rect_halve(render_rect_t* rect, int32_t count);

// The calculator key code of a button: its keycode when given, else its scan code.
int32_t skin_button_code(const kml_button_t* button);

const kml_button_t* skin_button_at(calc_t* calc, int32_t x, int32_t y);
bool skin_button_hit(calc_t* calc, int32_t x, int32_t y);
// The first switch slot (0..3) whose rectangle holds the point, or -1.
int switch_rect_hit(calc_t* calc, int32_t x, int32_t y);
// A position label under the point: 0 none; 1 the position the switch is
// in (nothing moves); else 2, and with `move` the switch goes to that
// position.
int switch_hit(calc_t* calc, int32_t x, int32_t y, bool move);
bool skin_area_hit(calc_t* calc, int32_t x, int32_t y);
bool skin_point_is_active(calc_t* calc, int32_t x, int32_t y);
bool skin_point_in_control(const kml_skin_t* skin, int32_t x, int32_t y);
// The first switch slot whose rectangle holds the point and that is bound to
// the ext_flag bit, or -1.
int switch_at_point(calc_t* calc, int32_t x, int32_t y);
// The point lies on the skin's card band (its card rectangle).
bool skin_card_hit(const calc_t* calc, int32_t x, int32_t y);
// A button or an area lies under the point.
bool skin_button_or_area_at(calc_t* calc, int32_t x, int32_t y);
