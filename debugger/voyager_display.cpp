/*
 * Turns the registers of a Voyager-platform calculator into the digits of its display, as cells or
 * as text. voyager_decode_display runs first and fills a voyager_display_t with the model, format
 * and radix mark, plus the raw X value. voyager_display_digits clears the line and takes the
 * integer, matrix or decimal path from those settings; the decimal path decodes the number, rounds
 * it and lays it out in fixed or exponent form. The integer path shares its magnitude and digit
 * conversion with voyager_int_text. The fill functions write just the cells they need, so a line
 * must be cleared before they are called.
 */
#include "debugger/voyager_display.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"

namespace {

enum {
  GLYPH_MINUS = 10,
  GLYPH_A = 13,
};
// This and the next three arrays are indexed by vd->base: 0 hexadecimal, 1 decimal, 2 octal, 3
// binary.
const int32_t base_letter_glyphs[4] = {46, 42, 53, 40};  // h d o b
const char base_letters[4] = {'h', 'd', 'o', 'b'};
const int base_radix[4] = {16, 10, 8, 2};
// Decimal has no whole number of bits per digit; its 0 must never be used as a divisor, which is
// why int_digits excludes base 1.
const int base_bits[4] = {4, 0, 3, 1};

unsigned nibble(uint64_t value, int i) { return (unsigned)(value >> (4 * i)) & 15; }

// Cells outside the line are dropped, so callers may let a long number run off the edge.
void set_cell(dm_line_t* line, int cell, int32_t glyph, int32_t punctuation = DM_PUNCT_NONE) {
  if (cell < 0 || cell >= DM_CELLS) return;
  line->cells[cell].code = glyph;
  line->cells[cell].punct = punctuation;
}

int32_t radix_mark(const voyager_display_t* vd) { return vd->comma_radix ? DM_PUNCT_COMMA : DM_PUNCT_POINT; }
int32_t group_mark(const voyager_display_t* vd) { return vd->comma_radix ? DM_PUNCT_POINT : DM_PUNCT_COMMA; }

// Leaves the sign alone, so a negative number rounded up to a power of ten stays negative;
// bcd_set_zero clears the sign too.
void bcd_set_power(bcd_number_t* n, int exponent) {
  memset(n->digits, 0, sizeof n->digits);
  n->digits[0] = 1;
  n->exponent = exponent;
}

void bcd_set_zero(bcd_number_t* n) { memset(n, 0, sizeof *n); }

// Each shift is guarded because shifting a 64-bit value by 64 is undefined. At exactly 64 bits the
// low word stays whole and the high word is cleared.
void mask128(uint64_t v[2], int bits) {
  if (bits >= 128) return;
  if (bits <= 64) {
    v[1] = 0;
    if (bits < 64) v[0] &= (1ull << bits) - 1;
  } else {
    if (bits - 64 < 64) v[1] &= (1ull << (bits - 64)) - 1;
  }
}

// Digits of the magnitude, padded with zeros where the display asks for them.
int int_digits(const voyager_display_t* vd, const uint64_t magnitude[2], int limit, char* chars) {
  // Digits come lowest first, so padding at the end of the array adds leading zeros.
  int count = uint128_to_digits(magnitude, base_radix[vd->base], chars);
  if (vd->leading_zeros && vd->base != 1) {
    // Rounds up to whole digits: a 16-bit word in octal needs (16 + 2) / 3 = 6.
    int want = (vd->word_size + base_bits[vd->base] - 1) / base_bits[vd->base];
    if (limit > 0 && want > limit) want = limit;
    while (count < want && count < 128) chars[count++] = '0';
  }
  return count;
}

// 'A' gives 13 and 'F' gives 18.
int32_t digit_glyph(char c) { return c >= '0' && c <= '9' ? c - '0' : GLYPH_A + (c - 'A'); }

// Right-aligned decimal digits of a number ending in cell `last`.
void fill_number(dm_line_t* line, int value, int last) {
  char text[16];
  int n = snprintf(text, sizeof text, "%d", value < 0 ? 0 : value);
  for (int i = 0; i < n; i++) set_cell(line, last - (n - 1 - i), text[i] - '0');
}

}  // namespace

