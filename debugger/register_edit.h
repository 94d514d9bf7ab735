// Writing a value typed for a row of the register report back into the
// calculator: decimal numbers, HP-16C integers, HP-41 ALPHA text and flags;
// the flags the calculator itself must see change are set by keying SF or
// CF. Messages go into the caller's buffer; every function returns true on
// success.
#pragma once
#include <cstddef>
#include <cstdint>

#include "debugger/debug_target.h"
#include "debugger/register_report.h"

// Applies the text to the report row with that section ('S', 'R', 'F') and
// label. A write that fails part way puts back what was written before it.
bool register_edit(const debug_target_t* target, char section, const char* label, const char* text, char* message,
                   size_t size);

// A decimal number into a 56-bit BCD register.
bool parse_decimal(const char* text, bool comma_radix, uint64_t* reg, char* message, size_t size);
// An HP-16C integer in the display's base, word size and complement mode.
bool parse_integer(const voyager_display_t* display, const char* text, uint64_t value[2], char* message,
                   size_t size);

struct flag_info_t {
  char kind;       // 'U' user flag, 'E' side effect, 'I' internal use
  int32_t keyed;   // changed by pressing g SF/CF n
  const char* description;
  const char* on_set;    // none: no consequence to tell
  const char* on_clear;
  const char* reference;
};

// The flag of the skin's model; false without a table or out of its range.
bool flag_info(const debug_target_t* target, int n, flag_info_t* info);
// The number after an optional "Flag " prefix; -1 without a leading digit.
int flag_number(const char* label);
// The confirmation for setting or clearing flag n; false when none is needed.
bool flag_question(const debug_target_t* target, int n, bool set, char* text, size_t size);

// Makes an idle HP-41 or Voyager redraw its display.
void display_redraw(const debug_target_t* target);
// Presses a key and runs until the calculator sleeps again.
void press_key_and_settle(const debug_target_t* target, int32_t code);
bool row_source_read(const debug_target_t* target, const register_source_t* source, uint64_t* value);
// Formats the message when there is room; false.
bool message_format(char* message, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
