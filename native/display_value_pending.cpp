// Placeholder until the display's radix and alpha state can be read: no
// display converts to a value, so the copy shortcut copies the display text.
#include "native/display_value.h"

int calc_display_value(const calc_t*, char* buf, size_t size) {
  if (size) buf[0] = 0;
  return DISPLAY_VALUE_FAILED;
}
