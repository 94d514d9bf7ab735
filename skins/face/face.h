// Vector faces: the parsed record of a .face file, its items and the
// operations on it. The language is read by face_parse*.cpp, the whole-file
// checks are in face_load.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
  FACE_MAX_FILE_SIZE = 1048576,
  FACE_MAX_FONT_SIZE = 4194304,
  FACE_MAX_FIELDS = 128,
  FACE_MAX_COLORS = 128,
  FACE_NAME_MAX = 32,
  FACE_MAX_ITEMS = 4096,
  FACE_MAX_KEYS = 96,
  FACE_SEGMENTS = 17,
  FACE_MAX_SEGMENT_POINTS = 60,
  FACE_MAX_HOLES = 4,
  FACE_MAX_ANNUNCIATORS = 16,
  FACE_MAX_SWITCHES = 4,
  FACE_SWITCH_POSITIONS = 4,
  FACE_MAX_SWITCH_LABELS = 16,
  FACE_MAX_COMPACT_GROUPS = 64,
  FACE_MAX_PATH_COMMANDS = 65536,
  FACE_FONT_SLOTS = 4,
  FACE_ERROR_MAX = 512,
};

enum face_item_kind_t : int32_t {
  FACE_ITEM_RECT = 1,
  FACE_ITEM_ELLIPSE = 2,
  FACE_ITEM_LINE = 3,
  FACE_ITEM_TEXT = 4,
  FACE_ITEM_PATH = 5,
};

enum face_tag_t : int32_t {
  FACE_TAG_NONE = 0,
  FACE_TAG_FRAME = 1,
  FACE_TAG_PANEL = 2,
  FACE_TAG_LEGEND = 3,
  FACE_TAG_DISPLAY_FRAME = 4,
  FACE_TAG_OVERLAY_UP = 5,
  FACE_TAG_OVERLAY_DOWN = 6,
  FACE_TAG_KEY_LEGEND = 7,
  FACE_TAG_WORDMARK = 8,
  FACE_TAG_KEY_FRONT = 9,
};

enum face_texture_kind_t : int32_t {
  FACE_TEXTURE_NONE = 0,
  FACE_TEXTURE_SHEEN = 1,
  FACE_TEXTURE_BRUSHED = 2,
  FACE_TEXTURE_GRAIN = 3,
};

enum face_path_cmd_kind_t : int32_t {
  FACE_PATH_MOVE = 1,
  FACE_PATH_LINE = 2,
  FACE_PATH_QUAD = 3,
  FACE_PATH_CUBIC = 4,
};

struct face_anchor_t {
  uint8_t set;
  uint8_t compact_x;
  double ax, ay;
  double compact_ax, compact_ay;
};

struct face_axis_anchor_t {
  double x, y;
  uint8_t x_set, y_set;
};

struct face_texture_t {
  int32_t kind;  // face_texture_kind_t
  int32_t strength;  // 0..32
  int32_t scale;
  int32_t grain_density;  // 0..12
  uint8_t phase_item;
  uint8_t is_signed;
  int32_t fade_height;  // 0 none
  int32_t signed_density;  // 0..256
  int32_t grid_cols, grid_rows;
  uint8_t* grid;  // cols x rows samples, owned by the face item
  int32_t adaptive;  // -1 adaptive (in the face); the reference height in a layout
  int32_t dx, dy;  // brushed direction, about 4096 x (-sin, cos)
  uint32_t seed;
};

struct face_path_cmd_t {
  int32_t kind;  // face_path_cmd_kind_t
  double x, y;
  double c1x, c1y;
  double c2x, c2y;
};

struct face_path_anchor_t {
  double ax, ay;
  uint8_t x_set, y_set;
  int32_t first, end;  // the commands first..end-1
};

