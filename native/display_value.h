// The calculator's display as a value for the clipboard.
#pragma once
#include <cstddef>

struct calc_t;

enum display_value_t : int {
  DISPLAY_VALUE_FAILED = -1,
  DISPLAY_VALUE_EMPTY = 0,
  DISPLAY_VALUE_NUMBER = 1,  // a normalised number
  DISPLAY_VALUE_TEXT = 2,
};

// The display's value into buf (empty on failure); a display_value_t.
int calc_display_value(const calc_t* calc, char* buf, size_t size);
