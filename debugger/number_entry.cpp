// The numbers typed for register rows: decimal numbers as BCD registers and
// HP-16C integers in the calculator's base, word size and complement mode.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "debugger/register_edit.h"

namespace {

// A register stores ten digits; the eleventh one kept decides the rounding.
enum { MANTISSA_MAX = 64, SIGNIFICANT = 11 };

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* const base_names[4] = {"HEX", "DEC", "OCT", "BIN"};
const char base_letters[4] = {'h', 'd', 'o', 'b'};
const int base_radix[4] = {16, 10, 8, 2};

int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// value = value * radix + digit in 128 bits; false on a carry out.
bool mul_add(uint64_t v[2], unsigned radix, unsigned digit) {
  unsigned __int128 x = ((unsigned __int128)v[1] << 64) | v[0];
  unsigned __int128 limit = ~(unsigned __int128)0;
  // Dividing the limit tests for overflow without overflowing, and v stays as it was when the
  // digit does not fit.
  if (x > (limit - digit) / radix) return false;
  x = x * radix + digit;
  v[0] = (uint64_t)x;
  v[1] = (uint64_t)(x >> 64);
  return true;
}

unsigned __int128 mask_of(int bits) {
  // Shifting a 128-bit value by 128 is undefined, so the full width is handled apart. For 8 bits
  // the mask is 0xFF.
  return bits >= 128 ? ~(unsigned __int128)0 : (((unsigned __int128)1) << bits) - 1;
}

}  // namespace

// Reads sign, mantissa and exponent from left to right, rounds to 10 digits and packs them as BCD.
// *reg is written only on success.
bool parse_decimal(const char* text, bool comma_radix, uint64_t* reg, char* message, size_t size) {
  if (!text || !text[0]) return message_format(message, size, "Enter a number.");
  const char radix = comma_radix ? ',' : '.', group = comma_radix ? '.' : ',';
  const char* p = text;
  while (is_blank(*p)) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint8_t digits[MANTISSA_MAX];
  int count = 0, integer_digits = -1, groups = 0, group_length = 0;
  const char* group_error = "Digit groups must have three digits.";
  auto groups_close = [&] { return groups == 0 || group_length == 3; };
  for (;; p++) {
    if (is_digit(*p)) {
      if (count == MANTISSA_MAX) {
        // A fraction digit beyond the 64th can be dropped without moving the decimal point, but a
        // lost integer digit would change the magnitude.
        if (integer_digits < 0) return message_format(message, size, "The number is too large.");
        continue;
      }
      digits[count++] = (uint8_t)(*p - '0');
      group_length++;
    } else if (*p == group && integer_digits < 0 && count > 0) {
      // The first group may have 1 to 3 digits and later ones exactly 3: with a comma as separator
      // 1,234 passes, while 1234,567 and 1,23,456 do not.
      if (groups == 0 ? group_length > 3 : group_length != 3) return message_format(message, size, "%s", group_error);
      groups++;
      group_length = 0;
    } else if (*p == group && integer_digits < 0) {
      return message_format(message, size, "%s", group_error);
    } else if (*p == radix && integer_digits < 0) {
      if (!groups_close()) return message_format(message, size, "%s", group_error);
      integer_digits = count;
      groups = 0;
    } else {
      break;
    }
  }
  if (integer_digits < 0) {
    if (!groups_close()) return message_format(message, size, "%s", group_error);
    integer_digits = count;
  }
  if (count == 0) return message_format(message, size, "Enter a number, such as 12.5, -3E-7 or 6.02E23.");
  // The exponent: "E", or after blanks a sign or digit directly.
  const char* q = p;
  while (is_blank(*q)) q++;
  int typed = 0;
  bool has_exponent = false;
  // Without an E, an exponent needs a blank before it: 1.5 -3 is read as 1.5E-3, while 1.5-3 is
  // refused further down as trailing text.
  if (*q == 'E' || *q == 'e') {
    q++;
    while (is_blank(*q)) q++;
    has_exponent = true;
  } else if (q > p && (*q == '+' || *q == '-' || is_digit(*q))) {
    has_exponent = true;
  }
  if (has_exponent) {
    bool exponent_negative = false;
    if (*q == '+' || *q == '-') exponent_negative = *q++ == '-';
    // At most 4 digits are taken, so typed cannot overflow; a fifth is left over and fails the
    // test for trailing text.
    int n = 0;
    while (is_digit(*q) && n < 4) typed = typed * 10 + (*q++ - '0'), n++;
    if (n == 0) return message_format(message, size, "The exponent needs digits after E.");
    if (exponent_negative) typed = -typed;
    p = q;
  }
  while (is_blank(*p)) p++;
  if (*p) return message_format(message, size, "This is not a number the calculator can hold.");
  int first = 0;
  while (first < count && digits[first] == 0) first++;
  // Zero has no leading digit to normalize on, so its sign and exponent are dropped.
  if (first == count) {
    *reg = 0;
    return true;
  }
  uint8_t kept[SIGNIFICANT] = {};
  for (int i = 0; i < SIGNIFICANT && first + i < count; i++) kept[i] = digits[first + i];
  // The exponent belongs to the first nonzero digit. 12.5 has 2 integer digits, giving 2 - 1 - 0 =
  // 1; 0.025 has 1 integer digit and 2 leading zeros, giving 1 - 1 - 2 = -2.
  int exponent = integer_digits - 1 - first + typed;
  if (kept[10] >= 5) {
    // A carry runs left through nines. If all ten are nines, as in 99999999995, the mantissa
    // becomes 1 and the exponent goes from 10 to 11.
    int i = 9;
    for (; i >= 0 && kept[i] == 9; i--) kept[i] = 0;
    if (i >= 0) {
      kept[i]++;
    } else {
      kept[0] = 1;
      exponent++;
    }
  }
  // Tested after the rounding, because a carry can lift 9.9999999995E99 to 1E100.
  if (exponent < -99 || exponent > 99)
    return message_format(message, size, "Out of range: the calculator holds numbers from 1E-99 to 9.999999999E99.");
  // The sign digit goes to bits 52-55, the ten mantissa digits to bits 12-51 and three exponent
  // digits to bits 0-11. A negative exponent is stored as 1000 plus its value: -3E-7 becomes
  // 93000000000993.
  uint64_t v = negative ? 9ull << 52 : 0;
  for (int i = 0; i < 10; i++) v |= (uint64_t)kept[i] << (4 * (12 - i));
  int e = exponent < 0 ? 1000 + exponent : exponent;
  v |= (uint64_t)(e / 100) << 8 | (uint64_t)(e / 10 % 10) << 4 | (uint64_t)(e % 10);
  *reg = v;
  return true;
}

