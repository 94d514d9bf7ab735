/*
 * Reads character ids and their dot or segment patterns into a generator's table of 64-bit words.
 * The id gives the index at which the pattern is stored, so calcdef_parse_char_id must have
 * accepted it before calcdef_parse_char_pattern runs.
 */
#include "core/calcdef/calcdef_chargen.h"

#include <cerrno>
#include <cstdlib>

int calcdef_parse_char_id(calcdef_t* calcdef, const char* text) {
  if (!*text) {
    calcdef_set_error(calcdef, "empty character id");
    return -1;
  }
  // The literal is exactly three characters long, so 'A' gives 65.
  if (text[0] == '\'') {
    if (!text[1] || text[2] != '\'' || text[3]) {
      calcdef_set_error(calcdef, "invalid character literal in id\n");
      return -1;
    }
    unsigned char c = (unsigned char)text[1];
    if (c >= 128) {
      calcdef_set_error(calcdef, "char id exceeds 255\n");
      return -1;
    }
    return c;
  }
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 0);
  // Negative numbers are refused here, before the range test, so one that overflows is also
  // reported as invalid.
  if (end == text || *end || v < 0) {
    calcdef_set_error(calcdef, "invalid character in id\n");
    return -1;
  }
  if (errno == ERANGE || v > 255) {
    calcdef_set_error(calcdef, "char id exceeds 255\n");
    return -1;
  }
  return (int)v;
}

static bool is_pattern_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool calcdef_parse_char_pattern(calcdef_t* calcdef, calcdef_chargen_t* chargen, int code, const char* text) {
  uint64_t pattern = 0;
  int positions = 0;
  bool segment = chargen->type == CHARGEN_SEGMENT;
  for (const char* p = text; *p; p++) {
    char c = *p;
    if (is_pattern_space(c)) continue;
    if (segment) {
      if (c >= 'a' && c <= 'z') {
        // The letter alone picks the bit, not its place: "a.c" and "ca." both give 5 and both
        // count three positions.
        pattern |= (uint64_t)1 << (c - 'a');
      } else if (c != '.') {
        calcdef_set_error(calcdef, "invalid character '%c' in segments\n", c);
        return false;
      }
    } else {
      if (c != '*' && c != '.') {
        calcdef_set_error(calcdef, "invalid character '%c' in bitmap\n", c);
        return false;
      }
      // The first pixel ends in the highest used bit: "**." builds 1, 3, 6.
      pattern = (pattern << 1) | (c == '*' ? 1u : 0u);
    }
    positions++;
  }
  // White space was not counted, so patterns may be laid out over several lines. The stored
  // pattern changes only when the count is right.
  if (positions != chargen->count) {
    if (segment) {
      calcdef_set_error(calcdef, "char %02x incorrect segment count %d, should be %d\n", code, positions,
                        chargen->count);
    } else {
      calcdef_set_error(calcdef, "char %02x incorrect bitmap pixel count %d, should be %d\n", code, positions,
                        chargen->count);
    }
    return false;
  }
  chargen->patterns[code] = pattern;
  return true;
}
