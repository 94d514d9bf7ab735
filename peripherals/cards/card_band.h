// Where a card is shown in a calculator face: the card band above the keys
// A to E with its title area and label boxes, how a skin or face places it,
// and the two geometric helpers of the card painting (rectangle overlap and
// an anti-aliased coverage mask of a polygon). Picture pixels throughout.
#pragma once
#include <cstdint>

#include "image/pixels/pixel_rect.h"

struct face_t;
struct face_layout_t;
struct kml_skin_t;

enum { CARD_BAND_KEYS = 5, CARD_POLYGON_MAX = 32, CARD_MASK_SIDE_MAX = 16384 };

// 162 signed 32-bit words: the band, the title area, the five label boxes,
// the four card settings of a skin, and an optional clip polygon.
struct card_band_layout_t {
  int32_t band[4];    // x, y, width, height
  int32_t title[4];   // x, y, width, height
  int32_t labels[CARD_BAND_KEYS][4];
  int32_t settings[4];  // minimum left inset of the title, two right insets, one unused
  int32_t polygon_count;  // 0: no polygon
  int32_t polygon_pad;
  double polygon[CARD_POLYGON_MAX * 2];  // x, y pairs
};
static_assert(sizeof(card_band_layout_t) == 162 * 4);

// The band computed from the five key rectangles of model "65", "67" or
// "97"; `clipped` (the face draws a clip polygon) skips the key width check.
bool card_band_layout(const char* model, int32_t width, int32_t height, const render_rect_t keys[CARD_BAND_KEYS],
                      bool clipped, card_band_layout_t* out);
// Completes a layout whose band is set: the title area and the label boxes.
bool card_band_labels(card_band_layout_t* layout, const render_rect_t keys[CARD_BAND_KEYS], int32_t pitch,
                      int32_t band_x);
// The face's "card_clip" polygon into the layout; nothing when there is none.
void card_band_clip(const face_t* face, const face_layout_t* layout, card_band_layout_t* out);

bool rects_overlap(const render_rect_t& a, const render_rect_t& b);
// An 8-bit coverage mask (width x rows bytes) of a polygon of 3 to 32 points
// (x, y pairs), non-zero winding, 16 sub-rows per pixel row.
bool polygon_coverage(const double* points, int32_t count, int32_t width, int32_t rows, uint8_t* mask);

// card_band_layout with the key width check on.
bool card_band_from_keys(const char* model, int32_t width, int32_t height, const render_rect_t keys[CARD_BAND_KEYS],
                         card_band_layout_t* out);
// The band of a face at a picture size (keys alone without a face): its
// card window rectangle, clip polygon and the items above the keys decide.
bool card_band_for_face(const char* model, int32_t width, int32_t height, const face_t* face,
                        const render_rect_t keys[CARD_BAND_KEYS], card_band_layout_t* out);
// The band of a skin: a KML card rectangle as it stands, else the face's or
// the keys' band.
bool card_band_for_skin(const char* model, const kml_skin_t* skin, const face_t* face, int32_t width, int32_t height,
                        const render_rect_t keys[CARD_BAND_KEYS], card_band_layout_t* out);