// Digit 13 is the sign, 12 down to 3 the mantissa, and 2 to 0 the exponent in ten's complement, so
// 997 means -3.
void bcd_decode(uint64_t value, bcd_number_t* number) {
  number->sign = nibble(value, 13) == 9;
  for (int i = 0; i < 10; i++) number->digits[i] = (uint8_t)nibble(value, 12 - i);
  int e = (int)(nibble(value, 2) * 100 + nibble(value, 1) * 10 + nibble(value, 0));
  number->exponent = e >= 900 ? e - 1000 : e;
}

bool bcd_is_zero(const bcd_number_t* number) {
  for (uint8_t d : number->digits)
    if (d) return false;
  return true;
}

// Keeps n significant digits, rounding half up on digit n. False means the carry would push the
// exponent past 99; the number is then left as it was, and callers fall back to six decimals.
bool bcd_round(bcd_number_t* number, int n) {
  // Ten digits are all there are, and digits[n] would lie outside the array.
  if (n > 9) return true;
  if (n < 1) n = 1;
  bcd_number_t saved = *number;
  bool up = number->digits[n] >= 5;
  for (int i = n; i < 10; i++) number->digits[i] = 0;
  if (!up) return true;
  int i = n - 1;
  for (; i >= 0; i--) {
    if (number->digits[i] < 9) {
      number->digits[i]++;
      return true;
    }
    number->digits[i] = 0;
  }
  // Getting here means every kept digit was 9: 9.99 rounded to two digits has become 0.0 and turns
  // into 1.0 with the exponent one higher.
  if (number->exponent + 1 > 99) {
    *number = saved;
    return false;
  }
  number->digits[0] = 1;
  number->exponent++;
  return true;
}

void dm_fill_fix(const voyager_display_t* vd, const bcd_number_t* number, int decimals, dm_line_t* line) {
  int e = number->exponent;
  if (number->sign && !bcd_is_zero(number)) set_cell(line, 0, GLYPH_MINUS);
  // L is the place of the units digit, where the radix mark goes. With exponent 3 the first digit
  // is three places before it and takes the group mark, giving 1,234.
  int L = e > 0 ? e : 0;
  int top = L < 9 ? L : 9;
  for (int j = 0; j <= top; j++) {
    int32_t digit = e < 0 ? 0 : number->digits[j];
    int32_t mark = DM_PUNCT_NONE;
    if (j == L) mark = radix_mark(vd);
    else if ((L - j) % 3 == 0) mark = group_mark(vd);
    set_cell(line, 1 + j, digit, mark);
  }
  int cell = 2 + top;
  for (int k = 0; k < decimals && cell < DM_CELLS; k++, cell++) {
    // A negative index supplies the zeros before the first digit: exponent -2 starts at -1, so the
    // places read 0, then digits[0].
    int index = e + 1 + k;
    set_cell(line, cell, index >= 0 && index <= 9 ? number->digits[index] : 0);
  }
}

void dm_fill_sci(const voyager_display_t* vd, const bcd_number_t* number, int int_digits, int decimals,
                 dm_line_t* line, int exponent) {
  if (number->sign && !bcd_is_zero(number)) set_cell(line, 0, GLYPH_MINUS);
  int count = int_digits + decimals;
  // The mantissa may fill cells 1 to 7; cell 8 belongs to the exponent's sign.
  if (count > 7) count = 7;
  for (int i = 0; i < count && i < 10; i++)
    set_cell(line, 1 + i, number->digits[i], i == int_digits - 1 ? radix_mark(vd) : DM_PUNCT_NONE);
  int magnitude = exponent < 0 ? -exponent : exponent;
  if (exponent < 0) set_cell(line, 8, GLYPH_MINUS);
  set_cell(line, 9, (magnitude / 10) % 10);
  set_cell(line, 10, magnitude % 10);
}