bool parse_integer(const voyager_display_t* display, const char* text, uint64_t value[2], char* message,
                   size_t size) {
  const voyager_display_t& vd = *display;
  if (!vd.integer_mode || vd.word_size < 1 || vd.word_size > 128 || vd.base < 0 || vd.base > 3)
    return message_format(message, size, "The calculator is not in an integer mode.");
  char copy[192];
  snprintf(copy, sizeof copy, "%s", text ? text : "");
  size_t n = strlen(copy);
  while (n && is_blank(copy[n - 1])) copy[--n] = 0;
  char* p = copy;
  while (is_blank(*p)) p++, n--;
  if (n >= 3 && p[n - 2] == ' ') {
    char letter = (char)(p[n - 1] | 0x20);
    for (int b = 0; b < 4; b++) {
      if (letter != base_letters[b]) continue;
      if (b != vd.base)
        return message_format(message, size, "The calculator is in %s mode, not %s.", base_names[vd.base], base_names[b]);
      p[n - 1] = 0;
    }
  }
  bool negative = false;
  if (*p == '+') {
    p++;
  } else if (*p == '-') {
    if (vd.base != 1) return message_format(message, size, "Enter a negative number in DEC mode, or its bit pattern here.");
    if (vd.complement == 0)
      return message_format(message, size, "The calculator is in unsigned mode: negative numbers are not allowed.");
    negative = true;
    p++;
  }
  uint64_t v[2] = {0, 0};
  bool any = false;
  const unsigned radix = (unsigned)base_radix[vd.base];
  const unsigned __int128 mask = mask_of(vd.word_size);
  for (; *p; p++) {
    if (*p == ' ') continue;
    unsigned d = (unsigned)digit_value(*p);
    if (d >= radix) return message_format(message, size, "'%c' is not a %s digit.", *p, base_names[vd.base]);
    // Testing after each digit keeps v within the word; at 128 bits the mask can show no excess,
    // and mul_add catches the carry instead.
    if (!mul_add(v, radix, d) || (((unsigned __int128)v[1] << 64) | v[0]) > mask)
      return message_format(message, size, "Too large for the %u-bit word size%s.", (unsigned)vd.word_size, "");
    any = true;
  }
  if (!any) return message_format(message, size, "Enter a number.");
  unsigned __int128 x = ((unsigned __int128)v[1] << 64) | v[0];
  if (vd.base == 1 && vd.complement > 0) {
    unsigned __int128 half = ((unsigned __int128)1) << (vd.word_size - 1);
    // With 8 bits, two's complement reaches from -128 to 127 and one's complement from -127 to
    // 127, so only a negative number in two's complement may use half itself.
    unsigned __int128 limit = negative && vd.complement == 2 ? half : half - 1;
    if (x > limit)
      return message_format(message, size, "Too large for the %u-bit word size%s.", (unsigned)vd.word_size,
                 " in this complement mode");
    // For 8 bits -5 becomes FB in two's complement and FA in one's; the mask clears the bits above
    // the word.
    if (negative) x = (vd.complement == 2 ? ~x + 1 : ~x) & mask;
  }
  value[0] = (uint64_t)x;
  value[1] = (uint64_t)(x >> 64);
  return true;
}
