// The built-in PC key maps: for each calculator keyboard, the PC keys that
// type each calculator key, in a Semantic variant (keys chosen by meaning)
// and an Alphabetic one (the letters in key order); and the names of the PC
// keys that the hints and the keyboard help show.
#pragma once
#include <cstddef>
#include <cstdint>

// PC key codes beyond the characters 1 to 127.
enum {
  PC_KEY_F1 = 4097,  // F1 to F12 are 4096 + n
  PC_KEY_F12 = 4108,
  PC_KEY_PAGE_DOWN = 4352,
  PC_KEY_SHIFT_TAB = 4353,
  PC_KEY_LEFT = 4354,
  PC_KEY_RIGHT = 4355,
  PC_KEY_UP = 4356,
  PC_KEY_DOWN = 4357,
  PC_KEY_HOME = 4358,
  PC_KEY_END = 4359,
  PC_KEY_PAGE_UP = 4360,
  PC_KEY_INSERT = 4361,
  PC_KEY_CTRL_BACKSPACE = 4362,
  PC_KEY_CTRL_DELETE = 4363,
  PC_KEY_SHIFT_F1 = 4609,  // Shift+F1 to Shift+F12 are 4608 + n
  PC_KEY_SHIFT = 4864,
  PC_KEY_CTRL = 4865,
  PC_KEY_CAPS_ON = 4866,
  PC_KEY_CAPS_OFF = 4867,
  PC_KEY_KML_BACKSPACE = 65288,
  PC_KEY_KML_RETURN = 65293,
  PC_KEY_KML_KP_ENTER = 65421,
};

// PC key ids: 65536 plus the scan code with the extended-key bit.
enum { PC_KEY_ID_BASE = 65536 };

enum keymap_mode_t { KEYMAP_SEMANTIC = 0, KEYMAP_ALPHABETIC = 1 };

enum { KEYMAP_PC_KEYS = 8, KEYMAP_BUILTIN_COUNT = 31 };

struct keymap_entry_t {
  int16_t code;        // the calculator key code
  const char* label;   // the key's face legend (UTF-8)
  int32_t shift_slot;  // 1 Tab, 2 backtick, 3 Shift+Tab; 0 none
  int32_t semantic[KEYMAP_PC_KEYS];    // ends at the first 0
  int32_t alphabetic[KEYMAP_PC_KEYS];  // ends at the first 0
  const char* letter;  // the letter printed beside the key, or none
};

struct keymap_t {
  const char* id;
  const char* models;   // blank-separated model names
  int32_t single;       // one map serves both modes
  int32_t entry_count;
  const keymap_entry_t* entries;
};

extern const keymap_t keymap_builtin[KEYMAP_BUILTIN_COUNT];

// The process-wide map mode, set from the settings.
keymap_mode_t keymap_mode_get();
void keymap_mode_set(keymap_mode_t mode);

// The first map whose models list names the model; none for an empty or
// absent name.
const keymap_t* keymap_model_find(const char* model);
// The column an entry is read from in a mode.
const int32_t* keymap_entry_keys(const keymap_t* map, const keymap_entry_t* entry, int mode);
// The calculator key that a PC key types in a mode: the KML numbers of
// Return, keypad Enter and Backspace read as 13 and 8, an upper-case letter
// as its lower-case letter; the first entry that lists the code wins.
bool keymap_find_pc_key(const keymap_t* map, int mode, int32_t pc_code, int32_t* code);
// The first entry labelled exactly so; INT32_MIN when absent or without a map.
int32_t keymap_code_by_name(const keymap_t* map, const char* label);
// The code of the key labelled ".", failing that "•"; INT32_MIN when none.
int32_t keymap_decimal_point_code(const keymap_t* map);
// The code of the key labelled with the digit; INT32_MIN when none.
int32_t keymap_digit_code(const keymap_t* map, int digit);
// A map without digit keys leaves the common keys (digits, operators, the
// decimal point, ENTER and CLx) to the skin, whose buttons carry them.
bool keymap_common_keys_from_skin(const keymap_t* map);
// The PC keys of the common bindings, in the rule's order: the digits, -, +,
// *, /, the decimal point and comma, Enter, Delete and Backspace.
enum { KEYMAP_COMMON_PC_KEYS = 19 };
extern const int32_t keymap_common_pc_keys[KEYMAP_COMMON_PC_KEYS];
// The PC key (a KML Return, keypad Enter or Backspace read as 13 or 8) is
// one of them.
bool keymap_is_common_pc_key(int32_t pc_code);
// EEX, or a one-character digit or decimal point label.
bool key_label_is_digit_entry(const char* label);
// The text after a leading "f ", "g " or "h ".
const char* key_label_skip_prefix(const char* text);

// The names of PC keys: the short one for a key hint (none when the key has
// none) and the long one of the keyboard help.
const char* pc_key_short_name(int32_t code, char* out, size_t size);
const char* pc_key_name(int32_t code, char* out, size_t size);

// The keyboard help texts. Each writes UTF-8, never past the size, and
// returns the length of the whole text (which may exceed the size); with no
// buffer or size 0 it only measures.
int keymap_describe(const char* model, int mode, char* out, size_t size);
int keymap_list_text(const char* model, int mode, char* out, size_t size);
