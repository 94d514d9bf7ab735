// The calculator's display as a value for the clipboard.
#pragma once
#include <cstddef>
#include <cstdint>

struct calc_t;

enum display_value_t : int {
  DISPLAY_VALUE_FAILED = -1,
  DISPLAY_VALUE_EMPTY = 0,
  DISPLAY_VALUE_NUMBER = 1,  // a normalised number
  DISPLAY_VALUE_TEXT = 2,
};

// What the value is made from, as read from a calculator.
struct display_value_source_t {
  bool radix_known = false;   // the display's radix state could be read
  char radix = 0;             // '.' or ',', 0 when the display does not show which
  bool alpha = false;         // the display shows alpha text
  const char* model = nullptr;        // the skin's model name, none when absent
  int skin_digits = 0;                // the skin's display digit count
  const uint64_t* words = nullptr;    // the display words (at least 14), or none
  const char* text = nullptr;         // the display text, none when unknown
  const char* alpha_register = nullptr;  // the HP-41's ALPHA register, none when unread
};

// The display's value into buf (empty on failure); a display_value_t.
int calc_display_value(const calc_t* calc, char* buf, size_t size);
// The same from what was read.
int display_value_of(const display_value_source_t* source, char* buf, size_t size);
