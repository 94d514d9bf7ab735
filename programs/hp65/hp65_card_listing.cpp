/*
 * Turns the text of a card into step codes, line by line. Each line is trimmed, loses a leading
 * step number, and is then tried as the header, as the start of a closing section, and at last as
 * a key code looked up through hp65_keycode_index. The mode decides whether the header is required
 * and its count binding. The caller's count stays 0 on failure, though some codes may already have
 * been written.
 */
#include "programs/hp65/hp65_card_listing.h"

#include <cstring>

#include "programs/hp65/hp65_program.h"

static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

static const char* skip_blanks(const char* p, const char* end) {
  while (p < end && is_blank(*p)) p++;
  return p;
}

// The first word is CARD, HELP or DATA, alone or followed by white space.
static bool opens_section(const char* p, const char* end) {
  // Each word has four letters, which the comparison of four bytes relies on. The blank or line
  // end required after it keeps CARDS from opening a section.
  static const char* const words[] = {"CARD", "HELP", "DATA"};
  if (end - p < 4) return false;
  for (const char* w : words)
    if (memcmp(p, w, 4) == 0 && (p + 4 == end || is_blank(p[4]))) return true;
  return false;
}

// A "PROG" header: the count in strict mode (-1 in lenient mode), -2 when the line is no header.
static int header_count(const char* p, const char* end, card_listing_mode_t mode) {
  if (end - p < 5 || memcmp(p, "PROG", 4) != 0 || !is_blank(p[4])) return -2;
  p = skip_blanks(p + 4, end);
  if (p == end || *p < '0' || *p > '9') return -2;
  int count = 0;
  // The limit is tested after each digit, so count cannot overflow: 101 goes 1, 10, 101 and is
  // refused. Lenient mode skips the digits without adding them up, so a number of any length
  // passes.
  for (; p < end && *p >= '0' && *p <= '9'; p++)
    if (mode == CARD_LISTING_STRICT && (count = count * 10 + (*p - '0')) > HP65_CARD_STEPS) return -2;
  if (skip_blanks(p, end) != end) return -2;
  return mode == CARD_LISTING_STRICT ? count : -1;
}

bool parse_card_listing(const char* text, uint8_t codes[HP65_CARD_STEPS], int* count, card_listing_mode_t mode) {
  *count = 0;
  if (!text) return false;
  // Looking one byte past the limit is enough to tell a text that is too long from one that just
  // fits.
  size_t len = strnlen(text, HP65_CARD_TEXT_MAX + 1);
  if (len > HP65_CARD_TEXT_MAX) return false;
  bool header_expected = true;
  int declared = -1, steps = 0;
  const char* end_of_text = text + len;
  for (const char* line = text; line < end_of_text;) {
    const char* nl = (const char*)memchr(line, '\n', (size_t)(end_of_text - line));
    const char* end = nl ? nl : end_of_text;
    const char* next = nl ? nl + 1 : end_of_text;
    if (end - line > HP65_CARD_LINE_MAX) return false;
    const char* p = skip_blanks(line, end);
    const char* digits = p;
    while (p < end && *p >= '0' && *p <= '9') p++;
    // Digits count as a step number only with a colon right after them: "001: 35 01" leaves "35
    // 01", while "32" goes back to its first digit and stays a key code.
    p = (p > digits && p < end && *p == ':') ? skip_blanks(p + 1, end) : digits;
    while (end > p && is_blank(end[-1])) end--;
    line = next;
    if (p == end) continue;
    if (header_expected) {
      header_expected = false;
      int n = header_count(p, end, mode);
      if (n >= 0 || n == -1) {
        declared = n;
        continue;
      }
      // In lenient mode a first line that is no header falls through and is read as a section or a
      // step.
      if (mode == CARD_LISTING_STRICT) return false;
    }
    // In strict mode a section word before the last declared step is looked up as a key code, and
    // so refused.
    bool all_read = mode == CARD_LISTING_LENIENT || steps == declared;
    if (all_read && opens_section(p, end)) break;
    if ((mode == CARD_LISTING_STRICT && steps >= declared) || steps >= HP65_CARD_STEPS) return false;
    // Keeps the copy within step, and refuses long text that the lookup would otherwise cut to 15
    // characters.
    if (end - p > HP65_KEYCODE_TEXT_MAX) return false;
    char step[HP65_KEYCODE_TEXT_MAX + 1];
    memcpy(step, p, (size_t)(end - p));
    step[end - p] = 0;
    int code = hp65_keycode_index(step);
    if (code < 0) return false;
    codes[steps++] = (uint8_t)code;
  }
  // A header still expected here means that the text held only blank lines, which lenient mode
  // accepts as 0 steps.
  if (mode == CARD_LISTING_STRICT && (header_expected || steps != declared)) return false;
  *count = steps;
  return true;
}