void voyager_format_decimal(const voyager_display_t* vd, const bcd_number_t* number, dm_line_t* line) {
  int d = vd->digits;
  bool rounds = vd->model == VOYAGER_10C || vd->model == VOYAGER_11C || vd->model == VOYAGER_15C;
  bcd_number_t n = *number;
  switch (vd->format) {
    case VOYAGER_FIX:
      if (rounds) {
        // The number of significant digits the fixed format shows: 123.456 with two decimals has
        // exponent 2 and needs 5.
        int p = n.exponent + d + 1;
        // The first digit lies just past the last place shown, so it alone decides the rounding:
        // 0.006 with two decimals becomes 0.01.
        if (p == 0 && n.digits[0] >= 5) {
          bcd_set_power(&n, n.exponent + 1);
          p = 1;
        }
        if (n.exponent <= 9 && bcd_is_zero(&n)) {
          bcd_set_zero(&n);
          dm_fill_fix(vd, &n, d, line);
        } else if (n.exponent <= 9 && p > 0) {
          bcd_round(&n, p);
          dm_fill_fix(vd, &n, d, line);
        } else {
          // Reached when the exponent is above 9 or nothing would show at this many decimals, so
          // exponent form is used instead.
          int decimals = bcd_round(&n, d + 1) ? d : 6;
          dm_fill_sci(vd, &n, 1, decimals, line, n.exponent);
        }
        return;
      }
      if (bcd_is_zero(&n)) {
        bcd_set_zero(&n);
      } else if (n.exponent < -10) {
        dm_fill_sci(vd, &n, 1, 6, line, n.exponent);
        return;
      } else if (n.exponent < -d && n.digits[0] >= 5) {
        bcd_set_power(&n, n.exponent + 1);
      } else if (n.exponent >= -9 && n.exponent <= 9) {
        int keep = d + n.exponent + 1;
        bcd_round(&n, keep > 1 ? keep : 1);
      } else {
        dm_fill_sci(vd, &n, 1, 6, line, n.exponent);
        return;
      }
      // Small numbers get more places than asked for: 0.00003 with two decimals has exponent -5
      // and is shown with five.
      dm_fill_fix(vd, &n, -n.exponent > d ? -n.exponent : d, line);
      return;
    case VOYAGER_SCI: {
      int decimals = d;
      // Models that don't round here pass their digits on as they are, and the layout cuts them
      // off.
      if (rounds && !bcd_round(&n, d + 1)) decimals = 6;
      dm_fill_sci(vd, &n, 1, decimals, line, n.exponent);
      return;
    }
    case VOYAGER_ENG: {
      if (!bcd_round(&n, d + 1)) d = 6;
      // The second modulo keeps g between 0 and 2 for negative exponents: -4 gives 2, so 1.23e-4
      // is shown as 123 with exponent -6.
      int g = ((n.exponent % 3) + 3) % 3;
      // The integer part needs more digits than were kept, so zeros fill it: 123450 with d at 1
      // rounds to 1.2e5 and is shown as 120 with exponent 3.
      if (d < g) {
        for (int i = d + 1; i < 10; i++) n.digits[i] = 0;
        dm_fill_sci(vd, &n, g + 1, 0, line, n.exponent - g);
      } else {
        dm_fill_sci(vd, &n, g + 1, d - g, line, n.exponent - g);
      }
      return;
    }
    default: return;
  }
}

