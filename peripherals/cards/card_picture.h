// The picture of a magnetic card: what is printed on it (style, id, title,
// key labels, code notches, graphics and legends), read from the card's
// ".vector" file or made from its label, and the positions of its notches.
#pragma once
#include <cstddef>
#include <cstdint>

#include "peripherals/cards/card_info.h"

enum {
  CARD_PICTURE_GRAPHICS = 16,
  CARD_PICTURE_LEGENDS = 16,
  CARD_PICTURE_LABEL = 96,
  CARD_PICTURE_LINE_MAX = 65535,
  CARD_PICTURE_FILE_MAX = 16 * 1024 * 1024,
  CARD_NOTCHES_MAX = 13,
};

struct card_picture_graphic_t {
  int32_t row;  // 0 the f row, 1 any other row, 2 the title
  int32_t key;  // 0..4 for A..E, -1 the title
  bool gold;
  bool winding;  // non-zero winding rule, else even-odd
  char* path;    // owned by the picture
};

struct card_picture_legend_t {
  int32_t x, y, size;  // 1/10000 of the card width
  int32_t graphic;     // 1-based graphic it follows, 0 none
  bool gold;
  char text[96];
};

struct card_picture_t {
  int32_t template_hp65;
  bool translated;
  bool badge_right;
  bool label;
  bool badge_none;
  int32_t band_from;
  int32_t column_a;
  int32_t column_pitch;
  bool rotate;
  bool reversible;
  uint32_t track;
  bool tab1_intact, tab2_intact;
  bool star;
  bool title_gold;
  int32_t title_centre;
  int32_t id_right;
  int32_t id_shift;
  int32_t title_shift;
  int32_t label_shift;
  char edge[32];
  char id[32];
  char title[192];
  char turned[128];
  char f_row[CARD_LABELS][CARD_PICTURE_LABEL];
  char n_row[CARD_LABELS][CARD_PICTURE_LABEL];
  int32_t scale;  // percent, 0 means 100
  uint32_t template_code;
  uint32_t pac_number;
  uint32_t card_number;
  int32_t graphic_count;
  card_picture_graphic_t graphics[CARD_PICTURE_GRAPHICS];
  int32_t legend_count;
  card_picture_legend_t legends[CARD_PICTURE_LEGENDS];
};

// Frees the graphics' path texts and zeroes the whole picture.
void card_picture_clear(card_picture_t* picture);
// Reads the first section of a .vector text (the picture must be clear);
// true when that section sets an id, a title, a graphic or a legend.
bool card_picture_parse_text(const char* text, size_t size, card_picture_t* picture);
// card_picture_parse_text over a file.
bool card_picture_parse(const char* path, card_picture_t* picture);
// Clears the picture and reads the card file's path followed by ".vector";
// both tabs then show clipped.
bool card_picture_load(const char* card_path, card_picture_t* picture);
// Splits "a|b|c" into the five labels of a row.
void card_picture_key_row(const char* line, char row[CARD_LABELS][CARD_PICTURE_LABEL]);

// What the face knows of the card in the slot when a picture is made from
// its label or refreshed.
struct card_label_source_t {
  const card_info_t* info;
  bool hp65;        // the calculator is an HP-65
  int32_t scale;    // the skin's card scale, 0 means 100
};
// loaded: refresh the face fields of a picture read from a file; else make
// a label picture from the card information.
void card_picture_from_label(const card_label_source_t* source, card_picture_t* picture, bool loaded);

// The x positions (1/10000 of the card width) of the notches along the top
// edge; the count written (0: none).
int32_t card_notch_positions(const card_picture_t* picture, double positions[CARD_NOTCHES_MAX]);