struct face_item_t {
  int32_t kind;  // face_item_kind_t
  double x, y, w, h;
  double radius, width;
  uint32_t fill, fill2, stroke;
  uint8_t gradient, horizontal;
  double text_size, text_yscale;
  face_texture_t texture;
  int32_t align;  // 0 left, 1 center, 2 right
  int32_t weight;  // 0..3
  char* text;
  int32_t switch_cond;  // switch number + 1, 0 unconditional
  int32_t switch_pos;
  uint8_t when_key;
  int32_t key_code;
  int32_t key_state;  // 0 up, 1 down
  int32_t line;
  int32_t tag;
  int32_t group;
  face_anchor_t anchor;
  uint8_t uniform;
  double uniform_ax, uniform_ay;
  uint8_t line_anchors;
  face_axis_anchor_t start_anchor, end_anchor;
  face_path_cmd_t* cmds;
  int32_t cmd_count, cmd_cap;
  face_path_anchor_t* path_anchors;
  int32_t path_anchor_count, path_anchor_cap;
};

struct face_rect_t {
  double x, y, w, h;
};

struct face_compact_group_t {
  char name[FACE_NAME_MAX];
  double dx, dy;
  uint8_t hide;
  int32_t action_line;  // 0 no action
};

struct face_collapse_t {
  double start, length;
  int32_t line;  // 0 not declared
};

struct face_segment_t {
  int32_t count;
  double x[FACE_MAX_SEGMENT_POINTS], y[FACE_MAX_SEGMENT_POINTS];
  int32_t hole_count;
  int32_t hole_points[FACE_MAX_HOLES];
  double hole_x[FACE_MAX_HOLES][FACE_MAX_SEGMENT_POINTS], hole_y[FACE_MAX_HOLES][FACE_MAX_SEGMENT_POINTS];
};

struct face_t {
  uint8_t stretch_exact;
  uint8_t stretch_controls;
  double width, height;
  double aspect_min, aspect_max;
  double overlay_scale;  // 0 unset
  uint32_t background;  // 0 unset
  char* font_path[FACE_FONT_SLOTS];
  uint8_t* font_data[FACE_FONT_SLOTS];
  uint64_t font_size[FACE_FONT_SLOTS];
  char color_names[FACE_MAX_COLORS][FACE_NAME_MAX];
  uint32_t color_values[FACE_MAX_COLORS];
  int32_t color_count;
  face_item_t* items;
  uint64_t item_count, item_cap;
  int32_t cur_tag;
  face_anchor_t cur_anchor;

  int32_t key_count;
  int32_t key_codes[FACE_MAX_KEYS];
  face_anchor_t key_anchor[FACE_MAX_KEYS];
  face_rect_t key_cover[FACE_MAX_KEYS];
  double key_travel_x[FACE_MAX_KEYS], key_travel_y[FACE_MAX_KEYS];
  double key_x[FACE_MAX_KEYS], key_y[FACE_MAX_KEYS], key_w[FACE_MAX_KEYS], key_h[FACE_MAX_KEYS];
  uint8_t key_pressed_art[FACE_MAX_KEYS];

  uint8_t display_present;
  uint8_t paper_present;
  uint8_t paper_after_print;
  face_rect_t paper;

  uint8_t printhead_open, printhead_present;
  uint64_t printhead_first, printhead_end;
  double printhead_ax, printhead_ay;
  face_rect_t printhead_cover;
  double printhead_travel, printhead_ink_bottom;
  int32_t printhead_line;

  uint8_t paperbutton_present;
  int32_t paperbutton_key;  // key index + 1, 0 none
  face_rect_t paperbutton;

  face_rect_t display;
  double mag_left, mag_right, mag_top, mag_bottom;  // bottom 0 = none
  face_anchor_t display_anchor;
  uint32_t display_bg, display_fg;

  int32_t digit_count;
  double digits_x, digits_y, cell_w, cell_h;
  int32_t matrix_cols, matrix_rows;

  uint8_t compact_present;
  face_rect_t compact;
  uint8_t compact_on;
  face_compact_group_t groups[FACE_MAX_COMPACT_GROUPS + 1];
  int32_t group_count;
  int32_t cur_group;
  int32_t key_group[FACE_MAX_KEYS];
  int32_t display_group;
  int32_t ann_group[FACE_MAX_ANNUNCIATORS];
  face_collapse_t collapse_x, collapse_y;

