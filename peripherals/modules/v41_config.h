// V41 configurations (.lod): the text of an HP-41 set-up with its modules,
// raw programs, chip registers, RAM and breakpoints. This reads the text into
// checked lines; applying them to a machine is v41_import.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum {
  V41_FILE_MAX = 1048576,
  V41_LINES_MAX = 8192,
  V41_TOKENS_MAX = 20,
  V41_ERROR_MAX = 512,
  V41_REGISTER_ROWS = 36,
};

// A chip register that a ":" key names.
struct v41_register_row_t {
  const char* key;
  int chip_kind;
  const char* reg;
  int element;
  uint64_t largest;
  int digits;  // the export's least width
};
extern const v41_register_row_t v41_register_rows[V41_REGISTER_ROWS];

enum v41_key_t {
  V41_MODULE,
  V41_GET,
  V41_IGNORED,
  V41_REGISTER,
  V41_RAM,
  V41_HPIL_REG,
  V41_FI_REG,
  V41_ST_REG,
  V41_XST_REG,
  V41_ACTIVE_BANK,
  V41_SLEEP_MODE,
  V41_HEX_MODE,
  V41_PERPH_IN_CONTROL,
  V41_BATTERY,
  V41_BREAKPT,
};

struct v41_line_t {
  int number;  // 1-based line of the file
  v41_key_t key;
  int row;  // index into v41_register_rows for V41_REGISTER
  int count;
  std::string_view tokens[V41_TOKENS_MAX];
  uint64_t values[V41_TOKENS_MAX];  // the hexadecimal values after the key, where the key has them
};

struct v41_config_t {
  std::string text;  // the file's text; the tokens point into it
  std::vector<v41_line_t> lines;
  int hepax_page = -1;  // the page the HEPAX comment names, -1 without one
  bool has_ram = false;
};

// Non-empty, hexadecimal digits of either case only, value at most the limit.
bool parse_hex_limit(std::string_view text, uint64_t limit, uint64_t* value);
// Reads the text (1 byte to 1 MiB, no NUL byte): every line's key known,
// its token count and its values within their limits. False with a sentence
// in the error buffer otherwise.
bool v41_parse(const char* text, size_t length, v41_config_t* config, char* error, size_t cap);
