// Digit registers packed into one 64-bit word: digit i in bits 4i..4i+3,
// 14 digits in the low 56 bits. A field is a mask of whole digits (a run of
// 0xF nibbles); the bursts of the processor families keep their working
// registers in this form while they run, and the arithmetic below works on a
// whole field at once.
//
// Decimal arithmetic uses the carry trick: every digit of the field is
// biased by 6, so that it carries out of its nibble exactly when the decimal
// digit carries; the digits that did not carry give the bias back. The trick
// holds for digits 0..9 only: the decimal operations report false (and write
// nothing) when an operand holds a digit above 9, so that the caller takes
// the exact digit loop of digit_reg.h instead.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/digit_reg.h"

typedef uint64_t digit_word_t;

enum : uint64_t {
  DIGIT_WORD_ALL = 0x00FFFFFFFFFFFFFFull,  // the 14 digits
  DIGIT_WORD_ONES = 0x0011111111111111ull,
};

// The mask of digits first..last (both 0..13, first <= last).
constexpr digit_word_t digit_word_field(int first, int last) {
  return (((digit_word_t)1 << (4 * (last + 1))) - 1) & ~(((digit_word_t)1 << (4 * first)) - 1);
}

// The digits 0 .. k - 1 of a register, for k = 0 .. 16 (the display scans
// of the bursts keep what they have read by digit).
struct digits_below_t {
  digit_word_t m[17];
};
constexpr digits_below_t digits_below_table() {
  digits_below_t t{};
  for (int k = 0; k < 16; k++) t.m[k] = ((digit_word_t)1 << (4 * k)) - 1;
  t.m[16] = ~(digit_word_t)0;
  return t;
}
inline constexpr digits_below_t digits_below = digits_below_table();

// The fields of a processor family, eight digit ranges in the order of its
// field codes; DIGIT_FIELD_P in a range stands for the pointer p.
enum { DIGIT_FIELD_P = -1 };
struct digit_field_range_t {
  int8_t first, last;
};

// The mask of each field at each value of p (0..15); 0 where the field
// names p and p is past the register (the instruction's handler warns).
struct digit_field_masks_t {
  digit_word_t m[8][16];
};

constexpr digit_field_masks_t digit_field_masks(const digit_field_range_t (&fields)[8]) {
  digit_field_masks_t t{};
  for (int f = 0; f < 8; f++) {
    for (int p = 0; p < 16; p++) {
      const int first = fields[f].first == DIGIT_FIELD_P ? p : fields[f].first;
      const int last = fields[f].last == DIGIT_FIELD_P ? p : fields[f].last;
      t.m[f][p] = last < DIGIT_REG_DIGITS ? digit_word_field(first, last) : 0;
    }
  }
  return t;
}

// 14 bytes of one digit each into one word, and back.
inline digit_word_t digit_word_pack(const uint8_t* reg) {
  uint64_t lo, hi = 0;
  memcpy(&lo, reg, 8);
  memcpy(&hi, reg + 8, DIGIT_REG_DIGITS - 8);
  auto squeeze = [](uint64_t x) {
    x &= 0x0F0F0F0F0F0F0F0Full;
    x = (x | (x >> 4)) & 0x00FF00FF00FF00FFull;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    return (x | (x >> 16)) & 0xFFFFFFFFull;
  };
  return squeeze(lo) | (squeeze(hi) << 32);
}

