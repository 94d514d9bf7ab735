// Keyboard overlays (.vov): a small text format that hides or replaces the
// key legends of a face, adds texts, rects, lines and paths placed relative
// to keys, to the wordmark or to a drawn board with its own buttons, and may
// name a ring text and colour a plate. This file holds the parsed record and
// its parser; drawing it into a face is render/overlay.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
  OVERLAY_MAX_TEXT = 0x800000,
  OVERLAY_MAX_TOKENS = 64,
  OVERLAY_MAX_KEY_LIST = 64,
  OVERLAY_MAX_ITEMS = 2048,
  OVERLAY_FIRST_ITEMS = 64,
  OVERLAY_MAX_SEGMENTS = 65536,
  OVERLAY_FIRST_SEGMENTS = 32,
  OVERLAY_MAX_BUTTONS = 64,
  OVERLAY_MAX_COLORS = 32,
  OVERLAY_COLOR_NAME_MAX = 31,
  OVERLAY_MAX_DRAWN_TEXT = 64,
  OVERLAY_MAX_RING_CHARS = 64,
  OVERLAY_FAMILY_MAX = 15,
  OVERLAY_FORMAT_BUFFER = 96,
};

enum overlay_item_kind_t : int32_t {
  OVERLAY_ITEM_TEXT = 1,
  OVERLAY_ITEM_RECT = 2,
  OVERLAY_ITEM_LINE = 3,
  OVERLAY_ITEM_PATH = 4,
};

enum overlay_align_t : uint32_t { OVERLAY_ALIGN_LEFT = 0, OVERLAY_ALIGN_CENTER = 1, OVERLAY_ALIGN_RIGHT = 2 };
enum overlay_weight_t : uint32_t { OVERLAY_REGULAR = 0, OVERLAY_BOLD = 1, OVERLAY_MEDIUM = 2 };

// A place as written: KEY DX DY, wordmark DX DY or board X Y.
struct overlay_point_t {
  uint32_t key;         // 0 for board and wordmark points
  double x, y;          // DX/DY or board X/Y; y -0.5 for legend, 0.8 for front
  double front_offset;  // -2 to 2
  uint8_t legend, front, wordmark, board;
};

struct overlay_path_segment_t {
  int32_t command;  // 'M', 'L', 'Q', 'C' or 'Z'
  overlay_point_t p[3];
};

struct overlay_item_t {
  int32_t kind;  // overlay_item_kind_t
  overlay_point_t a, b;
  double w, h;
  double radius;
  double stroke_width;  // also the width of a line
  double text_size;
  double xscale;
  uint32_t fill, stroke;
  uint32_t fill_face_ref, stroke_face_ref;  // 0 none, else the 1-based overlay colour
  uint32_t align, weight;
  uint8_t layer_keys, layer_fallback, layer_replaced;
  std::string text;
  std::vector<overlay_path_segment_t> segments;
  uint32_t button;  // the current button when the item was made, 0 for none
};

struct overlay_button_t {
  uint32_t key;  // 1 to 255
  overlay_point_t origin;
  double w, h, radius;
  uint32_t host_key;  // 0 or '!' to '~'
};

struct overlay_color_t {
  char name[OVERLAY_COLOR_NAME_MAX + 1];
  uint32_t value;
  char face_color[OVERLAY_COLOR_NAME_MAX + 1];  // empty: none
};

struct overlay_key_list_t {
  uint32_t codes[OVERLAY_MAX_KEY_LIST];
  uint32_t count;
};

struct overlay_t {
  std::string name;
  std::string description;
  std::string source_text;  // only for an overlay applied from text
  char family[OVERLAY_FAMILY_MAX + 1];
  overlay_key_list_t relabel, unlabel, relabel_front;
  uint8_t keep_legends, unlabel_wordmark;
  uint8_t layer_keys, layer_fallback, layer_replaced;
  uint8_t plate, edge;
  uint32_t plate_color, plate_face_ref, edge_color, edge_face_ref;
  uint8_t has_ring, ring_wordmark;
  std::string ring_text;
  std::vector<std::string> ring_chars;
  double ring_size;
  uint32_t ring_color, ring_face_ref, ring_weight;
  uint8_t board;
  double board_w, board_h;
  overlay_button_t buttons[OVERLAY_MAX_BUTTONS];
  uint32_t button_count;
  uint32_t current_button;
  overlay_color_t colors[OVERLAY_MAX_COLORS];
  uint32_t color_count;
  uint8_t names_face_color;
  std::vector<overlay_item_t> items;
};

// Parses an overlay text. None on failure, with "line %d: %s" in msg when
// msg has room (msg is emptied first).
overlay_t* overlay_parse(const char* text, size_t length, char* msg, size_t msg_size);
// A deep copy (the layout resolves face colours on one); none without memory.
overlay_t* overlay_copy(const overlay_t* overlay);
void overlay_free(overlay_t* overlay);

// Whether a key code names a key of the family's keyboard.
bool overlay_key_code_valid(const char* family, uint32_t code);
bool overlay_family_valid(const char* name);
// The keyboard's name in messages: "HP-41", "Voyager" or "HP-75".
const char* overlay_keyboard_name(const char* family);

// Reads a whole file of at most `limit` bytes into a new NUL-terminated
// buffer (the caller frees it); none when it cannot be opened or measured,
// is larger than the limit or reads short.
char* read_file_bounded(const char* path, size_t limit, size_t* length);

// Key lookups of the PC keyboard path.
uint32_t overlay_char_key(const overlay_t* overlay, int32_t pc_key);
bool overlay_has_board(const overlay_t* overlay);
bool overlay_key_listed(const overlay_key_list_t& list, uint32_t key);
