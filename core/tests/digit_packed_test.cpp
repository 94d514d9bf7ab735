// Packed digit registers against the digit loops of digit_reg.h.
#include <gtest/gtest.h>

#include "core/digit_packed.h"
#include "core/testsupport/handover_log.h"

namespace {

// A 14-digit value written as hexadecimal, digit 13 first.
struct packed_case_t {
  // sub chooses subtraction over addition, and base is 10 or 16.
  int sub, base;
  // dst is the destination's content before the operation; digits outside the field must reappear
  // in result.
  uint64_t dst, a, b;
  // The field runs from first to last, both included, counting from digit 0 at the right.
  int first, last, carry_in;
  uint64_t result;
  int carry_out;
};

TEST(DigitPacked, Rows) {
  // In the fourth row, digits 5 to 7 hold 5, 4, 0 and 5, 5, 0 from the lowest up. With the carry
  // in, 5 + 5 + 1 leaves 1 carry 1, 4 + 5 + 1 leaves 0 carry 1, and 0 + 0 + 1 leaves 1, so the
  // field reads 101 and no carry comes out.
  const packed_case_t cases[] = {
      // The digits outside the field are the destination's, not a's.
      {0, 10, 0x77777777777777, 0x00000000000009, 0x00000000000001, 0, 0, 0, 0x77777777777770, 1},
      {0, 10, 0, 0x99999999999999, 0, 0, 13, 1, 0x00000000000000, 1},  // 14-digit increment
      {0, 10, 0, 0x00000000000123, 0x00000000000877, 0, 2, 0, 0x00000000000000, 1},
      {0, 10, 0x12345678901234, 0x00000004500000, 0x00000005500000, 5, 7, 1, 0x12345610101234, 0},
      {1, 10, 0, 0, 0x00000000000001, 0, 13, 0, 0x99999999999999, 1},  // 0 - 1
      {1, 10, 0x55555555555555, 0x00000000000500, 0x00000000000001, 0, 2, 0, 0x55555555555499, 0},
      {1, 10, 0, 0, 0x00000000000001, 13, 13, 1, 0x90000000000000, 1},  // one digit, borrow in
      {0, 16, 0, 0x0000000000000F, 0x00000000000001, 0, 0, 0, 0, 1},     // binary 15 + 1
      {0, 16, 0, 0x00000000000009, 0x00000000000001, 0, 0, 0, 0x0000000000000A, 0},
      {1, 16, 0, 0, 0x00000000000001, 0, 3, 0, 0x0000000000FFFF, 1},
  };
  for (const packed_case_t& c : cases) {
    digit_word_t dst = c.dst;
    uint8_t carry = (uint8_t)c.carry_in;
    const digit_word_t field = digit_word_field(c.first, c.last);
    // The decimal operations return whether they accepted the digits. The binary ones return
    // nothing to test, since every four-bit digit is valid in base 16.
    if (c.base == 10) {
      bool ok = c.sub ? digit_word_sub_dec(&dst, c.a, c.b, field, &carry) : digit_word_add_dec(&dst, c.a, c.b, field, &carry);
      ASSERT_TRUE(ok);
    } else if (c.sub) {
      digit_word_sub_bin(&dst, c.a, c.b, field, &carry);
    } else {
      digit_word_add_bin(&dst, c.a, c.b, field, &carry);
    }
    EXPECT_EQ(dst, c.result) << std::hex << c.a << " " << c.b << " field " << c.first << ".." << c.last;
    EXPECT_EQ(carry, c.carry_out) << std::hex << c.a << " " << c.b << " field " << c.first << ".." << c.last;
  }
}

// Random registers, fields and carries: the packed operations give what the
// digit loops give, and the decimal ones refuse a digit above 9 (which the
// caller then sends to the loops).
TEST(DigitPacked, AgreesWithTheDigitLoops) {
  // A fixed seed makes every run draw the same cases, so a reported case number can be reproduced.
  uint32_t seed = 5;
  for (int n = 0; n < 200000; n++) {
    digit_reg_t a, b, d;
    // Three cases in four hold decimal digits alone; every fourth draws from 0 to 15, which brings
    // in the refusals.
    const bool decimal_only = n % 4 != 0;
    for (int i = 0; i < DIGIT_REG_DIGITS; i++) {
      a[i] = (uint8_t)(test_random(&seed) % (decimal_only ? 10 : 16));
      b[i] = (uint8_t)(test_random(&seed) % (decimal_only ? 10 : 16));
      d[i] = (uint8_t)(test_random(&seed) % 16);
    }
    const int first = (int)(test_random(&seed) % DIGIT_REG_DIGITS);
    // last is drawn from first to 13, so the field has at least one digit: with first = 13 the
    // modulus is 1 and last is 13 too.
    const int last = first + (int)(test_random(&seed) % (DIGIT_REG_DIGITS - first));
    const int base = test_random(&seed) % 2 ? 10 : 16;
    const bool sub = test_random(&seed) % 2;
    const uint8_t carry_in = (uint8_t)(test_random(&seed) % 2);
    const digit_word_t field = digit_word_field(first, last);

    uint8_t want_carry = carry_in;
    digit_reg_t want;
    // The reference starts from the old destination, so the later comparison also covers the
    // digits outside the field.
    memcpy(want, d, sizeof want);
    if (sub)
      reg_sub(want, a, b, first, last, &want_carry, base);
    else
      reg_add(want, a, b, first, last, &want_carry, base);

    digit_word_t got = digit_word_pack(d);
    uint8_t got_carry = carry_in;
    if (base == 16) {
      if (sub)
        digit_word_sub_bin(&got, digit_word_pack(a), digit_word_pack(b), field, &got_carry);
      else
        digit_word_add_bin(&got, digit_word_pack(a), digit_word_pack(b), field, &got_carry);
    } else {
      bool above_nine = false;
      // A digit above 9 outside the field must not cause a refusal, so just the field is searched.
      for (int i = first; i <= last; i++) above_nine |= a[i] > 9 || b[i] > 9;
      bool ok = sub ? digit_word_sub_dec(&got, digit_word_pack(a), digit_word_pack(b), field, &got_carry)
                    : digit_word_add_dec(&got, digit_word_pack(a), digit_word_pack(b), field, &got_carry);
      ASSERT_EQ(ok, !above_nine) << "case " << n;
      if (!ok) {
        ASSERT_EQ(got, digit_word_pack(d)) << "case " << n;  // nothing written
        continue;
      }
    }
    digit_reg_t back;
    digit_word_unpack(back, got);
    ASSERT_EQ(memcmp(back, want, sizeof want), 0) << "case " << n << " field " << first << ".." << last;
    ASSERT_EQ(got_carry, want_carry) << "case " << n;
    // The comparison borrow of a - b does not depend on the base or the digits.
    uint8_t borrow = 0;
    // Without a destination reg_sub yields the borrow alone. Starting from 0, it ends as 1 exactly
    // when a is less than b over the field.
    reg_sub(nullptr, a, b, first, last, &borrow, base);
    ASSERT_EQ(digit_word_less(digit_word_pack(a), digit_word_pack(b), field), borrow) << "case " << n;
  }
}

TEST(DigitPacked, FieldOperations) {
  const digit_word_t x = 0x0DCBA987654321ull, y = 0x0123456789ABCDull;
  const digit_word_t low3 = digit_word_field(0, 2), mid = digit_word_field(3, 12);
  // The lowest three digits 321 become 210: the 3 drops out instead of moving into digit 3, and a
  // zero enters at the bottom.
  EXPECT_EQ(digit_word_shift_left(x, low3), 0x0DCBA987654210ull);
  EXPECT_EQ(digit_word_shift_right(x, low3), 0x0DCBA987654032ull);
  // Digits 12 to 3 move down one place, so the 4 is lost, digit 12 becomes zero, and 321 below the
  // field stays.
  EXPECT_EQ(digit_word_shift_right(x, mid), 0x00DCBA98765321ull);
  // The field comes from the second argument and the other digits from the first, so 321 is kept
  // from x.
  EXPECT_EQ(digit_word_copy(x, y, mid), 0x0123456789A321ull);
  digit_word_t p = x, q = y;
  digit_word_exchange(&p, &q, low3);
  EXPECT_EQ(p, 0x0DCBA987654BCDull);
  EXPECT_EQ(q, 0x0123456789A321ull);
  digit_reg_t r;
  digit_word_unpack(r, x);
  // Index 0 is the rightmost hexadecimal digit, so the leading zero of x lands in r[13].
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[12], 13);
  EXPECT_EQ(r[13], 0);
  EXPECT_EQ(digit_word_pack(r), x);
}

}  // namespace