bool voyager_int_magnitude(const voyager_display_t* vd, const uint64_t value[2], uint64_t magnitude[2],
                           bool* negative) {
  if (!vd->integer_mode || vd->word_size < 1 || vd->word_size > 128) return false;
  int w = vd->word_size;
  uint64_t v[2] = {value[0], value[1]};
  mask128(v, w);
  // The sign is bit w - 1 of the word, which for 65 bits is bit 0 of the high half.
  bool sign = w <= 64 ? (v[0] >> (w - 1)) & 1 : (v[1] >> (w - 65)) & 1;
  *negative = vd->base == 1 && vd->complement != 0 && sign;
  if (*negative) {
    v[0] = ~v[0];
    v[1] = ~v[1];
    // In an 8-bit word 0xFE inverts to 1, which is the one's complement magnitude; two's
    // complement adds one for 2, carrying into the high half when the low half wraps.
    if (vd->complement == 2) {
      v[0] += 1;
      if (v[0] == 0) v[1] += 1;
    }
    // Inverting also set the bits above the word, so they are cleared again.
    mask128(v, w);
  }
  magnitude[0] = v[0];
  magnitude[1] = v[1];
  return true;
}

// Long division over four 32-bit parts, highest first; each pass yields the next lowest digit, so
// 42 in base 10 gives '2' then '4'. The remainder stays below the base, so every quotient fits its
// part. Zero gives one '0', and chars needs 129 bytes for 128 binary digits and the terminator.
int uint128_to_digits(const uint64_t value[2], int base, char* chars) {
  uint32_t part[4] = {(uint32_t)(value[1] >> 32), (uint32_t)value[1], (uint32_t)(value[0] >> 32),
                      (uint32_t)value[0]};
  int count = 0;
  do {
    uint64_t remainder = 0;
    bool nonzero = false;
    for (uint32_t& p : part) {
      uint64_t current = remainder << 32 | p;
      p = (uint32_t)(current / (uint64_t)base);
      remainder = current % (uint64_t)base;
      if (p) nonzero = true;
    }
    chars[count++] = remainder < 10 ? (char)('0' + remainder) : (char)('A' + remainder - 10);
    if (!nonzero) break;
  } while (count < 128);
  chars[count] = 0;
  return count;
}

// A negative window writes the whole number; window k writes digits 8k to 8k + 7 counted from the
// low end. The text buffer must hold at least 160 bytes.
void voyager_int_text(const voyager_display_t* vd, const uint64_t value[2], int window, char* text) {
  uint64_t magnitude[2];
  bool negative = false;
  if (vd->base < 0 || vd->base > 3 || !voyager_int_magnitude(vd, value, magnitude, &negative)) {
    snprintf(text, 160, "Unavailable");
    return;
  }
  char chars[129];
  int count = int_digits(vd, magnitude, 0, chars);
  int low = window < 0 ? 0 : 8 * window;
  int high = window < 0 ? count : (low + 8 < count ? low + 8 : count);
  size_t n = 0;
  if (negative) text[n++] = '-';
  // The window lies above the highest digit, so just the sign, the base letter and a point are
  // written.
  if (low >= high) {
    text[n++] = base_letters[vd->base];
    text[n++] = '.';
    text[n] = 0;
    return;
  }
  for (int i = high - 1; i >= low; i--) {
    char c = chars[i];
    text[n++] = c == 'B' ? 'b' : c == 'D' ? 'd' : c;
  }
  // A point before the base letter says that digits remain above the window; one after it says
  // that digits remain below.
  text[n++] = high < count ? '.' : ' ';
  text[n++] = base_letters[vd->base];
  if (window > 0) text[n++] = '.';
  text[n] = 0;
}

