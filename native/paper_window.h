// The paper window's logic: the scroll position that follows new print, the
// scroll and wheel steps, where a click tears the paper off, the dots'
// rectangles, the popup menu and the paper style the settings choose.
#pragma once
#include <cstdint>

struct calc_t;
struct paper_t;
struct printer_view_t;

// What the window showed last, and where it is scrolled to.
struct paper_scroll_t {
  const void* shown;  // the calculator shown last, none at first
  int32_t rows;       // its row count then
  uint32_t change_count;
  int32_t width, height;  // client size then
  int32_t position;       // scroll position in pixels
  int32_t wheel;          // mouse-wheel remainder
};

// The paper's height in pixels at client width `width`.
int32_t paper_window_height(int32_t rows, int32_t width);
// The largest scroll position.
int32_t paper_scroll_max(int32_t rows, int32_t width, int32_t height);
// Recomputes the position for the calculator now shown (`calc` none without
// one) at the client size: at the bottom it follows new print; otherwise a
// wider window keeps the same part of the paper at the top.
void paper_scroll_update(paper_scroll_t* s, const void* calc, int32_t rows, uint32_t change_count, int32_t width,
                         int32_t height);
// The window must be refreshed: another calculator or another change count.
bool paper_scroll_stale(const paper_scroll_t* s, const void* calc, uint32_t change_count);

enum paper_scroll_action_t : int {
  PAPER_SCROLL_LINE_UP,
  PAPER_SCROLL_LINE_DOWN,
  PAPER_SCROLL_PAGE_UP,
  PAPER_SCROLL_PAGE_DOWN,
  PAPER_SCROLL_TOP,
  PAPER_SCROLL_BOTTOM,
  PAPER_SCROLL_TRACK
};
// Applies a scroll bar action (`track` the thumb's position) and clamps.
void paper_scroll_apply(paper_scroll_t* s, int32_t rows, paper_scroll_action_t action, int32_t track);
// Applies a wheel delta (120 a notch, 40 pixels).
void paper_scroll_wheel(paper_scroll_t* s, int32_t rows, int32_t delta);

// The client point lies on the printed part of the paper.
bool paper_window_on_print(const paper_scroll_t* s, int32_t rows, int32_t x, int32_t y);

// A dot's rectangle in the client area (right and bottom exclusive).
struct paper_dot_rect_t {
  int32_t left, top, right, bottom;
};
// The lines to draw at the scroll position: [first, end).
void paper_window_lines(const paper_scroll_t* s, int32_t rows, int32_t* first, int32_t* end);
paper_dot_rect_t paper_window_dot(const paper_scroll_t* s, int32_t line, int32_t column, int32_t row);

// The popup menu of the window, ended by an entry with id 0 and no text; a
// separator has id 0 and a text "-".
struct paper_popup_item_t {
  int32_t id;
  const char* text;
};
const paper_popup_item_t* paper_popup_items();

// The paper is drawn with the printer font under these settings flags.
bool paper_window_uses_font(const printer_view_t* view, uint32_t flags);
uint32_t paper_window_ink(uint32_t flags);  // 0x00RRGGBB
// Sets the face paper's ink and style from the settings flags (before the
// calculator's picture is composed).
void paper_face_style_apply(calc_t* calc, uint32_t flags);
// The client rectangle to invalidate for the face's paper strip, the picture
// (picture_width x picture_height) being drawn into fit[4] (left, top, right,
// bottom); false without a face paper area.
bool paper_strip_client_rect(const calc_t* calc, const int fit[4], int32_t picture_width, int32_t picture_height,
                             int rect[4]);
