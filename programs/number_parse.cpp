/*
 * Rewrites a number in either separator convention as text with a '.' and no grouping.
 * number_parse trims the input, read_number splits it into sign, digits and exponent, and one of
 * the two writers puts the parts together. Digits stay characters throughout, so nothing is
 * rounded. The digit buffers have no checks of their own: they rely on the length test made before
 * reading.
 */
#include "programs/number_parse.h"

#include <cstdio>
#include <cstring>

#include "core/util/strings.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The parts of a number as read: the digits before and after the separator.
struct number_parts_t {
  bool negative = false;
  // The zeroed arrays keep both digit runs terminated without an extra step.
  char integer[NUMBER_PARSE_TEXT_MAX + 1] = {};
  size_t integer_len = 0;
  char fraction[NUMBER_PARSE_TEXT_MAX + 1] = {};
  size_t fraction_len = 0;
  bool has_separator = false;
  bool has_exponent = false;
  long exponent = 0;
};

// Integer digits with grouping: a first group of 1 to 3 digits, then groups
// of exactly 3 behind each grouping character.
bool read_integer(const char*& p, const char* end, char grouping, number_parts_t* n) {
  size_t group = 0;
  bool grouped = false;
  while (p < end && (is_digit(*p) || *p == grouping)) {
    if (*p == grouping) {
      // With ',' as grouping "1,234" passes, "1234,567" fails here, and "1,23" fails at the final
      // return. Digits without grouping may be of any number.
      if (group == 0 || (!grouped && group > 3) || (grouped && group != 3)) return false;
      grouped = true;
      group = 0;
    } else {
      n->integer[n->integer_len++] = *p;
      group++;
    }
    p++;
  }
  return !grouped || group == 3;
}

// An exponent of 1 to 3 digits with an optional sign.
bool read_exponent(const char*& p, const char* end, number_parts_t* n) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  int digits = 0;
  long value = 0;
  while (p < end && is_digit(*p)) {
    // Three digits keep the value at 999 or below, so it cannot overflow.
    if (++digits > 3) return false;
    value = value * 10 + (*p++ - '0');
  }
  if (digits == 0) return false;
  n->has_exponent = true;
  n->exponent = negative ? -value : value;
  return true;
}

bool read_number(const char* p, const char* end, char separator, bool display, number_parts_t* n) {
  const char grouping = separator == '.' ? ',' : '.';
  if (p < end && (*p == '+' || *p == '-')) n->negative = *p++ == '-';
  if (!read_integer(p, end, grouping, n)) return false;
  if (p < end && *p == separator) {
    n->has_separator = true;
    p++;
    while (p < end && is_digit(*p)) n->fraction[n->fraction_len++] = *p++;
  }
  // A sign or separator alone is no number, while "5." and ".5" are.
  if (n->integer_len + n->fraction_len == 0) return false;
  if (p < end && (*p == 'E' || *p == 'e')) {
    p++;
    if (!read_exponent(p, end, n)) return false;
  } else if (display && p < end && *p == ' ') {
    while (p < end && *p == ' ') p++;
    // In display form blanks replace the E: "1.5 -03" is read as 1.5E-3. Trailing blanks are
    // already gone, so an exponent must follow.
    if (!read_exponent(p, end, n)) return false;
  }
  // Anything left over refuses the input, such as the second point in "1.2.3".
  return p == end;
}

// Without an exponent: the integer digits without leading zeros (0 for none)
// and the fraction as written.
int write_plain(const number_parts_t* n, char* out, size_t size) {
  size_t skip = 0;
  while (skip < n->integer_len && n->integer[skip] == '0') skip++;
  // "007.50" becomes "7.50" and ".5" becomes "0.5".
  const char* integer = skip < n->integer_len ? n->integer + skip : "0";
  return snprintf(out, size, "%s%s%s%s", n->negative ? "-" : "", integer, n->has_separator ? "." : "",
                  n->fraction);
}

// With an exponent: d.ddd and the exponent moved to match; zero is 0E0.
int write_scientific(const number_parts_t* n, char* out, size_t size) {
  char digits[2 * NUMBER_PARSE_TEXT_MAX + 2];
  snprintf(digits, sizeof digits, "%s%s", n->integer, n->fraction);
  size_t first = 0, len = strlen(digits);
  while (first < len && digits[first] == '0') first++;
  if (first == len) return snprintf(out, size, "%s0E0", n->negative ? "-" : "");
  while (len > first + 1 && digits[len - 1] == '0') len--;
  // For "0.00123E5" the digits are 000123 with the first nonzero one at index 3. The exponent is 5
  // + 1 - 1 - 3 = 2, giving 1.23E2.
  long exponent = n->exponent + (long)n->integer_len - 1 - (long)first;
  return snprintf(out, size, "%s%c%s%.*sE%ld", n->negative ? "-" : "", digits[first], len > first + 1 ? "." : "",
                  (int)(len - first - 1), digits + first + 1, exponent);
}

}  // namespace

bool number_parse(const char* text, char separator, bool display, char* out, size_t size) {
  // Cleared first, so refused input leaves an empty text.
  if (out && size) out[0] = 0;
  if (!text || !out || size == 0 || (separator != '.' && separator != ',')) return false;
  const size_t length = strlen(text);
  if (length > NUMBER_PARSE_TEXT_MAX) return false;
  const char* p = text;
  const char* end = text + length;
  while (p < end && is_blank(*p)) p++;
  while (end > p && is_blank(end[-1])) end--;
  // One '_' at the end of a display text is dropped, then the blanks in front of it.
  if (display && end > p && end[-1] == '_') {
    end--;
    while (end > p && is_blank(end[-1])) end--;
  }
  number_parts_t n;
  if (!read_number(p, end, separator, display, &n)) return false;
  char result[3 * NUMBER_PARSE_TEXT_MAX];
  int written = n.has_exponent ? write_scientific(&n, result, sizeof result) : write_plain(&n, result, sizeof result);
  return written > 0 && copy_string_checked(out, size, result);
}
