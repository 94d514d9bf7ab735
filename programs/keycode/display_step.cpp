/*
 * Reads one displayed program step: an optional letter, a step number, a mark, and then key codes
 * separated by blanks or commas. The descriptor decides whether the letter is required and whether
 * a point must follow the number. The result is cleared first, but a text refused later may leave
 * it partly filled.
 */
#include <cstring>

#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/listing_text.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// strchr also finds the closing zero of its string, so without the test of c the end of the text
// would count as a hex digit.
bool is_hex(char c) { return is_digit(c) || (c && strchr("ABCDEFabcdef", c)); }
bool is_separator(char c) { return c == ' ' || c == ','; }

// One key-code token: to the next separator, cut before an inner '-' or '.'.
size_t token_length(const char* p) {
  // Starting at 1 keeps a leading '-' or '.' in its token and makes the caller move on: "12-34"
  // gives "12" and "-34".
  size_t n = 1;
  while (p[n] && !is_separator(p[n]) && p[n] != '-' && p[n] != '.') n++;
  return n;
}

// A minus sign is accepted only in front of two more characters, as in "-34".
bool token_valid(const char* p, size_t n) {
  if (n > 3) return false;
  for (size_t i = 0; i < n; i++)
    if (!(p[i] == '.' || is_hex(p[i]) || (i == 0 && p[i] == '-' && n == 3))) return false;
  return true;
}

}  // namespace

bool parse_display_step(const keycode_desc_t* descriptor, const char* text, display_step_t* step) {
  if (!step) return false;
  memset(step, 0, sizeof *step);
  if (!text) return false;
  const char* p = text;
  int blanks = 0;
  for (; *p == ' '; p++) blanks++;
  if (descriptor && descriptor->letters) {
    if (!*p || !strchr("ABCDabcd", *p) || p[1] != '-') return false;
    step->letter = (char)(*p >= 'a' ? *p - 'a' + 'A' : *p);
    p += 2;
  }
  int digits = 0, number = 0;
  // Reading stops after four digits, so a fifth one meets the mark tests below and is refused.
  for (; digits < 4 && is_digit(*p); p++, digits++) number = number * 10 + (*p - '0');
  if (digits < 2) return false;
  step->number = number;
  if (descriptor && descriptor->point) {
    if (blanks < 4 || *p != '.') return false;
    p++;
  } else if (*p == '-') {
    p++;
  } else if (*p == 'u') {
    step->user = 1;
    p++;
  } else if (*p && *p != ' ') {
    return false;
  }
  while (*p) {
    if (is_separator(*p)) {
      p++;
      continue;
    }
    size_t n = token_length(p);
    if (!token_valid(p, n) || step->code_count == DISPLAY_STEP_CODES) return false;
    memcpy(step->codes[step->code_count++], p, n);
    p += n;
  }
  return true;
}
