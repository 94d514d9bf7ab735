// Digit registers: 14 four-bit digits, one per byte, digit 0 least
// significant. Operations work on the inclusive digit range first..last
// (empty when last < first). The carry byte (0 or 1) is carry-in for the
// lowest digit and carry-out of the highest; base 10 selects decimal (BCD)
// arithmetic, any other base binary.
//
// The operations take plain byte pointers so that the same code serves
// 14-digit registers, RAM registers and the Cricket's 16-digit slots. They
// are inline: they run in every processor's inner loop.
#pragma once
#include <cstdint>
#include <cstring>

enum { DIGIT_REG_DIGITS = 14 };
typedef uint8_t digit_reg_t[DIGIT_REG_DIGITS];

// --- whole-field arithmetic on fields of four digits and more ---
// The 14 digits sit in the byte lanes of one 128-bit number. Each lane of the
// field is biased by 256 - base, so that it overflows into the next lane
// exactly when its digit carries (or, subtracting, wraps exactly when it
// borrows); a lane whose bit 4 is then set did not carry (or did borrow) and
// gives back the bias. Digits above 9 in decimal, or above 15, go to the
// digit loops below, as do short fields and fields beyond digit 13.
typedef unsigned __int128 digit_lanes_t;

inline digit_lanes_t digit_lanes_load(const uint8_t* reg) {
  digit_lanes_t v = 0;
  memcpy(&v, reg, DIGIT_REG_DIGITS);
  return v;
}

inline void digit_lanes_store(uint8_t* reg, digit_lanes_t v) { memcpy(reg, &v, DIGIT_REG_DIGITS); }

// Lanes first..last set to 0xFF.
inline digit_lanes_t digit_lanes_field(int first, int last) {
  return ((digit_lanes_t)1 << (8 * (last + 1))) - ((digit_lanes_t)1 << (8 * first));
}

inline bool digit_lanes_fit(int first, int last) { return last - first >= 3 && last < DIGIT_REG_DIGITS; }

// Whether every lane of x (within the field, the rest 0) is a digit of the base.
inline bool digit_lanes_digits(digit_lanes_t x, digit_lanes_t ones, int base) {
  if (x & (ones * 0xF0)) return false;
  return base != 10 || !((x + ones * 6) & (ones * 0x10));
}

// dst = a + b + carry over the field; false (nothing written) when a digit
// is out of range.
inline bool digit_lanes_add(uint8_t* dst, const uint8_t* a, const uint8_t* b, int first, int last, uint8_t* carry,
                            int base) {
  const digit_lanes_t m = digit_lanes_field(first, last);
  const digit_lanes_t ones = m & (~(digit_lanes_t)0 / 0xFF);
  const digit_lanes_t x = digit_lanes_load(a) & m, y = b ? digit_lanes_load(b) & m : 0;
  if (!digit_lanes_digits(x, ones, base) || !digit_lanes_digits(y, ones, base)) return false;
  const unsigned bias = 256u - (unsigned)base;
  digit_lanes_t sum = x + y + ones * bias + ((digit_lanes_t)*carry << (8 * first));
  *carry = (uint8_t)((sum >> (8 * (last + 1))) & 1);
  sum &= m;
  sum -= ((sum >> 4) & ones) * bias;
  digit_lanes_store(dst, (digit_lanes_load(dst) & ~m) | sum);
  return true;
}

// dst = a - b - borrow over the field (a or b none: 0; dst none: only the
// borrow); false (nothing written) when a digit is out of range.
inline bool digit_lanes_sub(uint8_t* dst, const uint8_t* a, const uint8_t* b, int first, int last, uint8_t* carry,
                            int base) {
  const digit_lanes_t m = digit_lanes_field(first, last);
  const digit_lanes_t ones = m & (~(digit_lanes_t)0 / 0xFF);
  const digit_lanes_t x = a ? digit_lanes_load(a) & m : 0, y = b ? digit_lanes_load(b) & m : 0;
  if (!digit_lanes_digits(x, ones, base) || !digit_lanes_digits(y, ones, base)) return false;
  digit_lanes_t diff = x - y - ((digit_lanes_t)*carry << (8 * first));
  *carry = (uint8_t)((diff >> (8 * (last + 1))) & 1);
  if (!dst) return true;
  diff &= m;
  diff -= ((diff >> 4) & ones) * (256u - (unsigned)base);
  digit_lanes_store(dst, (digit_lanes_load(dst) & ~m) | diff);
  return true;
}

