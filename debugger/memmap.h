// The memory map of a Nut calculator (HP-41 or Voyager) for the Nut RAM
// Editor: sections of RAM as the calculator's software lays them out, each
// register with its value and notes, runs of empty registers folded, and
// the RAM pages of plugged HP-41 modules as rows of eight 10-bit words;
// and the edits of a register or a module row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/debug_target.h"

enum { MEMMAP_ROW_TEXT = 192 };

struct memmap_row_t {
  int32_t level;  // 0 section or module page, 1 register, run or word row, 2 member of a run
  char kind;      // 'G' section, 'R' register, 'E' empty run, 'M' module page, 'W' word row
  int32_t address;  // register number or word address
  uint64_t value;
  int32_t page_index;  // in the module page list, for word rows
  uint16_t words[8];
  uint8_t keep;  // a section that never folds its empty registers
  char text[MEMMAP_ROW_TEXT + 1];
};

// The platform is the HP-41's or a Voyager's.
bool memedit_supported(const debug_target_t* target);
// The map; false (and no rows) when the calculator is not supported or a
// step fails.
bool memmap_build(const debug_target_t* target, std::vector<memmap_row_t>* rows);
// One line per row: "%d\t%c\t%s\t%s\t%s\n"; empty when there is no map.
std::string memmap_text(const debug_target_t* target);
std::string memmap_rows_text(const debug_target_t* target, const std::vector<memmap_row_t>& rows);
// "01 23 45 67 89 AB CD" and "000 3FF 1A2 0C4 000 000 000 000".
std::string memmap_register_bytes(uint64_t value);
std::string memmap_row_words(const uint16_t words[8]);
// Hexadecimal register digits (14) and module row words (8).
bool memmap_parse_register(const char* text, uint64_t* value, char* message, size_t capacity);
bool memmap_parse_row(const char* text, uint16_t words[8], char* message, size_t capacity);

bool memmap_write_register(const debug_target_t* target, int reg, const char* text, char* message, size_t capacity);
// Writes a module row; a write that fails part way puts back the words
// already written.
bool memmap_write_row(const debug_target_t* target, int page_index, int address, const char* text, char* message,
                      size_t capacity);
bool memmap_read_row(const debug_target_t* target, int page_index, int address, uint16_t out[8]);
