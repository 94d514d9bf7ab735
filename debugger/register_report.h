// The register and stack report: the named values of the calculator (the
// display, the RPN stack, ALPHA, flags and user registers) formatted as the
// calculator shows them, each row with the register fragments its bits
// live in, so that an edited value can be written back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/debug_target.h"
#include "debugger/voyager_display.h"

enum { REGISTER_ROW_SOURCES = 4, REGISTER_LABEL_MAX = 31, REGISTER_ROW_TEXT = 160 };

enum register_source_kind_t : uint8_t { SOURCE_NAMED = 0, SOURCE_RAM = 1 };

// Where some bits of a row's 128-bit value live.
struct register_source_t {
  uint8_t kind;  // register_source_kind_t; a named register of the first chip
  int32_t ram_register;
  char register_name[16];
  int32_t value_bit;     // first bit in the row's value, 0-127
  int32_t register_bit;  // first bit in the register
  int32_t width;         // 1-56
};

struct register_row_t {
  char section;  // 'S' stack and single values, 'F' flags, 'R' registers, 'N' note
  char label[REGISTER_LABEL_MAX + 1];
  uint8_t value_row;    // formatted from a register value
  uint8_t integer_row;  // formatted in HP-16C integer mode
  uint8_t flag_row;
  int32_t source_count;  // 0: cannot be edited
  register_source_t sources[REGISTER_ROW_SOURCES];
  voyager_display_t display;  // the display state of the report
};

struct register_report_t {
  bool ok = false;  // false without a calculator or model
  std::string text;  // "%c\t%s\t%s\n" per row
  std::vector<register_row_t> rows;
};

// Builds the report; the rows only when asked for.
register_report_t register_stack_report(const debug_target_t* target, bool want_rows);
// The tab text; empty without a calculator.
std::string register_report_text(const debug_target_t* target);
// One "1" or "0" per row: the row has sources.
std::string register_report_editable(const debug_target_t* target);
// "R.%u" with n - 10 for 10 <= n < limit + 10, else "R%u".
void register_label(int n, int limit, char* text, size_t size);
