// What the painting and the display fitting ask of the face layout.
#pragma once
#include <cstdint>

struct face_t;
struct face_layout_t;
struct render_rect_t;

// The face's content size in pixels at design size; 0 without a face.
int32_t face_content_width(const face_t* face);
int32_t face_content_height(const face_t* face);

// The magnified display fit: for the display rectangle, the lit box of the
// digits (x, y, cell width, cell height), the pitch, the digit count and the
// annunciator rectangles (relative to the display's corner, at most 16 are
// used), a new corner for the lit box, horizontal and vertical scales and a
// pitch. False when no fit larger than the digits is found.
struct face_fit_t {
  double x, y;
  double scale_x, scale_y;
  double pitch;
};
bool face_fit_display(const render_rect_t* display, const render_rect_t* digits, double pitch, int32_t count,
                      const render_rect_t* annunciators, int32_t annunciator_count, face_fit_t* fit);

// Where annunciator `index` of the layout (0 .. count - 1) lies in the frame:
// the display origin plus the label rectangle; false when the layout has no
// such annunciator or it has no label text to mask.
bool face_layout_annunciator(const face_layout_t* layout, int32_t index, render_rect_t* rect);
