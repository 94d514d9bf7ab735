// The printed paper drawn in the calculator's picture: animated in a face's
// paper area (each line printed under the moving head, then advancing out of
// the printer), or as the newest dot rows in a skin's paper rectangle.
#pragma once
#include <cstdint>

struct paper_t;
struct kml_skin_t;
struct render_state_t;
struct face_paper_layers_t;

enum : uint32_t {
  PAPER_FACE_INK = 0xFF202020u,
  PAPER_FACE_BLUE_INK = 0xFF000080u,
  PAPER_FACE_PAPER = 0xFFFFFFF8u
};
enum { PAPER_SKIN_ROWS_MAX = 4096 };  // dot rows of a skin paper rectangle painted at most

// Seconds of a line's step in which the head sweeps; the rest of the step
// the paper advances.
#define PAPER_HEAD_SECONDS 0.44

// The phases of the current step: the advance fraction l (0..1) and the
// head position m (1 the right edge, 0 the left).
void paper_motion_phases(double advance_seconds, double* l, double* m);

// Draws the paper into the frame (render->frame, the base picture's size):
// into the face's paper area when `area` is present, else into the skin's
// paper rectangle; clears the redraw flag. False when it could not be drawn
// whole (the frame is then composed again).
bool paper_render_in_face(paper_t* paper, const kml_skin_t* skin, render_state_t* render,
                          const face_paper_layers_t* area);

// The face y of the paper's top edge at advance fraction l.
int32_t paper_top_y(const paper_t* paper, const kml_skin_t* skin, const face_paper_layers_t* area, double l);
// The point (picture coordinates) lies on printed paper.
bool paper_face_hit(const paper_t* paper, const kml_skin_t* skin, const face_paper_layers_t* area, int32_t x,
                    int32_t y);

// A skin's paper rectangle: the dot rows that fit it, the rows shown, the
// first picture row of paper, and the shown rows as pixels (count rows of
// 168 pixels, false for a count outside 1..the rows that fit).
int32_t paper_area_rows(const kml_skin_t* skin);
int32_t paper_visible_rows(const paper_t* paper, const kml_skin_t* skin);
int32_t paper_top_offset(const kml_skin_t* skin, int32_t rows);
bool paper_rows_argb(const paper_t* paper, const kml_skin_t* skin, uint32_t* pixels, int32_t count);
// Paper image row `row` (10 blank rows on top) at dot column `column`.
uint32_t paper_dot_pixel(const paper_t* paper, int32_t row, int32_t column);

// Where a skin's paper rectangle is painted at window scale, the calculator
// picture (frame_width x frame_height) being drawn at (x, y, width, height):
// the window rectangle of the paper and the rows shown at its bottom.
struct paper_window_plan_t {
  int32_t rows_fit;    // dot rows that fit the rectangle
  int32_t rows_shown;  // dot rows shown
  int32_t left, top, right, bottom;
  int32_t shown_height;  // pixels of the shown rows, aligned to the bottom
};
// False when nothing is painted: no skin paper rectangle (or a face paper
// area instead), an empty picture or rectangle, no rows to show, or more than
// PAPER_SKIN_ROWS_MAX rows fitting the rectangle.
bool paper_window_plan(const paper_t* paper, const kml_skin_t* skin, bool face_area, int32_t frame_width,
                       int32_t frame_height, int32_t x, int32_t y, int32_t width, int32_t height,
                       paper_window_plan_t* plan);
