// A row's value as the calculator would show it: HP-16C integers, HP-41
// ALPHA data, HP-15C matrix descriptors, and decimal numbers either through
// the Voyager display cells or in the calculator's own digit layout.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/sim/sim.h"
#include "debugger/cpu_report.h"
#include "debugger/register_report_builder.h"

namespace {

// Nibble 0 is the lowest, so nibble 13 is the top digit of a 56-bit register.
unsigned nibble(uint64_t v, int i) { return (unsigned)(v >> (4 * i)) & 15; }

// Nibbles 13 and 2 are the signs of mantissa and exponent, where 0 is plus and 9 is minus. All
// other nibbles must be decimal digits.
bool valid_bcd(uint64_t v) {
  for (int i = 0; i < 14; i++) {
    unsigned d = nibble(v, i);
    if ((i == 13 || i == 2) ? (d != 0 && d != 9) : d > 9) return false;
  }
  return true;
}

void cells_text(const report_builder_t* r, const dm_line_t& line, char* text) {
  std::string s;
  for (const dm_cell_t& c : line.cells) {
    int g = c.code;
    if (g >= 0 && g <= 9)
      s += (char)('0' + g);
    else if (g == 10)
      s += '-';
    else if (g >= 13 && g <= 38)
      s += (char)('A' + g - 13);
    else if (g >= 39 && g <= 64)
      s += (char)('a' + g - 39);
    else
      s += ' ';
    // Without grouping, the mark that is not the radix is a thousands separator and is dropped.
    if (c.punct == DM_PUNCT_POINT && (!r->display.comma_radix || r->grouping)) s += '.';
    if (c.punct == DM_PUNCT_COMMA && (r->display.comma_radix || r->grouping)) s += ',';
  }
  size_t a = s.find_first_not_of(' ');
  s = a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
  // A blank inside the text can set off an exponent, whose zeros must stay. Otherwise 2.500000000
  // becomes 2.5, and 2.000000000 keeps its point as "2.".
  if (r->floating && s.find('.') != std::string::npos && s.find(' ') == std::string::npos)
    while (!s.empty() && s.back() == '0') s.pop_back();
  if (r->floating || model_is(r, "55")) {
    size_t at = s[0] == '-' ? 1 : 0;
    // Drops the leading zero only before a nonzero decimal: -0.25 becomes -.25, but 0.05 and 0.00
    // stay.
    if (s.compare(at, 2, "0.") == 0 && s.size() > at + 2 && s[at + 2] >= '1' && s[at + 2] <= '9') s.erase(at, 1);
  }
  snprintf(text, REGISTER_ROW_TEXT, "%s", s.c_str());
}

void through_cells(const report_builder_t* r, const voyager_display_t& vd, const uint64_t value[2], char* text) {
  dm_line_t line;
  voyager_display_digits(&vd, value, &line);
  cells_text(r, line, text);
}

// The calculator's own layout: w digit positions, the radix mark after the
// integer digits, then the exponent.
void own_layout(const report_builder_t* r, bcd_number_t number, int d, char* text) {
  int w = r->platform == PLATFORM_WOODSTOCK || r->platform == PLATFORM_COCONUT ? 8 : 10;
  if (r->platform != PLATFORM_COCONUT && d > w - 1) d = w - 1;
  bcd_round(&number, d + 1);
  if (d > w - 1) d = w - 1;
  // Read after rounding, because a carry can raise the exponent.
  int e = number.exponent;
  // In ENG, one to three integer digits make the exponent a multiple of 3. For e = 4, o is 2 and
  // the exponent 3; for e = -1, o is 3 and the exponent -3. Adding 3 before the second % is needed
  // as C++ gives a negative remainder for negative e.
  int o = r->display.format == VOYAGER_ENG ? ((e % 3) + 3) % 3 + 1 : 1;
  // All integer digits must appear even when fewer were asked for: ENG 0 with o = 3 shows three.
  int shown = o > d + 1 ? o : d + 1;
  if (shown > 10) shown = 10;
  if (r->floating)
    while (shown > o && number.digits[shown - 1] == 0) shown--;
  std::string s = number.sign ? "-" : "";
  for (int i = 0; i < shown; i++) {
    s += (char)('0' + number.digits[i]);
    if (i + 1 == o) s += r->display.comma_radix ? ',' : '.';
  }
  // Padding to w puts the exponent in the same place whatever the number of digits.
  for (int i = shown; i < w; i++) s += ' ';
  int shown_e = e - o + 1;
  char exponent[16];
  snprintf(exponent, sizeof exponent, "%c%02d", shown_e < 0 ? '-' : ' ', shown_e < 0 ? -shown_e : shown_e);
  s += exponent;
  snprintf(text, REGISTER_ROW_TEXT, "%s", s.c_str());
}

void other_family_text(const report_builder_t* r, const uint64_t value[2], char* text) {
  bcd_number_t number;
  bcd_decode(value[0], &number);
  int d = r->floating ? 9 : r->display.digits;
  int e = number.exponent;
  int first = number.digits[0];
  // True when a nonzero number would round to zero in FIX. With d = 2, 0.004 has e = -3 and first
  // digit 4, so it does; 0.005 rounds up to 0.01 and does not.
  bool too_small = first != 0 && (e + 1 + d < 0 || (e + 1 + d == 0 && first < 5));
  int w = r->platform == PLATFORM_WOODSTOCK || r->platform == PLATFORM_COCONUT ? 8 : 10;
  int own_d = model_is(r, "19c 29c") ? d : w - 1;
  if (r->display.format != VOYAGER_FIX) {
    own_layout(r, number, d, text);
    return;
  }
  voyager_display_t vd = r->display;
  if (too_small) {
    // These models show plain zero in that case; the others change to exponent form.
    if (model_is(r, "45 65 70 80")) {
      const uint64_t zero[2] = {0, 0};
      through_cells(r, vd, zero, text);
    } else {
      own_layout(r, number, own_d, text);
    }
    return;
  }
  // Too large for ten integer digits, or in floating mode below 0.01, so exponent form takes over.
  if (e >= 10 || (r->floating && e < -2)) {
    own_layout(r, number, own_d, text);
    return;
  }
  if (r->floating) vd.digits = 9;
  through_cells(r, vd, value, text);
}

}  // namespace

