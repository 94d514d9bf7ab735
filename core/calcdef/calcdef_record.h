// The parsed calculator definition record and its entries. Only the
// definition reader, the memory set-up and their tests look inside it;
// everything else goes through the functions of calcdef.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/calcdef/calcdef.h"

struct sim_t;
struct chip_t;

enum {
  CALCDEF_ERROR_SIZE = 512,
  CALCDEF_MAX_FILE_SIZE = 8 * 1024 * 1024,
  CALCDEF_MAX_DEPTH = 16,            // deepest element level (the root is 0)
  CALCDEF_MAX_ELEMENTS = 262144,     // elements of one document
  CALCDEF_MAX_ATTRIBUTES = 32,       // attributes of one element
  CALCDEF_MAX_CHIPS = 256,
  CALCDEF_MAX_ROM_WORDS = 1048576,   // total ROM words of a definition
  CALCDEF_USER_KEYCODE_MIN = -99,
  CALCDEF_USER_KEYCODE_MAX = 99,
  CALCDEF_KEY_SLOTS = 199,
  CALCDEF_MAX_RET_LINES = 2,
  CALCDEF_MAX_LCD_DIGITS = 20,
  CALCDEF_MAX_LCD_SEGMENTS = 20,
  CALCDEF_CHARGEN_CHARS = 256,
  CALCDEF_CHARGEN_MAX_COUNT = 64
};

enum calcdef_space_t : int { CALCDEF_SPACE_NONE = 0, CALCDEF_SPACE_INST = 1, CALCDEF_SPACE_DATA = 2 };

enum calcdef_chargen_type_t : int { CHARGEN_SEGMENT = 0, CHARGEN_BITMAP = 1 };

struct calcdef_memory_t {
  calcdef_memory_t* next;
  int space;      // calcdef_space_t
  char* space_name;  // the addr_space text as written (none when absent)
  uint32_t base_addr;
  uint32_t size;
  uint32_t banks;  // bit n: bank n
  uint16_t* words;  // size words, or none
  uint8_t* given;   // one bit per word: a loc set it (allocated with words)
};

struct calcdef_chargen_t {
  int type;   // calcdef_chargen_type_t
  int count;  // segments or pixels, 1 to 64
  int current_char;  // id of the char element being read
  uint64_t patterns[CALCDEF_CHARGEN_CHARS];
};

struct calcdef_chip_t {
  calcdef_chip_t* next;
  int type;  // chip_type_t number
  char* id;  // or none
  int32_t index;
  int32_t flags;
  calcdef_memory_t* memories;  // newest first
  chip_t* chip;  // created by calcdef_init_memory, or none
  calcdef_chargen_t* chargen;
};

struct calcdef_flag_name_t;

struct calcdef_ret_line_t {
  const calcdef_flag_name_t* flag;  // the family's flag-name row
  chip_t* chip; // resolved on first use
  bool resolved;
};

struct calcdef_key_t {
  int32_t scan_line;  // -1 when not given
  int ret_line_count;
  calcdef_ret_line_t ret_lines[CALCDEF_MAX_RET_LINES];
  uint8_t hw_keycode;
};

struct calcdef_flag_t {
  calcdef_flag_t* next;
  char* chip_id;  // or none
  int number;
  int value;
};

struct calcdef_switch_pos_t {
  calcdef_switch_pos_t* next;
  int position;
  calcdef_flag_t* flags;  // newest first
};

struct calcdef_switch_t {
  calcdef_switch_t* next;
  int number;
  calcdef_switch_pos_t* positions;  // newest first
};

struct calcdef_t {
  sim_t* sim;
  uint8_t error;  // a load or set-up error was reported

  int32_t chip_count;
  uint64_t rom_words;  // total size of the "inst" memories
  uint64_t rom_locs;   // loc elements written into "inst" memories

  char* copyright;
  char* license;
  char* board_sha256;  // SHA-256 of the replacement board's firmware image (hex), or none
  char* model;

  int32_t platform;  // platform_t
  uint32_t arch;     // arch_t
  uint32_t arch_variant;

  double clock_frequency;  // Hz

  calcdef_chip_t* chips;  // newest first
  calcdef_key_t** keys;   // CALCDEF_KEY_SLOTS slots for -99..99, or none without a keyboard element
  calcdef_switch_t* switches;  // newest first
  uint8_t as_flags;

  uint8_t lcd_digits;
  uint8_t lcd_segments;
  int16_t* lcd_map;  // digits x segments entries, or none

  // Reading state.
  int lcd_current_digit;  // -1 none
};

// One row of a family's flag-name table.
struct calcdef_flag_name_t {
  const char* chip_id;
  const char* name;
  int number;
};
// The row that flag_name_lookup found; none for any other number.
const calcdef_flag_name_t* calcdef_flag_name_row(int row);

// Record the first error of a load or set-up (later ones only go to
// standard error) and mark the definition failed. A trailing newline is kept
// out of the stored text.
void calcdef_set_error(calcdef_t* calcdef, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Empty the error text (a load begins).
void calcdef_clear_error();

// Address-space limit and allowed bank bits of an architecture; false when
// the space is refused.
bool calcdef_space_bounds(uint32_t arch, uint32_t arch_variant, int space, uint32_t* limit, uint32_t* banks);

calcdef_chip_t* calcdef_find_chip(const calcdef_t* calcdef, const char* id);
