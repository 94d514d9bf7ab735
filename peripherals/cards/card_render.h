// Drawing a card picture into ARGB pixels: outline, notches, emblem, id,
// title, key labels, side marks, graphics and legends; fitted into a face's
// card band through a fit context that moves or drops each element.
#pragma once
#include <cstdint>

#include "peripherals/cards/card_band.h"
#include "peripherals/cards/card_picture.h"

struct picture_canvas_t;

enum : uint32_t {
  CARD_COLOR_BLACK = 0xFF0F0F0F,
  CARD_COLOR_LIGHT = 0xFFFBFAF6,
  CARD_INK_LIGHT = 0xFFF3F1EA,
  CARD_INK_DARK = 0xFF161616,
  CARD_COLOR_GOLD = 0xFFD0BF1B,
  CARD_COLOR_EDGE = 0xFF686866,
  CARD_COLOR_TAB = 0xFF64625C,
  CARD_COLOR_IN_FACE = 0xFF393836,
};

// Where a picture lies in a band and what it must keep clear of.
struct card_band_fit_t {
  int32_t polygon_count;  // 0: no polygon
  double polygon[CARD_POLYGON_MAX * 2];  // band coordinates
  const card_picture_t* picture;
  int32_t* counters;  // none, or elements placed and elements dropped
  int32_t x_offset, y_offset;  // the picture's origin in the band
  int32_t band_height;         // band rows spanned by the picture's height
  int32_t dest_width, dest_height;
  int32_t top_limit;  // no element may start above this picture row
  uint8_t turned;
  uint8_t band_mode;
};

bool card_picture_render(const card_picture_t* picture, uint32_t* pixels, int32_t width, int32_t height,
                         uint32_t background, uint32_t card_color, const card_band_fit_t* fit, double column_origin,
                         double column_pitch);
// The preview form: card colour 0xFF0F0F0F, no fitting, default columns.
bool card_picture_render_plain(const card_picture_t* picture, uint32_t* pixels, int32_t width, int32_t height,
                               uint32_t background);

// The outline with rounded, clipped or intact corners (bit 0 tab 1 not
// intact, bit 1 tab 2 not intact); room for CARD_OUTLINE_POINTS points.
enum { CARD_OUTLINE_POINTS = 96 };
struct card_point_t {
  double x, y;
};
int32_t card_outline_points(double width, double height, bool hp65, uint32_t clipped, double inset,
                            card_point_t* points);
int32_t card_picture_outline(double width, double height, bool hp65, uint32_t clipped, card_point_t* points);
double card_kind_factor(const card_picture_t* picture);

// Turns a buffer by 180 degrees.
void reverse_pixels(uint32_t* pixels, int64_t count);
// Sets every pixel outside the outline to the value.
void card_mask_outside(uint32_t* pixels, int32_t width, int32_t height, const card_point_t* points, int32_t count,
                       uint32_t value);

// Renders a picture into a card band of a x b pixels (cleared first) so that
// its key columns sit over the keys whose label-box centres are dA and dE;
// `slot` is false on the HP-97. The polygon (band pixels) may be none.
bool card_picture_fit(const card_picture_t* picture, uint32_t* pixels, int32_t a, int32_t b, bool slot, double dA,
                      double dE, const double* polygon, int32_t polygon_count, int32_t* counters);