// One digit of a + b + carry (sub = 0) or a - b - borrow (sub = 1); the carry
// (borrow) is updated, the result digit returned.
inline uint8_t reg_digit_addsub(int sub, uint8_t a, uint8_t b, uint8_t* carry, int base) {
  if (!sub) {
    unsigned s = (unsigned)a + b + *carry;
    if (base == 10) {
      if (s > 9) {
        *carry = 1;
        return (uint8_t)((s + 6) & 15);
      }
      *carry = 0;
      return (uint8_t)s;
    }
    *carry = s > 15;
    return (uint8_t)(s & 15);
  }
  // As the hardware does it: a + ~b + (1 - borrow); above 15 means no borrow.
  unsigned s = (unsigned)a + (15u - (b & 15u)) + (1u - *carry);
  if (s > 15) {
    *carry = 0;
    return (uint8_t)(s & 15);
  }
  *carry = 1;
  return (uint8_t)(base == 10 ? ((s + 10) & 15) : s);
}

// dst[i] = a[i] + b[i] (b none: 0) with the carry chained; dst may be a or b.
[[gnu::always_inline]] inline void reg_add(uint8_t* dst, const uint8_t* a, const uint8_t* b, int first, int last,
                                           uint8_t* carry, int base) {
  if (digit_lanes_fit(first, last) && digit_lanes_add(dst, a, b, first, last, carry, base)) return;
  unsigned c = *carry;
  if (base == 10) {
    for (int i = first; i <= last; i++) {
      unsigned s = (unsigned)a[i] + (b ? b[i] : 0u) + c;
      c = s > 9;
      dst[i] = (uint8_t)((s + (c ? 6 : 0)) & 15);
    }
  } else {
    for (int i = first; i <= last; i++) {
      unsigned s = (unsigned)a[i] + (b ? b[i] : 0u) + c;
      c = s >> 4;
      dst[i] = (uint8_t)(s & 15);
    }
  }
  *carry = (uint8_t)c;
}

// dst[i] = a[i] - b[i] (a none: 0, b none: 0) with the borrow chained; with no
// destination only the final borrow is produced.
// GCC's optimised Windows build, inlining this into the Nut's exact field
// loops, reports the digit stores as writes past a register although first
// and last stay within it there; the warning is off for this function only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
[[gnu::always_inline]] inline void reg_sub(uint8_t* dst, const uint8_t* a, const uint8_t* b, int first, int last,
                                           uint8_t* carry, int base) {
  if (digit_lanes_fit(first, last) && digit_lanes_sub(dst, a, b, first, last, carry, base)) return;
  // As the hardware does it: a + (15 - b) + (1 - borrow); above 15 means no
  // borrow, and a decimal digit that borrowed gets 10 added.
  unsigned c = *carry;
  if (base == 10) {
    for (int i = first; i <= last; i++) {
      unsigned s = (a ? a[i] : 0u) + (15u - (b ? (b[i] & 15u) : 0u)) + (1u - c);
      c = s <= 15;
      if (dst) dst[i] = (uint8_t)((s + (c ? 10 : 0)) & 15);
    }
  } else {
    for (int i = first; i <= last; i++) {
      unsigned s = (a ? a[i] : 0u) + (15u - (b ? (b[i] & 15u) : 0u)) + (1u - c);
      c = (s >> 4) ^ 1u;
      if (dst) dst[i] = (uint8_t)(s & 15);
    }
  }
  *carry = (uint8_t)c;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

inline void reg_copy(uint8_t* dst, const uint8_t* src, int first, int last) {
  for (int i = first; i <= last; i++) dst[i] = src[i];
}

inline void reg_exchange(uint8_t* x, uint8_t* y, int first, int last) {
  for (int i = first; i <= last; i++) {
    uint8_t t = x[i];
    x[i] = y[i];
    y[i] = t;
  }
}

// One digit towards the most significant end; reg[first] becomes 0.
inline void reg_shift_left(uint8_t* reg, int first, int last) {
  if (last < first) return;
  for (int i = last; i > first; i--) reg[i] = reg[i - 1];
  reg[first] = 0;
}

// One digit towards the least significant end; reg[last] becomes 0.
inline void reg_shift_right(uint8_t* reg, int first, int last) {
  if (last < first) return;
  for (int i = first; i < last; i++) reg[i] = reg[i + 1];
  reg[last] = 0;
}

// 1 when every digit of the range equals b's (b none: 0); empty range: 1.
// The flag may be none; the result is also returned.
inline uint8_t reg_test_equal(const uint8_t* a, const uint8_t* b, int first, int last, uint8_t* flag) {
  uint8_t eq = 1;
  for (int i = first; i <= last; i++) {
    if (a[i] != (b ? b[i] : 0)) {
      eq = 0;
      break;
    }
  }
  if (flag) *flag = eq;
  return eq;
}

// 1 when some digit of the range differs from b's (b none: 0); empty range: 0.
inline uint8_t reg_test_not_equal(const uint8_t* a, const uint8_t* b, int first, int last, uint8_t* flag) {
  uint8_t ne = (uint8_t)(reg_test_equal(a, b, first, last, nullptr) ^ 1);
  if (flag) *flag = ne;
  return ne;
}

inline void reg_zero(uint8_t* reg, int first, int last) {
  for (int i = first; i <= last; i++) reg[i] = 0;
}
