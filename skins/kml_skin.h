// KML skins: the parsed record of a skin file, its command lists and the
// operations on the record. The language itself is read by kml_parser.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
  KML_MAX_FILE_SIZE = 1048576,
  KML_MAX_BUTTONS = 256,
  KML_SEGMENTS = 17,  // segments a..q
  KML_ANNUNCIATORS = 16,
  KML_SWITCHES = 4,
  KML_SWITCH_POSITIONS = 4,
  KML_DISPLAY_COLORS = 16,
  KML_GLOBAL_COLORS = 2,
  KML_FACES = 2,
};

enum kml_command_kind_t : int32_t {
  KML_CMD_MAP = 1,
  KML_CMD_PRESS = 2,
  KML_CMD_RELEASE = 3,
  KML_CMD_SETFLAG = 4,
  KML_CMD_RESETFLAG = 5,
  KML_CMD_MENUITEM = 6,
  KML_CMD_IFFLAG = 7,
  KML_CMD_IFPRESSED = 8,
};

enum kml_segment_kind_t : int32_t { KML_SEGMENT_SCALED = 0, KML_SEGMENT_LINE = 1, KML_SEGMENT_RECT = 2 };

enum kml_orientation_t : uint32_t { KML_ORIENTATION_NONE = 0, KML_ORIENTATION_HORIZONTAL = 1, KML_ORIENTATION_VERTICAL = 2 };

// One command of a scan code or button hook; lists are chains in source order.
struct kml_command_t {
  kml_command_t* next;
  int32_t kind;        // kml_command_kind_t
  int32_t value;       // the first number (the key of map)
  int32_t map_target;  // the second number of map
  kml_command_t* then_list;
  kml_command_t* else_list;  // may be empty
};

struct kml_scancode_t {
  kml_scancode_t* next;
  int32_t key;
  kml_command_t* commands;
};

struct kml_point_t {
  int32_t x, y;
};

struct kml_size_t {
  int32_t w, h;
};

struct kml_given_point_t {
  uint8_t given;
  int32_t x, y;
};

struct kml_given_size_t {
  uint8_t given;
  int32_t w, h;
};

struct kml_rect_t {
  uint8_t given;
  int32_t x, y, w, h;
};

struct kml_color_t {
  int32_t red, green, blue;
};

struct kml_segment_t {
  int32_t red, green, blue;
  int32_t kind;  // kml_segment_kind_t
  int32_t x, y, w, h;  // own rectangle, line and rect kinds only
};

struct kml_annunciator_t {
  kml_size_t size;
  kml_point_t offset;  // where it is drawn
  kml_point_t down;    // where its lit picture lies in the annunciator image
};

struct kml_button_t {
  int32_t scancode;
  int32_t type;
  char* image;
  kml_size_t size;
  kml_point_t offset;
  kml_point_t down;  // offset of the pressed picture
  int32_t cover_x, cover_y, cover_w, cover_h;
  bool is_virtual;
  bool nohold;
  uint8_t keycode_given;
  int32_t keycode;
  kml_command_t* onup;
  kml_command_t* ondown;
};

struct kml_switch_position_t {
  char* image;
  uint8_t flag_given;
  int32_t flag;
  uint8_t offset_given;
  kml_point_t offset;
  kml_command_t* command_lists[2];  // owned; nothing fills them yet
};

struct kml_switch_t {
  kml_size_t size;
  kml_point_t offset;
  int32_t default_position;  // 0..3
  kml_switch_position_t* positions[KML_SWITCH_POSITIONS];
  uint8_t label_given[KML_SWITCH_POSITIONS];
  kml_point_t label_offset[KML_SWITCH_POSITIONS];
  kml_size_t label_size[KML_SWITCH_POSITIONS];
};

struct kml_skin_t {
  char* title;
  char* label;
  char* author;
  char* model;
  char* image;
  char* image_credit;
  char* overlay_default_image;
  char* face;
  bool dm_style;
  char* second_face;
  char* hardware;
  char* rom;
  int32_t transparency_set;
  int32_t transparency;
  kml_color_t* colors[KML_GLOBAL_COLORS];
  int32_t debug_level;
  uint32_t orientation;  // kml_orientation_t
  kml_rect_t paper;
  bool paper_after_print;
  kml_rect_t card;
  int32_t card_scale;  // 1..100, 0 when not given
  int32_t card_clip[4];
  kml_rect_t paper_button;
  int32_t paper_button_key;  // 1 + button index, 0 none
  kml_given_point_t background_offset;
  kml_given_size_t background_size;
  int32_t digit_count;
  kml_size_t digit_size;
  kml_point_t digit_offset;
  int32_t digit_pitch, digit_span;
  char* segments_image;
  kml_given_point_t segments_offset;
  kml_given_size_t segments_size;
  kml_segment_t* segments[KML_SEGMENTS];
  bool scaled_segments;
  bool char_default_set;
  uint32_t char_default_mask;
  bool char_set[256];
  uint32_t char_masks[256];
  bool display_transparent;
  bool segments_alpha;
  int32_t sign_segment;  // 0 none, 1..17 = a..q
  int32_t zoom;
  int32_t matrix_cols, matrix_rows, matrix_width, matrix_height;
  int32_t terminal_cols, terminal_rows;
  kml_size_t display_size;
  kml_point_t display_offset;
  kml_color_t* display_colors[KML_DISPLAY_COLORS];
  char* annunciator_image;
  kml_annunciator_t* annunciators[KML_ANNUNCIATORS];
  kml_switch_t* switches[KML_SWITCHES];
  int32_t button_count;
  kml_button_t* buttons[KML_MAX_BUTTONS];
  kml_scancode_t* scancodes_head;
  kml_scancode_t* scancodes_tail;
};

// What a parse reported, for callers that want more than success or failure.
// With silent set nothing is printed on standard error.
struct kml_diag_t {
  bool silent;
  int file_status;  // file_read_status_t of reading the file: 0 read
  int result;       // kml_parse result: 0 ok, 1 invalid KML, 2 parse stack exhausted, 3 no memory
  int error_count;  // reports made
  int first_line;   // line of the first report, 0 when none
  char first_message[256];
};

// Loads a skin file (at most 1 MiB); none on any error, which is reported on
// standard error.
kml_skin_t* kml_load(const char* path, kml_diag_t* diag = nullptr);
// The same from bytes in memory.
kml_skin_t* kml_load_memory(const char* data, size_t size, kml_diag_t* diag = nullptr);
void kml_free(kml_skin_t* skin);
// Why a load of the file at `path` failed, for a person: the file, the line
// where there is one, and what is wrong ("" when the diagnosis holds no
// failure).
void kml_load_failure_text(const char* path, const kml_diag_t* diag, char* out, size_t cap);

// Frees a command list with every nested list, without recursion.
void kml_command_list_free(kml_command_t* list);

// The key code of a key name of a scancode or map statement; 0 when unknown.
int32_t kml_keycode_from_name(const char* name);

int kml_button_index(const kml_skin_t* skin, int32_t scancode);
bool kml_background_crop_needed(const kml_skin_t* skin, int32_t picture_width, int32_t picture_height);
// Some defined segment carries its own rectangle (kind line or rect).
bool kml_has_segment_offsets(const kml_skin_t* skin);
void kml_scale_geometry(kml_skin_t* skin, int32_t factor);
