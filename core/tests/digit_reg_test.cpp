/*
 * Tests arithmetic, shifts, copies and comparisons on registers that hold one digit per byte, over
 * an inclusive range of digits. The single-digit operation is first checked against a table of
 * worked values; it then serves as the reference for reg_add and reg_sub, on one digit
 * exhaustively and on random fields. So when several tests fail, the table test is the one to look
 * at first. The remaining tests use fixed registers, written and read back as hexadecimal numbers
 * by two helpers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/digit_reg.h"

namespace {

// Register from a hexadecimal number, digit 0 least significant.
void set_reg(uint8_t* r, uint64_t v) {
  // Digit 13 comes from bits 52 to 55; the top eight bits of v are ignored.
  for (int i = 0; i < DIGIT_REG_DIGITS; i++) r[i] = (uint8_t)((v >> (4 * i)) & 15);
}

// The inverse of set_reg. It starts at the highest digit so that digit 0 ends up lowest, and it
// needs each digit to be at most 15, or neighbouring digits would mix.
uint64_t reg_value(const uint8_t* r) {
  uint64_t v = 0;
  for (int i = DIGIT_REG_DIGITS - 1; i >= 0; i--) v = (v << 4) | r[i];
  return v;
}

struct digit_case_t {
  // The carry serves as the borrow when sub is set, both going in and coming out.
  int sub, a, b, carry_in, base, result, carry_out;
};

TEST(DigitReg, DigitAddSubTable) {
  // The base is added or taken off once at most, so odd digits give odd results: 15 + 9 + 1 = 25
  // in base 10 leaves 15 with a carry. Likewise 0 - 15 - 1 = -16, plus 10 is -6, which in four
  // bits is 10 with a borrow.
  const digit_case_t cases[] = {
      {0, 9, 1, 0, 10, 0, 1},    // decimal 9 + 1
      {0, 15, 1, 0, 16, 0, 1},   // binary 15 + 1
      {0, 9, 1, 0, 16, 10, 0},   // binary 9 + 1
      {0, 4, 5, 0, 10, 9, 0},    {0, 9, 9, 1, 10, 9, 1},
      {0, 15, 9, 1, 10, 15, 1},  // digits above 9 follow the same formula
      {0, 15, 15, 1, 16, 15, 1},
      {1, 0, 1, 0, 10, 9, 1},    // decimal 0 - 1
      {1, 0, 1, 0, 16, 15, 1},   // binary 0 - 1
      {1, 5, 3, 1, 10, 1, 0},    {1, 3, 3, 1, 10, 9, 1},
      {1, 0, 15, 1, 10, 10, 1},  {1, 0, 15, 1, 16, 0, 1},
      {1, 9, 0, 0, 10, 9, 0},
  };
  for (const digit_case_t& c : cases) {
    uint8_t carry = (uint8_t)c.carry_in;
    uint8_t d = reg_digit_addsub(c.sub, (uint8_t)c.a, (uint8_t)c.b, &carry, c.base);
    EXPECT_EQ(d, c.result) << c.sub << " " << c.a << " " << c.b << " " << c.carry_in << " base " << c.base;
    EXPECT_EQ(carry, c.carry_out) << c.sub << " " << c.a << " " << c.b << " " << c.carry_in << " base " << c.base;
  }
}

TEST(DigitReg, WholeRegisterArithmeticAgreesWithTheDigitOperation) {
  // Every digit pair, carry and base through reg_add/reg_sub on one digit.
  for (int base : {10, 16})
    for (int sub = 0; sub < 2; sub++)
      for (int a = 0; a < 16; a++)
        for (int b = 0; b < 16; b++)
          for (int cin = 0; cin < 2; cin++) {
            digit_reg_t ra{}, rb{}, rd{};
            ra[3] = (uint8_t)a;
            rb[3] = (uint8_t)b;
            // The carry is both input and output, so each of the two calls needs its own copy.
            uint8_t c1 = (uint8_t)cin, c2 = (uint8_t)cin;
            uint8_t want = reg_digit_addsub(sub, (uint8_t)a, (uint8_t)b, &c1, base);
            if (sub)
              reg_sub(rd, ra, rb, 3, 3, &c2, base);
            else
              reg_add(rd, ra, rb, 3, 3, &c2, base);
            ASSERT_EQ(rd[3], want) << sub << a << b << cin << base;
            ASSERT_EQ(c2, c1);
          }
}

// Whole fields of every length and place, mostly of decimal digits (the lane
// form) and sometimes with digits above 9 (the digit loop), against the digit
// operation applied digit by digit; operands and destination may be none or
// the same register.
TEST(DigitReg, FieldArithmeticAgreesWithTheDigitOperation) {
  uint32_t seed = 1;
  auto next = [&seed] {
    // Unsigned arithmetic wraps here by definition. The low bits of such a generator repeat after
    // very few steps, so the lowest eight are dropped before callers take small remainders.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 40000; round++) {
    const int base = next() % 2 ? 10 : 16, sub = next() % 2;
    const int first = (int)(next() % 14), last = first + (int)(next() % (14 - first));
    const bool wild = next() % 8 == 0;  // digits above 9 somewhere
    digit_reg_t a, b, d;
    for (int i = 0; i < DIGIT_REG_DIGITS; i++) {
      // Base 10 normally gets digits 0 to 9, and a wild round gets 0 to 15. Base 16 has the full
      // range in every round.
      unsigned limit = base == 10 && !wild ? 10 : 16;
      a[i] = (uint8_t)(next() % limit);
      b[i] = (uint8_t)(next() % limit);
      d[i] = (uint8_t)(next() % 16);
    }
    // Shapes 2 and 4 apply to subtraction alone; an addition that draws one of them runs as the
    // plain shape.
    const int shape = (int)(next() % 5);  // 0 plain, 1 no b, 2 no a (sub), 3 dst is a, 4 no dst (sub)
    const uint8_t cin = (uint8_t)(next() % 2);
    digit_reg_t want_d, got_d, got_a;
    // When the destination is a, the digits outside the field must stay a's, so the reference
    // starts from a instead of d.
    memcpy(want_d, shape == 3 ? a : d, sizeof want_d);
    uint8_t want_c = cin;
    // Runs from the lowest digit up, because each digit's carry feeds the next one.
    for (int i = first; i <= last; i++) {
      // An absent operand counts as zero, so without a the subtraction negates b.
      uint8_t x = shape == 2 && sub ? 0 : a[i];
      uint8_t y = shape == 1 ? 0 : b[i];
      want_d[i] = reg_digit_addsub(sub, x, y, &want_c, base);
    }
    memcpy(got_d, d, sizeof got_d);
    // Shape 3 writes into its operand, so the call gets a copy of a.
    memcpy(got_a, a, sizeof got_a);
    uint8_t* dst = shape == 3 ? got_a : got_d;
    const uint8_t* pa = shape == 2 && sub ? nullptr : got_a;
    const uint8_t* pb = shape == 1 ? nullptr : b;
    uint8_t got_c = cin;
    if (sub)
      reg_sub(shape == 4 ? nullptr : dst, pa, pb, first, last, &got_c, base);
    else
      reg_add(dst, pa, pb, first, last, &got_c, base);
    ASSERT_EQ(got_c, want_c) << "round " << round;
    // A subtraction without a destination must still give the right carry, checked above, and
    // leave the untouched register equal to d.
    if (shape == 4 && sub) {
      ASSERT_EQ(memcmp(got_d, d, sizeof d), 0) << "round " << round;
    } else {
      ASSERT_EQ(memcmp(dst, want_d, sizeof want_d), 0) << "round " << round << " " << first << ".." << last;
    }
  }
}

TEST(DigitReg, IncrementNegateCompare) {
  digit_reg_t r;
  set_reg(r, 0x99999999999999ull);
  uint8_t carry = 1;
  // With no second operand and a carry of 1, the addition is an increment. Fourteen nines roll
  // over to zero and the carry leaves at the top.
  reg_add(r, r, nullptr, 0, 13, &carry, 10);
  EXPECT_EQ(reg_value(r), 0u);
  EXPECT_EQ(carry, 1);

  // 0 - x over digits 2..4 of x = 0x...12345 with no minuend.
  digit_reg_t x, d;
  set_reg(x, 0x12345);
  set_reg(d, 0xfffffffffffff);
  carry = 0;
  reg_sub(d, nullptr, x, 2, 4, &carry, 10);
  EXPECT_EQ(carry, 1);
  EXPECT_EQ(d[2], 7);  // 1000 - 123 = 877 in digits 4..2
  EXPECT_EQ(d[3], 7);
  EXPECT_EQ(d[4], 8);
  EXPECT_EQ(d[1], 15);  // outside the range untouched
  // Digits 1 and 2 are both zero, while the 5 below and the 2 above lie outside the range and must
  // not cause a borrow.
  set_reg(x, 0x12005);
  carry = 0;
  reg_sub(d, nullptr, x, 1, 2, &carry, 10);
  EXPECT_EQ(carry, 0);  // the negated part is zero

  // Comparison: no destination, borrow set when a < b over the range.
  digit_reg_t a, b;
  set_reg(a, 0x0500);
  set_reg(b, 0x0499);
  carry = 0;
  reg_sub(nullptr, a, b, 0, 3, &carry, 10);
  EXPECT_EQ(carry, 0);
  carry = 0;
  reg_sub(nullptr, b, a, 0, 3, &carry, 10);
  EXPECT_EQ(carry, 1);
  EXPECT_EQ(reg_value(a), 0x0500u);

  // Sum into one of the operands.
  set_reg(a, 0x58);
  set_reg(b, 0x67);
  carry = 0;
  // The destination is the second operand here: 8 + 7 leaves 5 carry 1, 5 + 6 + 1 leaves 2 carry
  // 1, and the last carry becomes digit 2, giving 125.
  reg_add(b, a, b, 0, 13, &carry, 10);
  EXPECT_EQ(reg_value(b), 0x125u);
}

TEST(DigitReg, ShiftsCopyExchangeZeroStayInTheirRange) {
  digit_reg_t r;
  set_reg(r, 0xabcdef123);
  reg_shift_left(r, 0, 2);
  EXPECT_EQ(reg_value(r), 0xabcdef230u);
  set_reg(r, 0xabcdef123);
  reg_shift_right(r, 0, 2);
  EXPECT_EQ(reg_value(r), 0xabcdef012u);
  set_reg(r, 0x12345678);
  // Digits from 3 up hold 12345 and become 123450, while 678 below the range stays in place.
  reg_shift_left(r, 3, 13);
  EXPECT_EQ(reg_value(r), 0x123450678u);

  digit_reg_t x, y;
  set_reg(x, 0x1111);
  set_reg(y, 0x2222);
  reg_exchange(x, y, 1, 2);
  EXPECT_EQ(reg_value(x), 0x1221u);
  EXPECT_EQ(reg_value(y), 0x2112u);
  // A range with equal ends is one digit: just the lowest digit of y, 2, is copied.
  reg_copy(x, y, 0, 0);
  EXPECT_EQ(reg_value(x), 0x1222u);
  reg_zero(x, 2, 3);
  EXPECT_EQ(reg_value(x), 0x0022u);

  // 7 is neither of the two results, so a call that failed to write the flag would show.
  uint8_t f = 7;
  set_reg(x, 0x500);
  // A null second register compares against zero: digits 0 and 1 of 0x500 are zero, but digit 2 is
  // not.
  EXPECT_EQ(reg_test_equal(x, nullptr, 0, 1, &f), 1);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(reg_test_equal(x, nullptr, 0, 2, &f), 0);
  EXPECT_EQ(reg_test_not_equal(x, nullptr, 2, 2, &f), 1);
  set_reg(y, 0x501);
  // The two registers differ in digit 0 alone, so they match from digit 1 up. The flag pointer may
  // be null, with the result then just returned.
  EXPECT_EQ(reg_test_not_equal(x, y, 1, 13, nullptr), 0);
  EXPECT_EQ(reg_test_equal(x, y, 0, 13, nullptr), 0);
}

// A range whose first digit is above its last is empty. Arithmetic then passes the carry through
// unchanged, whether it is 1 or 0, and registers keep their digits. Two different registers
// compare as equal, since no digit in the range differs.
TEST(DigitReg, EmptyRangeTouchesNothing) {
  digit_reg_t a, b, before;
  set_reg(a, 0x98765432109876ull);
  set_reg(b, 0x12345678901234ull);
  memcpy(before, a, sizeof a);
  uint8_t carry = 1, f = 9;
  reg_add(a, a, b, 5, 4, &carry, 10);
  EXPECT_EQ(carry, 1);
  carry = 0;
  reg_sub(a, a, b, 5, 4, &carry, 16);
  EXPECT_EQ(carry, 0);
  reg_shift_left(a, 5, 4);
  reg_shift_right(a, 5, 4);
  reg_zero(a, 5, 4);
  reg_copy(a, b, 5, 4);
  reg_exchange(a, b, 5, 4);
  EXPECT_EQ(memcmp(a, before, sizeof a), 0);
  EXPECT_EQ(reg_test_equal(a, b, 5, 4, &f), 1);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(reg_test_not_equal(a, b, 5, 4, &f), 0);
  EXPECT_EQ(f, 0);
}

}  // namespace