// The order of the tests matters: integers, ALPHA data and matrix descriptors need not be valid
// BCD, so they must be handled before valid_bcd rejects them.
void register_row_text(const report_builder_t* r, const uint64_t value[2], char* text) {
  const voyager_display_t& vd = r->display;
  if (vd.model == VOYAGER_16C && vd.integer_mode) {
    voyager_int_text(&vd, value, r->window_rows ? r->window : -1, text);
    return;
  }
  if (r->platform == PLATFORM_COCONUT && ((value[0] >> 48) & 0xFF) == 0x10) {
    hp_register_text(value[0], true, text);
    return;
  }
  if (vd.model == VOYAGER_15C && r->platform == PLATFORM_VOYAGER && nibble(value[0], 13) == 1) {
    // Values 10 to 14 are matrices A to E; anything else is no known descriptor.
    unsigned n12 = nibble(value[0], 12);
    if (n12 < 10 || n12 > 14) {
      snprintf(text, REGISTER_ROW_TEXT, "Unavailable");
      return;
    }
    int k = (int)n12 - 10;
    uint64_t dims = 0;
    voyager_display_t with = vd;
    // Register 25 holds the dimensions of A to C and 26 those of D and E, 16 bits apart. For E, k
    // = 4 gives register 26 with rows in bits 32 to 39 and columns in bits 24 to 31. If the read
    // fails, the copy keeps the sizes from r->display.
    if (sim_read_ram(r->sim, 25 + k / 3, &dims)) {
      with.matrix_rows = (int)((dims >> (48 - 16 * (k % 3))) & 0xFF);
      with.matrix_cols = (int)((dims >> (40 - 16 * (k % 3))) & 0xFF);
    }
    through_cells(r, with, value, text);
    return;
  }
  if (!valid_bcd(value[0])) {
    snprintf(text, REGISTER_ROW_TEXT, "Unavailable");
    return;
  }
  if (r->platform == PLATFORM_SPICE || r->platform == PLATFORM_VOYAGER) {
    voyager_display_t shown = vd;
    if (r->floating) shown.digits = 9;
    through_cells(r, shown, value, text);
    return;
  }
  other_family_text(r, value, text);
}
