/*
 * Searches the display text for known phrases anywhere in it, so surrounding characters do not
 * matter.
 */
#include "peripherals/cards/hp41_reader_display.h"

#include <cstdio>
#include <cstring>

const char* hp41_reader_display_error(const char* display) {
  static const char* const errors[] = {"CHKSUM ERR", "CARD ERR",    "DATA ERROR",  "MALFUNCTION", "TRY AGAIN",
                                       "NO ROOM",    "NONEXISTENT", "MEMORY LOST", "PROTECTED"};
  if (!display) return nullptr;
  for (const char* e : errors)
    if (strstr(display, e)) return e;
  return nullptr;
}

bool hp41_reader_display_ready(const char* display, unsigned* side, unsigned* count) {
  const char* p = display ? strstr(display, "RDY ") : nullptr;
  unsigned s = 0, c = 0;
  // "RDY 02 OF 04" gives 2 and 4; "RDY 03 OF 02" is refused, and side and count stay unwritten.
  if (!p || sscanf(p, "RDY %u OF %u", &s, &c) != 2 || s > c) return false;
  *side = s;
  *count = c;
  return true;
}