void voyager_display_digits(const voyager_display_t* vd, const uint64_t value[2], dm_line_t* line) {
  dm_line_clear(line);
  if (vd->model == VOYAGER_NONE || vd->status0) return;
  if (vd->model == VOYAGER_16C && vd->integer_mode) {
    uint64_t magnitude[2];
    bool negative = false;
    // Settings that could not be decoded are -1 and leave the line blank; the base is checked
    // before it is used as an index.
    if (vd->base < 0 || vd->base > 3 || vd->complement < 0 || !voyager_int_magnitude(vd, value, magnitude, &negative))
      return;
    char chars[129];
    int count = int_digits(vd, magnitude, 8, chars);
    if (negative) set_cell(line, 0, GLYPH_MINUS);
    for (int i = 0; i < count && i < 8; i++) set_cell(line, 8 - i, digit_glyph(chars[i]));
    set_cell(line, 10, base_letter_glyphs[vd->base]);
    return;
  }
  unsigned n13 = nibble(value[0], 13), n12 = nibble(value[0], 12);
  if (vd->model == VOYAGER_15C && n13 == 1 && n12 >= 10 && n12 <= 14) {
    set_cell(line, 1, GLYPH_A + (int32_t)(n12 - 10));
    fill_number(line, vd->matrix_rows, 7);
    fill_number(line, vd->matrix_cols, 10);
    return;
  }
  bcd_number_t number;
  bcd_decode(value[0], &number);
  voyager_format_decimal(vd, &number, line);
}

// On false, vd may be partly filled and must not be used. The value array is written once the X
// register has been read.
bool voyager_decode_display(sim_t* sim, voyager_display_t* vd, uint64_t value[2], int* x_register) {
  memset(vd, 0, sizeof *vd);
  vd->model = vd->base = vd->complement = vd->word_size = -1;
  if (!sim || !sim->calcdef || calcdef_get_platform(sim->calcdef) != PLATFORM_VOYAGER) return false;
  const char* model = calcdef_get_model(sim->calcdef);
  if (!model || strlen(model) < 3 || (model[3] != 0 && model[3] != '-')) return false;
  // The index of the matching name becomes vd->model, so the order here must agree with the
  // VOYAGER_ constants.
  static const char* const names[5] = {"10c", "11c", "12c", "15c", "16c"};
  for (int i = 0; i < 5; i++)
    if (model[0] == names[i][0] && model[1] == names[i][1] && tolower((unsigned char)model[2]) == names[i][2])
      vd->model = i;
  if (vd->model < 0) return false;
  uint64_t g, s, ram7 = 0, m = 0;
  if (!cpu_get_nut_register(sim, "g", &g) || !cpu_get_nut_register(sim, "s", &s)) return false;
  if (vd->model == VOYAGER_11C || vd->model == VOYAGER_15C || vd->model == VOYAGER_16C)
    if (!sim_read_ram(sim, 7, &ram7)) return false;
  if (vd->model == VOYAGER_16C && !sim_read_ram(sim, 6, &m)) return false;
  vd->status0 = s & 1;
  switch (vd->model) {
    case VOYAGER_12C:
      vd->digits = (int)(g & 15);
      if (vd->digits == 10) vd->format = VOYAGER_SCI, vd->digits = 6;
      vd->comma_radix = (g >> 7) & 1;
      break;
    case VOYAGER_16C: {
      unsigned mode = nibble(m, 13);
      vd->integer_mode = mode != 12;
      vd->leading_zeros = (m >> 27) & 1;
      if (!vd->integer_mode) {
        vd->digits = (int)(g & 15);
        if (vd->digits == 10) vd->format = VOYAGER_SCI, vd->digits = 6;
      } else {
        // An unlisted mode gives base -1, which voyager_display_digits shows as a blank line and
        // voyager_int_text as "Unavailable".
        vd->base = mode == 0 ? 0 : mode == 2 ? 2 : mode == 4 ? 3 : mode == 8 ? 1 : -1;
      }
      unsigned c = nibble(m, 12);
      vd->complement = c <= 2 ? (int)c : -1;
      unsigned n10 = nibble(m, 10);
      // Digit 11 counts down in fours from 15 and each set bit of digit 10 adds one: digits 12 and
      // 15 give 12 + 4 = 16, and 0 and 15 give 64.
      vd->word_size = 4 * (15 - (int)nibble(m, 11)) + (int)((n10 & 1) + ((n10 >> 1) & 1) + ((n10 >> 2) & 1) + (n10 >> 3));
      if (strcmp(model + 3, "-plus") == 0 || strcmp(model + 3, "-PLUS") == 0) {
        uint64_t r16;
        if (!sim_read_ram(sim, 16, &r16)) return false;
        // A low byte from 65 to 128 replaces the size worked out above; any other value leaves it
        // standing.
        if ((r16 & 0xFF) >= 65 && (r16 & 0xFF) <= 128) vd->word_size = (int)(r16 & 0xFF);
      }
      vd->comma_radix = (m >> 31) & 1;
      break;
    }
    default:
      vd->format = (g >> 4) == 1 ? VOYAGER_SCI : (g >> 4) == 2 ? VOYAGER_ENG : VOYAGER_FIX;
      vd->digits = (int)(g & 15);
      vd->comma_radix = vd->model == VOYAGER_10C ? (s >> 1) & 1 : (ram7 >> 55) & 1;
      break;
  }
  int x = vd->model == VOYAGER_10C ? 252 : 0;
  uint64_t v;
  if (!sim_read_ram(sim, x, &v)) return false;
  if (x_register) *x_register = x;
  value[0] = v;
  value[1] = 0;
  unsigned n13 = nibble(v, 13), n12 = nibble(v, 12);
  if (vd->model == VOYAGER_15C && n13 == 1 && n12 >= 10 && n12 <= 14) {
    int k = (int)n12 - 10;
    uint64_t dims;
    // Each register holds the dimensions of three matrices, 16 bits apiece: the fifth, k = 4, is
    // in RAM 26 with its rows at bit 32 and columns at bit 24.
    if (!sim_read_ram(sim, 25 + k / 3, &dims)) return false;
    vd->matrix_rows = (int)((dims >> (48 - 16 * (k % 3))) & 0xFF);
    vd->matrix_cols = (int)((dims >> (40 - 16 * (k % 3))) & 0xFF);
  }
  if (vd->integer_mode) {
    // The register supplies 56 bits, so the top eight of a 64-bit word come from bits 12 to 19 of
    // RAM 7.
    value[0] = (v & 0xFFFFFFFFFFFFFFull) | ((ram7 >> 12) & 0xFF) << 56;
    if (vd->word_size > 64) {
      uint64_t r18, r22;
      if (!sim_read_ram(sim, 18, &r18) || !sim_read_ram(sim, 22, &r22)) return false;
      value[1] = (r18 & 0xFFFFFFFFFFFFFFull) | ((r22 >> 8) & 0xFF) << 56;
    }
  }
  return true;
}

