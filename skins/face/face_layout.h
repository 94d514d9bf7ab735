// A face laid out at a pixel size: the design-to-pixel transform, the pixel
// rectangles of keys, display, digits, annunciators, switches and paper,
// and every face item in pixels for the rasteriser. Nothing is drawn here.
#pragma once
#include <cstdint>

#include "skins/face/face.h"

enum { FACE_LAYOUT_MIN_SIDE = 64, FACE_LAYOUT_MAX_SIDE = 8192 };

struct face_transform_t {
  double sx, sy;  // horizontal and vertical scale
  double s;       // the uniform scale, the smaller of the two
  double ox, oy;
  bool stretched;
};

struct face_px_rect_t {
  int32_t x, y, w, h;
};

struct face_layout_item_t {
  int32_t kind;  // face_item_kind_t
  double x, y, w, h;  // pixels; a text's anchor point in x, y
  double radius, width;
  uint32_t fill, fill2;
  uint8_t gradient, horizontal;
  face_texture_t texture;  // the grid refers to the face's samples
  int32_t noise_x, noise_y;  // the texture's reference origin in pixels
  uint32_t stroke;
  double text_size, text_yscale;
  int32_t align, weight;
  const char* text;
  int32_t baseline;  // 0: y is the middle of the cap height
  int32_t switch_cond, switch_pos;
  uint8_t when_key;
  int32_t key_code, key_state;
  uint8_t anchored;
  uint8_t text_uniform;
  double uniform_ax, uniform_ay;
  int32_t tag;
  const uint8_t* own_font;
  uint64_t own_font_size;
  const face_path_cmd_t* cmds;
  int32_t cmd_count;
  double path_dx, path_dy, path_sx, path_sy;  // a point (X, Y) is drawn at (X*sx + dx, Y*sy + dy)
};

struct face_layout_t {
  int32_t width, height;
  double sx, sy, s, ox, oy;
  bool stretched;
  uint32_t background;

  int32_t key_count;
  int32_t key_codes[FACE_MAX_KEYS];
  face_px_rect_t keys[FACE_MAX_KEYS];
  face_px_rect_t key_covers[FACE_MAX_KEYS];

  face_px_rect_t display;
  face_px_rect_t dot_area;
  face_px_rect_t mag_window;
  uint32_t display_bg, display_fg;

  int32_t digit_count;
  face_px_rect_t digit_cell;  // the first cell
  int32_t digit_span, digit_pitch;
  double cell_window_w, cell_window_h, cell_window_x0, cell_window_y0;

  int32_t ann_count;
  int32_t ann_number[FACE_MAX_ANNUNCIATORS];
  uint8_t ann_bold[FACE_MAX_ANNUNCIATORS];
  int32_t ann_weight[FACE_MAX_ANNUNCIATORS];
  face_px_rect_t ann_rect[FACE_MAX_ANNUNCIATORS];  // relative to the display's corner
  double ann_text_size[FACE_MAX_ANNUNCIATORS], ann_yscale[FACE_MAX_ANNUNCIATORS];
  const char* ann_text[FACE_MAX_ANNUNCIATORS];

  const face_segment_t* segments[FACE_SEGMENTS];
  int32_t sign_segment;

  int32_t switch_count;
  int32_t switch_number[FACE_MAX_SWITCHES];
  face_px_rect_t switch_box[FACE_MAX_SWITCHES];
  face_px_rect_t switch_area[FACE_MAX_SWITCHES];
  int32_t switch_positions[FACE_MAX_SWITCHES];
  int32_t switch_default[FACE_MAX_SWITCHES];
  int32_t default_by_number[FACE_MAX_SWITCHES];
  uint8_t label_present[FACE_MAX_SWITCHES][FACE_SWITCH_POSITIONS];
  face_px_rect_t labels[FACE_MAX_SWITCHES][FACE_SWITCH_POSITIONS];

  uint8_t paper_present, paper_after_print;
  face_px_rect_t paper;
  face_px_rect_t head_cover;
  face_px_rect_t print_area;
  uint64_t head_first, head_end;
  int32_t head_anchor_x;
  int32_t head_travel;
  double ink_y;
  double travel_per_dot;

  uint8_t paperbutton_present;
  face_px_rect_t paperbutton;
  int32_t paperbutton_key;

  uint64_t item_count;
  face_layout_item_t* items;       // owned
  face_path_cmd_t* adjusted_cmds;  // owned, only for anchored paths of a stretched face

  double overlay_scale;
  uint8_t overlay_applied;               // a keyboard overlay rewrote the items
  uint8_t key_taken[FACE_MAX_KEYS];      // a board button of the overlay took the key over

  uint8_t compact_on;
  face_px_rect_t crop;
  int32_t collapse_x_start, collapse_y_start;
  double collapse_x_length, collapse_y_length;
};

// Lays the face out at width x height pixels (each 64 to 8192). False for an
// invalid size, digit cells of at most one pixel, a digit row that does not
// fit the display, or exhausted memory; the record is then cleared.
bool face_layout(const face_t* face, int32_t width, int32_t height, face_layout_t* layout);
// Frees the layout's owned arrays (the record is cleared).
void face_drop_layout_data(face_layout_t* layout);

bool face_layout_scale(const face_t* face, int32_t width, int32_t height, face_transform_t* out);
face_transform_t face_group_transform(face_transform_t t, const face_t* face, int32_t group, double x, double y);
face_transform_t face_anchor_transform(face_transform_t t, const face_t* face, int32_t group,
                                       const face_anchor_t* anchor, double x, double y);
face_px_rect_t face_rect_to_px(const face_transform_t& t, double x, double y, double w, double h);
face_px_rect_t face_layout_rect(const face_t* face, const face_transform_t& t, int32_t group, double x, double y,
                                double w, double h);
void face_path_anchor_adjust(const face_transform_t& t, const face_path_anchor_t* anchor, double* x, double* y);
// The box of all present segments' outline points in cell design units.
bool face_segment_bounds(const face_t* face, face_rect_t* box);
// Widens the annunciator labels to their ink (through the font services;
// nothing without them): each label symmetrically to its own ink, then all
// labels vertically by the largest vertical overhang. Dot-matrix faces
// measure the ink beyond the label rectangles too.
void face_annunciator_fit_ink(const face_t* face, face_layout_t* layout);
// Rounded to the nearest integer, halves away from zero.
int32_t face_nearest(double v);

// Maps a laid-out item from one pixel rectangle onto another (keys of one
// face onto keys of another). False, leaving the item alone, when the from
// rectangle is empty in either direction: the caller drops such an item.
bool face_layout_item_remap(face_layout_item_t* item, const face_px_rect_t& from, const face_px_rect_t& to);
