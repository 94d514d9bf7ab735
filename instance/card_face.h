// The card in the slot of an HP-65, HP-67 or HP-97 drawn in the calculator
// face above the keys A to E: where its band lies, which picture it shows,
// what the window draws for it (a fitted picture, or its text form), and a
// click on it, which switches between picture and text. Picture pixels for
// points on the face, window pixels for what is drawn.
#pragma once
#include <cstdint>
#include <vector>

#include "peripherals/cards/card_band.h"
#include "peripherals/cards/card_face_geometry.h"
#include "peripherals/cards/card_picture.h"
#include "peripherals/cards/card_render.h"
#include "peripherals/cards/card_text_fit.h"
#include "render/textfit/text_fit.h"

struct calc_t;
struct sim_t;

// What the window tells the card face: whether a newly chosen picture
// starts as text (the card pictures setting is off), and the program's
// folder, whose cards folder holds the collections.
struct card_face_host_t {
  bool (*text_by_default)(void* ctx);
  const char* (*program_folder)(void* ctx);
  void* ctx;
};
void card_face_set_host(const card_face_host_t* host);
// The window's skin (else its definition) is of that model.
bool card_face_model_is(const calc_t* calc, const char* model);

// The band of the window's skin for the key rectangles of A to E: a KML
// card rectangle, the face's card window, or the keys' own band.
bool card_band_for_window(const calc_t* calc, const render_rect_t keys[CARD_BAND_KEYS], card_band_layout_t* out);
// The band of the calculator's face; false without keys A to E or a band,
// or when the band would cover a key, a slide switch or the display.
bool card_face_band(const calc_t* calc, card_band_layout_t* out);

// The face picture of the process: chosen once per simulator (the window's
// calculator, its simulator and the slot's count of rebuilds, so that a new
// simulator at the address of a freed one is still a new one).
struct card_face_picture_t {
  bool chosen;
  const calc_t* calc;
  const sim_t* sim;
  uint32_t rebuilds;
  int32_t collection, card;  // the library card it came from, -1 when none
  card_picture_t picture;
  bool valid;
  bool text;  // shown as text even with a valid picture
};
const card_face_picture_t* card_face_picture();
void card_face_picture_select(calc_t* calc);
void card_face_picture_clear();
// A click at a picture point on the drawn card toggles picture and text;
// true when it did (the click is then no key press).
bool card_face_click(calc_t* calc, int32_t x, int32_t y);

// The card's text form in band rectangle R of face rectangle F: the name
// right-aligned in the title row, the title to its left, and the labels of
// the keys A to E in their boxes, all on black.
struct card_face_text_t {
  int32_t outline_count;  // the card outline in R, rounded
  int32_t outline[CARD_OUTLINE_POINTS][2];
  bool black_only;        // no font fits the title row: R is only filled black
  int32_t font_height;
  int32_t title_row[4];   // left, top, right, bottom of the row's inner height
  char name[64];          // "[name]", or empty
  int32_t name_left;      // where the right-aligned name starts
  char title[80];
  int32_t title_right;    // the title ends up to 3 pixels before the name
  int32_t label_boxes[CARD_BAND_KEYS][4];  // left, top, right, bottom
  int32_t label_size;     // largest label size, 3/4 of the title row
  char labels[CARD_BAND_KEYS][40];
};
bool card_face_text_layout(const calc_t* calc, const card_window_rect_t& R, const card_window_rect_t& F,
                           const card_band_layout_t& layout, card_font_measure_fn measure, void* user,
                           card_face_text_t* out);

// The card outline (HP-65 rules and clipped tabs) placed in a rectangle,
// points rounded; the count written.
int32_t card_face_outline(const card_window_rect_t& r, bool hp65, uint32_t clipped, int32_t points[][2]);

enum card_face_draw_kind_t {
  CARD_FACE_NOTHING = 0,
  CARD_FACE_BLEND = 1,   // premultiplied pixels blended at B (the clip polygon)
  CARD_FACE_MASKED = 2,  // pixels copied at B where their alpha is not 0
  CARD_FACE_TEXT = 3,    // the text form straight into B
};
// What the window draws for the card in face rectangle F.
struct card_face_plan_t {
  int32_t kind;
  card_window_rect_t face, band;  // F, and B clipped to
  card_band_layout_t layout;
  int32_t clip_count;  // 0, or a four-point outline of the corner insets (window pixels)
  int32_t clip[4][2];
  bool text_in_bitmap;  // BLEND: draw the text form into the bitmap, then card_face_plan_finish_text
  bool hp65;
  uint32_t clipped;
  std::vector<uint32_t> pixels;   // B's size, top-down
  std::vector<uint8_t> coverage;  // BLEND: the clip polygon's coverage of B
};
bool card_face_plan(calc_t* calc, const card_window_rect_t& F, card_face_plan_t* out);
// Premultiplies the text form drawn into the bitmap by the coverage alone.
void card_face_plan_finish_text(card_face_plan_t* plan);
