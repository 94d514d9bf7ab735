/*
 * Checks how Voyager registers become display text. The digit tests set up a voyager_display_t by
 * hand, pass it with a two-word value to voyager_display_digits and compare the cells, flattened
 * to a string by line_text, with the expected display. Others check the HP-16C text windows, the
 * 128-bit conversions and BCD rounding directly. The last test starts from the machine: it sets
 * registers and RAM of a simulated 15C and lets voyager_decode_display fill in the same structure.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "debugger/voyager_display.h"

namespace {

// The line as text: each cell's character, then its punctuation.
std::string line_text(const dm_line_t& line) {
  // Codes outside this mapping become '?', so an unexpected cell shows up as a mismatch instead of
  // vanishing.
  std::string s;
  for (const dm_cell_t& c : line.cells) {
    if (c.code >= 0 && c.code <= 9) s += (char)('0' + c.code);
    else if (c.code == 10) s += '-';
    else if (c.code >= 13 && c.code <= 18) s += (char)('A' + c.code - 13);
    else if (c.code == 46) s += 'h';
    else if (c.code == 42) s += 'd';
    else if (c.code == 53) s += 'o';
    else if (c.code == 40) s += 'b';
    else if (c.code == DM_CODE_BLANK) s += ' ';
    else s += '?';
    if (c.punct == DM_PUNCT_POINT) s += '.';
    if (c.punct == DM_PUNCT_COMMA) s += ',';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // Only trailing blanks are gone here: the leading one holds the sign's place, so positive
  // numbers are expected with a space in front.
  return s;
}

voyager_display_t decimal_display(int model, int format, int digits) {
  voyager_display_t vd = {};
  vd.model = model;
  vd.format = format;
  vd.digits = digits;
  vd.base = vd.complement = vd.word_size = -1;
  return vd;
}

// A register holds a sign digit (9 for minus), ten mantissa digits and a three-digit exponent in
// ten's complement. 0x91234567800004 is -1.2345678 x 10^4, which FIX 2 shows as -12,345.68;
// exponent 996 means 996 - 1000 = -4.
TEST(VoyagerDisplay, DecimalFormats) {
  struct {
    int model, format, digits;
    uint64_t value;  // BCD register
    const char* shown;
  } rows[] = {
      {VOYAGER_15C, VOYAGER_FIX, 3, 0x06000000000996ull, " 0.001"},         // 0.0006 rounds up to 10^-3
      {VOYAGER_12C, VOYAGER_FIX, 2, 0x06000000000994ull, " 0.00001"},       // 0.000006: first digit shown
      {VOYAGER_12C, VOYAGER_FIX, 2, 0x04000000000994ull, " 0.000004"},
      {VOYAGER_15C, VOYAGER_FIX, 2, 0x91234567800004ull, "-12,345.68"},
      {VOYAGER_15C, VOYAGER_FIX, 4, 0x00000000000000ull, " 0.0000"},
      {VOYAGER_15C, VOYAGER_FIX, 2, 0x01234000000009ull, " 1,234,000,000."},  // exponent 9: still FIX
      {VOYAGER_15C, VOYAGER_FIX, 2, 0x01234000000010ull, " 1.23     10"},     // exponent 10: SCI
      {VOYAGER_12C, VOYAGER_FIX, 2, 0x01234000000989ull, " 1.234000-11"},   // below 10^-10: SCI, 6 decimals
      {VOYAGER_15C, VOYAGER_SCI, 4, 0x09999999999099ull, " 9.999999 99"},    // rounding would pass 99
      {VOYAGER_15C, VOYAGER_SCI, 3, 0x01234560000002ull, " 1.235    02"},
      {VOYAGER_12C, VOYAGER_SCI, 3, 0x01234560000002ull, " 1.234    02"},    // the 12C does not round
      {VOYAGER_15C, VOYAGER_SCI, 2, 0x91500000000995ull, "-1.50    -05"},
      {VOYAGER_15C, VOYAGER_ENG, 2, 0x01234500000996ull, " 123.    -06"},    // e = -4: g = 2
      {VOYAGER_15C, VOYAGER_ENG, 3, 0x01234500000004ull, " 12.35    03"},
      {VOYAGER_11C, VOYAGER_ENG, 0, 0x01234500000002ull, " 100.     00"},    // d < g: no decimals
  };
  for (const auto& row : rows) {
    voyager_display_t vd = decimal_display(row.model, row.format, row.digits);
    uint64_t value[2] = {row.value, 0};
    dm_line_t line;
    voyager_display_digits(&vd, value, &line);
    EXPECT_EQ(line_text(line), row.shown) << std::hex << row.value;
  }
}

TEST(VoyagerDisplay, CommaRadixStatusAndMatrix) {
  voyager_display_t vd = decimal_display(VOYAGER_15C, VOYAGER_FIX, 2);
  vd.comma_radix = 1;
  uint64_t value[2] = {0x01234567800004ull, 0};
  dm_line_t line;
  voyager_display_digits(&vd, value, &line);
  EXPECT_EQ(line_text(line), " 12.345,68");
  vd.status0 = 1;
  voyager_display_digits(&vd, value, &line);
  EXPECT_EQ(line_text(line), "");
  vd.status0 = 0;
  vd.matrix_rows = 3;
  vd.matrix_cols = 12;
  // The rest of the register is zero, so the 3 and 12 shown can only come from matrix_rows and
  // matrix_cols.
  value[0] = 0x1B000000000000ull;  // matrix B
  voyager_display_digits(&vd, value, &line);
  EXPECT_EQ(line_text(line), " B     3 12");
}

// Base 0 is hexadecimal, 1 decimal, 2 octal, 3 binary; complement 0 is unsigned, 1 one's and 2
// two's complement.
voyager_display_t integer_display(int base, int complement, int word_size, bool zeros) {
  voyager_display_t vd = decimal_display(VOYAGER_16C, VOYAGER_FIX, 0);
  vd.integer_mode = 1;
  vd.base = base;
  vd.complement = complement;
  vd.word_size = word_size;
  vd.leading_zeros = zeros;
  return vd;
}

// The same 16 bits 0xFFFF read as -1, -0 or 65535 depending on the complement. With leading zeros
// the word size sets the digit count: 16 bits give 4 hexadecimal digits, 8 bits give 3 octal ones
// (8 / 3 rounded up).
TEST(VoyagerDisplay, Hp16cIntegers) {
  struct {
    int base, complement, word_size;
    bool zeros;
    uint64_t low;
    const char* shown;
  } rows[] = {
      {1, 2, 16, false, 0xFFFF, "-       1 d"},
      {1, 1, 16, false, 0xFFFF, "-       0 d"},
      {1, 0, 16, false, 0xFFFF, "    65535 d"},
      {0, 2, 16, false, 0xFFFF, "     FFFF h"},
      {0, 2, 16, true, 0x00FF, "     00FF h"},
      {2, 0, 8, true, 7, "      007 o"},
      {3, 0, 4, true, 5, "     0101 b"},
      {0, 0, 64, true, 0x0123456789ABCDEFull, " 89ABCDEF h"},  // only the 8 least significant digits
  };
  for (const auto& row : rows) {
    voyager_display_t vd = integer_display(row.base, row.complement, row.word_size, row.zeros);
    uint64_t value[2] = {row.low, 0};
    dm_line_t line;
    voyager_display_digits(&vd, value, &line);
    EXPECT_EQ(line_text(line), row.shown) << row.low;
  }
}

// Window 0 holds the eight lowest digits, window 1 the eight above; the 64-bit word has 16
// hexadecimal digits, so window 2 is empty but for the base letter and point. Window -1 asks for
// the whole number at once.
TEST(VoyagerDisplay, Hp16cTextWindowsAndWideWords) {
  voyager_display_t vd = integer_display(0, 0, 64, true);
  uint64_t value[2] = {0x0123456789ABCDEFull, 0};
  char text[160];
  voyager_int_text(&vd, value, 1, text);
  EXPECT_STREQ(text, "01234567 h.");
  voyager_int_text(&vd, value, 0, text);
  EXPECT_STREQ(text, "89AbCdEF.h");
  voyager_int_text(&vd, value, 2, text);
  EXPECT_STREQ(text, "h.");
  voyager_int_text(&vd, value, -1, text);
  EXPECT_STREQ(text, "0123456789AbCdEF h");
  vd.base = 5;
  voyager_int_text(&vd, value, -1, text);
  EXPECT_STREQ(text, "Unavailable");
  // 128-bit words: two's complement negation carries into the high word.
  voyager_display_t wide = integer_display(1, 2, 128, false);
  uint64_t minus_one[2] = {~0ull, ~0ull}, magnitude[2];
  bool negative = false;
  // Stops here on failure, because magnitude has no initial value to compare.
  ASSERT_TRUE(voyager_int_magnitude(&wide, minus_one, magnitude, &negative));
  EXPECT_TRUE(negative);
  EXPECT_EQ(magnitude[0], 1u);
  EXPECT_EQ(magnitude[1], 0u);
  uint64_t big[2] = {0, 1};  // 2^64
  // The longest result is 128 binary digits, plus the terminator.
  char digits[129];
  EXPECT_EQ(uint128_to_digits(big, 10, digits), 20);
  EXPECT_EQ(std::string(digits), "61615590737044764481");  // 18446744073709551616 reversed
  uint64_t zero[2] = {0, 0};
  EXPECT_EQ(uint128_to_digits(zero, 2, digits), 1);
  EXPECT_STREQ(digits, "0");
}

// Rounding 9.999999999 to three decimals carries through every digit to 1.000 and raises the
// exponent, here from -2 to -1. At exponent 99 there is no room for that, so bcd_round answers
// false and leaves the digits as they were.
TEST(VoyagerDisplay, RoundingCarriesAndItsLimit) {
  bcd_number_t n;
  bcd_decode(0x09999999999099ull, &n);
  EXPECT_EQ(n.exponent, 99);
  EXPECT_FALSE(bcd_round(&n, 3));
  EXPECT_EQ(n.digits[9], 9);  // restored
  bcd_decode(0x09999999999998ull, &n);
  EXPECT_EQ(n.exponent, -2);
  EXPECT_TRUE(bcd_round(&n, 3));
  EXPECT_EQ(n.exponent, -1);
  EXPECT_EQ(n.digits[0], 1);
  EXPECT_EQ(n.digits[1], 0);
  EXPECT_TRUE(bcd_round(&n, 10));
}

// A Voyager 15C definition: the decoder reads g, s and RAM.
TEST(VoyagerDisplay, DecodesA15cFromItsRegisters) {
  vcd_builder_t b;
  nut_program_t program;
  program.words[0] = 0;
  nut_test_definition(&b, "voyager", "15C", 220000.0, program, 64);
  std::string text = vcd_text(&b);
  sim_t* sim = sim_init_memory("15c.vcd", text.data(), text.size(), nullptr, nullptr);
  ASSERT_NE(sim, nullptr);
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  // g[1] picks the format and g[0] the number of digits.
  cpu->g[1] = 2;  // ENG
  cpu->g[0] = 3;
  uint64_t x = 0x01234500000004ull;
  ASSERT_TRUE(sim_write_unchecked_ram(sim, 0, &x));
  voyager_display_t vd;
  uint64_t value[2];
  // Starts at -1 so that the 0 expected below must come from the decoder.
  int reg = -1;
  ASSERT_TRUE(voyager_decode_display(sim, &vd, value, &reg));
  EXPECT_EQ(vd.model, VOYAGER_15C);
  EXPECT_EQ(vd.format, VOYAGER_ENG);
  EXPECT_EQ(vd.digits, 3);
  EXPECT_EQ(reg, 0);
  EXPECT_EQ(value[0], x);
  sim_quit(sim);
}

}  // namespace
