// Mapping the card band from picture pixels into the window's face
// rectangle, and whether a click lands on the drawn card.
#pragma once
#include <cstdint>

#include "peripherals/cards/card_band.h"

// Left, top, right, bottom in window pixels.
struct card_window_rect_t {
  int32_t left, top, right, bottom;
};

// A picture rectangle in the face rectangle F (window pixels) of a picture
// width x height pixels large, each edge rounded to the nearest integer.
card_window_rect_t card_face_rect(const render_rect_t& r, const card_window_rect_t& face, int32_t picture_width,
                                  int32_t picture_height);
// The polygon in window pixels less (dx, dy).
void card_band_polygon_scale(const double* polygon, int32_t count, const card_window_rect_t& face,
                             int32_t picture_width, int32_t picture_height, double dx, double dy, double* out);
// The band's x and width replaced by the clip polygon's horizontal extent.
void card_band_polygon_extent(card_band_layout_t* layout);
// The picture point lies on the card: inside the band and, with a clip
// polygon, inside it (non-zero winding, points rounded to whole pixels).
bool card_band_hit(const card_band_layout_t* layout, int32_t x, int32_t y);