inline void digit_word_unpack(uint8_t* reg, digit_word_t v) {
  auto spread = [](uint64_t x) {
    x &= 0xFFFFFFFFull;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    return (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
  };
  uint64_t lo = spread(v), hi = spread(v >> 32);
  memcpy(reg, &lo, 8);
  memcpy(reg + 8, &hi, DIGIT_REG_DIGITS - 8);
}

inline unsigned digit_word_digit(digit_word_t v, int i) { return (unsigned)(v >> (4 * i)) & 15u; }

// The lowest digit's unit and the bit just above the field.
inline digit_word_t digit_word_unit(digit_word_t field) { return field & (~field + 1); }
inline digit_word_t digit_word_above(digit_word_t field) { return field + digit_word_unit(field); }

// Whether every digit of x (zero outside the field) is a decimal digit.
inline bool digit_word_decimal(digit_word_t x, digit_word_t field) {
  const digit_word_t six = field & (DIGIT_WORD_ONES * 6);
  return !(((x + six) ^ x ^ six) & ((field & DIGIT_WORD_ONES) << 4));
}

// The operations below write the field of a + b (or a - b) into the field
// of *dst and leave its other digits; the carry (borrow) is in and out.

// Binary (base 16) add and subtract.
inline void digit_word_add_bin(digit_word_t* dst, digit_word_t a, digit_word_t b, digit_word_t field, uint8_t* carry) {
  const digit_word_t s = (a & field) + (b & field) + (*carry ? digit_word_unit(field) : 0);
  *carry = (s & digit_word_above(field)) != 0;
  *dst = (*dst & ~field) | (s & field);
}

inline void digit_word_sub_bin(digit_word_t* dst, digit_word_t a, digit_word_t b, digit_word_t field, uint8_t* borrow) {
  const digit_word_t x = a & field, y = b & field;
  const digit_word_t d = x - y - (*borrow ? digit_word_unit(field) : 0);
  *borrow = ((x ^ y ^ d) & digit_word_above(field)) != 0;
  *dst = (*dst & ~field) | (d & field);
}

// Decimal add and subtract; false, with nothing written, when a digit of an
// operand is above 9.
inline bool digit_word_add_dec(digit_word_t* dst, digit_word_t a, digit_word_t b, digit_word_t field, uint8_t* carry) {
  const digit_word_t x = a & field, y = b & field;
  if (!digit_word_decimal(x, field) || !digit_word_decimal(y, field)) return false;
  const digit_word_t six = field & (DIGIT_WORD_ONES * 6);
  const digit_word_t t1 = x + six;
  const digit_word_t t2 = t1 + y + (*carry ? digit_word_unit(field) : 0);
  // Bit 4(i + 1) of t2 ^ t1 ^ y: digit i carried.
  const digit_word_t kept = ~(t2 ^ t1 ^ y) & ((field & DIGIT_WORD_ONES) << 4);
  *carry = (t2 & digit_word_above(field)) != 0;
  // 6 back from every digit that did not carry: bit 4(i + 1) becomes 6 << 4i.
  *dst = (*dst & ~field) | ((t2 - (kept >> 3) * 3) & field);
  return true;
}

inline bool digit_word_sub_dec(digit_word_t* dst, digit_word_t a, digit_word_t b, digit_word_t field, uint8_t* borrow) {
  const digit_word_t x = a & field, y = b & field;
  if (!digit_word_decimal(x, field) || !digit_word_decimal(y, field)) return false;
  const digit_word_t d = x - y - (*borrow ? digit_word_unit(field) : 0);
  // Bit 4(i + 1) of x ^ y ^ d: digit i borrowed, and holds its digit + 16.
  const digit_word_t lent = (x ^ y ^ d) & ((field & DIGIT_WORD_ONES) << 4);
  *borrow = (lent & digit_word_above(field)) != 0;
  *dst = (*dst & ~field) | ((d - (lent >> 3) * 3) & field);
  return true;
}

// The borrow of a - b over the field (the comparison "a >= b": borrow set
// when a < b). It does not depend on the base, nor on digits above 9.
inline uint8_t digit_word_less(digit_word_t a, digit_word_t b, digit_word_t field) {
  return (a & field) < (b & field);
}

inline digit_word_t digit_word_copy(digit_word_t dst, digit_word_t src, digit_word_t field) {
  return (dst & ~field) | (src & field);
}

inline void digit_word_exchange(digit_word_t* x, digit_word_t* y, digit_word_t field) {
  const digit_word_t t = (*x ^ *y) & field;
  *x ^= t;
  *y ^= t;
}

// One digit towards the most significant end (the lowest digit becomes 0),
// and towards the least significant end (the highest becomes 0).
inline digit_word_t digit_word_shift_left(digit_word_t x, digit_word_t field) {
  return (x & ~field) | (((x & field) << 4) & field);
}

inline digit_word_t digit_word_shift_right(digit_word_t x, digit_word_t field) {
  return (x & ~field) | (((x & field) >> 4) & field);
}
