/*
 * Checks text held in fixed-size fields; a label must pass the general text check before its lines
 * are counted.
 */
#include "peripherals/cards/card_text.h"

#include <cstring>

#include "core/state/state_text_writer.h"
#include "peripherals/cards/card_info.h"

bool utf8_text_valid(const char* text, size_t capacity, bool non_empty) {
  if (!text || capacity == 0) return false;
  size_t n = strnlen(text, capacity);
  // A length equal to capacity means no terminator was found inside the field.
  if (n == capacity || (non_empty && n == 0)) return false;
  return xml_text_valid(text);
}

bool card_label_valid(const char* label, bool hp65) {
  if (!utf8_text_valid(label, sizeof(card_info_t{}.labels[0]), false)) return false;
  int lines = 1;
  for (const char* p = label; *p; p++) lines += *p == '\n';
  return lines <= (hp65 ? 3 : 2);
}