void bcd_register_text(uint64_t value, char* text) {
  unsigned sign = nibble(value, 13), exp_sign = nibble(value, 2);
  // A sign digit other than 0 or 9 means this is not a decimal number, so the register is written
  // in hexadecimal.
  bool raw = (sign != 0 && sign != 9) || (exp_sign != 0 && exp_sign != 9);
  char mantissa[11];
  int count = 0;
  for (int i = 12; i >= 3 && !raw && count < 10; i--) {
    unsigned d = nibble(value, i);
    // A digit of 15 after at least one mantissa digit ends the mantissa early; as the first digit
    // it makes the value raw.
    if (d == 15 && count > 0) break;
    if (d > 9) raw = true;
    else mantissa[count++] = (char)('0' + d);
  }
  if (raw || count == 0) {
    snprintf(text, 64, "raw 0x%014llX", (unsigned long long)(value & 0xFFFFFFFFFFFFFFull));
    return;
  }
  mantissa[count] = 0;
  // A negative exponent is stored as a complement of 100, so 97 with sign digit 9 is -3.
  int exponent = (int)(nibble(value, 1) * 10 + nibble(value, 0)) - (exp_sign == 9 ? 100 : 0);
  snprintf(text, 64, "%s%c.%se%+03d", sign == 9 ? "-" : "", mantissa[0], mantissa + 1, exponent);
}