  face_segment_t segments[FACE_SEGMENTS];
  uint8_t segment_present[FACE_SEGMENTS];

  int32_t ann_count;
  int32_t ann_number[FACE_MAX_ANNUNCIATORS];
  double ann_x[FACE_MAX_ANNUNCIATORS], ann_y[FACE_MAX_ANNUNCIATORS];
  double ann_w[FACE_MAX_ANNUNCIATORS], ann_h[FACE_MAX_ANNUNCIATORS];
  double ann_size[FACE_MAX_ANNUNCIATORS], ann_yscale[FACE_MAX_ANNUNCIATORS];
  char* ann_text[FACE_MAX_ANNUNCIATORS];
  uint8_t ann_bold[FACE_MAX_ANNUNCIATORS];
  int32_t ann_weight[FACE_MAX_ANNUNCIATORS];

  int32_t sign_segment;  // 0 none, 1..17

  int32_t switch_count;
  int32_t switch_number[FACE_MAX_SWITCHES], switch_positions[FACE_MAX_SWITCHES], switch_default[FACE_MAX_SWITCHES];
  face_rect_t switch_box[FACE_MAX_SWITCHES];
  face_rect_t switch_area[FACE_MAX_SWITCHES];
  face_anchor_t switch_anchor[FACE_MAX_SWITCHES];

  int32_t label_count;
  int32_t label_switch[FACE_MAX_SWITCH_LABELS], label_position[FACE_MAX_SWITCH_LABELS];
  face_rect_t label_rect[FACE_MAX_SWITCH_LABELS];
  face_anchor_t label_anchor[FACE_MAX_SWITCH_LABELS];
  int32_t label_line[FACE_MAX_SWITCH_LABELS];

  uint8_t slot_label_present[FACE_MAX_SWITCHES][FACE_SWITCH_POSITIONS];
  face_rect_t slot_label[FACE_MAX_SWITCHES][FACE_SWITCH_POSITIONS];
  face_anchor_t slot_label_anchor[FACE_MAX_SWITCHES][FACE_SWITCH_POSITIONS];
};

// What face_load asks of the font layer, which sits above the skins and
// installs this table: validate checks the fonts once they are read (true
// when usable, else false with its message in text); text_advance gives a
// text's width in the face's regular font at a size (design units).
// annunciator_ink gives the ink box of every annunciator label of a layout
// in picture coordinates (all zero without ink), drawn over the display or,
// with overhang, over three times each label's rectangle.
struct face_layout_t;
struct face_px_rect_t;
struct face_font_services_t {
  bool (*validate)(const face_t* face, char* text, size_t size);
  double (*text_advance)(const face_t* face, const char* text, double size);
  bool (*annunciator_ink)(const face_t* face, const face_layout_t* layout, bool overhang, face_px_rect_t* boxes);
};
// Installs the table (none: fonts are only checked for their size, and
// texts of pressed-key artwork count as having no width).
void face_set_font_services(const face_font_services_t* services);
const face_font_services_t* face_font_services();

// Reads and checks a face file; none on failure with one "%s:%d: %s"
// message in error (line 0 when the file could not be read).
face_t* face_load(const char* path, char* error, size_t size);
// The face that a KML skin names, a plain file name beside the KML file.
face_t* face_load_beside(const char* kml_path, const char* name, char* error, size_t size);
void face_destroy(face_t* face);
// True when the two faces of a portrait/landscape pair describe one calculator.
bool face_pair_check(const face_t* a, const face_t* b, char* error, size_t size);
int32_t face_key_index(const face_t* face, int32_t code);
int32_t face_switch_index(const face_t* face, int32_t number);
bool face_color_named(const face_t* face, const char* name, uint32_t* color);
bool face_get_matrix(const face_t* face, int32_t* cols, int32_t* rows);
void face_set_compact(face_t* face, bool on);
// 0 regular, 1 bold, 2 medium, 3 book; -1 for any other text.
int face_weight_index(const char* text);
