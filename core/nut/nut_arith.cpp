// Class 2 of the Nut instruction set: arithmetic on a field of A, B and C.
//
// Two forms of every operation: the exact digit loops, and a whole-field
// form (below) that takes a word when its operands allow it and leaves the
// others to the digit loops.
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/digit_packed.h"
#include "core/digit_reg.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/nut_ops.h"

struct nut_field_t {
  int first;
  int last;
};

// The digits of field number Field (opcode bits 4..2).
template <int Field>
static inline nut_field_t nut_field(const nut_cpu_t* cpu) {
  int pt = cpu->q_sel ? cpu->q : cpu->p;
  switch (Field) {
    case 0: return {pt, pt};
    case 1: return {0, 2};
    case 2: return {0, pt};
    case 3: return {0, NUT_WSIZE - 1};
    case 4: return {cpu->p, cpu->q < cpu->p ? NUT_WSIZE - 1 : cpu->q};
    case 5: return {2, 2};
    case 6: return {3, 12};
    default: return {NUT_WSIZE - 1, NUT_WSIZE - 1};
  }
}

static inline int nut_base(const nut_cpu_t* cpu) { return cpu->decimal ? 10 : 16; }

// Subtraction as the Nut does it: in decimal mode a digit above 9 that does
// not borrow is brought back by 6 and leaves an overflow mark, which the
// final carry takes when it is on the last digit.
static inline void nut_sub(nut_cpu_t* cpu, uint8_t* dst, const uint8_t* a, const uint8_t* b, nut_field_t f) {
  if (!cpu->decimal) {
    reg_sub(dst, a, b, f.first, f.last, &cpu->carry, 16);
    return;
  }
  int borrow = cpu->carry;
  bool overflow = false;
  for (int i = f.first; i <= f.last; i++) {
    int d = a[i] - (b ? b[i] : 0) - borrow;
    overflow = false;
    if (d < 0) {
      d += 10;
      borrow = 1;
    } else {
      borrow = 0;
      if (d > 9) {
        d -= 6;
        overflow = true;
      }
    }
    if (dst) dst[i] = (uint8_t)(d & 15);
  }
  cpu->carry = (uint8_t)(borrow | overflow);
}

// --- the exact digit loops ---

#define NUT_EXACT(name, body)                                       \
  template <int Field>                                              \
  [[gnu::noinline]] static void name##_exact(sim_t* sim, nut_cpu_t* cpu, int opcode) { \
    nut_field_t f = nut_field<Field>(cpu);                          \
    body;                                                           \
  }

NUT_EXACT(op_a_zero, reg_zero(cpu->a, f.first, f.last))
NUT_EXACT(op_b_zero, reg_zero(cpu->b, f.first, f.last))
NUT_EXACT(op_c_zero, reg_zero(cpu->c, f.first, f.last))
NUT_EXACT(op_ab_ex, reg_exchange(cpu->a, cpu->b, f.first, f.last))
NUT_EXACT(op_b_eq_a, reg_copy(cpu->b, cpu->a, f.first, f.last))
NUT_EXACT(op_ac_ex, reg_exchange(cpu->a, cpu->c, f.first, f.last))
NUT_EXACT(op_c_eq_b, reg_copy(cpu->c, cpu->b, f.first, f.last))
NUT_EXACT(op_bc_ex, reg_exchange(cpu->b, cpu->c, f.first, f.last))
NUT_EXACT(op_a_eq_c, reg_copy(cpu->a, cpu->c, f.first, f.last))
NUT_EXACT(op_a_plus_b, reg_add(cpu->a, cpu->a, cpu->b, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_EXACT(op_a_plus_c, reg_add(cpu->a, cpu->a, cpu->c, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_EXACT(op_a_inc, cpu->carry = 1; reg_add(cpu->a, cpu->a, nullptr, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_EXACT(op_a_minus_b, nut_sub(cpu, cpu->a, cpu->a, cpu->b, f))
NUT_EXACT(op_a_dec, cpu->carry = 1; nut_sub(cpu, cpu->a, cpu->a, nullptr, f))
NUT_EXACT(op_a_minus_c, nut_sub(cpu, cpu->a, cpu->a, cpu->c, f))
NUT_EXACT(op_c_plus_c, reg_add(cpu->c, cpu->c, cpu->c, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_EXACT(op_c_a_plus_c, reg_add(cpu->c, cpu->a, cpu->c, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_EXACT(op_c_inc, cpu->carry = 1; reg_add(cpu->c, cpu->c, nullptr, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_EXACT(op_c_a_minus_c, nut_sub(cpu, cpu->c, cpu->a, cpu->c, f))
NUT_EXACT(op_c_dec, cpu->carry = 1; nut_sub(cpu, cpu->c, cpu->c, nullptr, f))
NUT_EXACT(op_c_neg, reg_sub(cpu->c, nullptr, cpu->c, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_EXACT(op_c_neg_dec, cpu->carry = 1; reg_sub(cpu->c, nullptr, cpu->c, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_EXACT(op_b_ne_0, reg_test_not_equal(cpu->b, nullptr, f.first, f.last, &cpu->carry))
NUT_EXACT(op_c_ne_0, reg_test_not_equal(cpu->c, nullptr, f.first, f.last, &cpu->carry))
NUT_EXACT(op_a_lt_c, nut_sub(cpu, nullptr, cpu->a, cpu->c, f))
NUT_EXACT(op_a_lt_b, nut_sub(cpu, nullptr, cpu->a, cpu->b, f))
NUT_EXACT(op_a_ne_0, reg_test_not_equal(cpu->a, nullptr, f.first, f.last, &cpu->carry))
NUT_EXACT(op_a_ne_c, reg_test_not_equal(cpu->a, cpu->c, f.first, f.last, &cpu->carry))
NUT_EXACT(op_a_sr, reg_shift_right(cpu->a, f.first, f.last))
NUT_EXACT(op_b_sr, reg_shift_right(cpu->b, f.first, f.last))
NUT_EXACT(op_c_sr, reg_shift_right(cpu->c, f.first, f.last))
NUT_EXACT(op_a_sl, reg_shift_left(cpu->a, f.first, f.last))

// --- the whole-field forms ---
// Copies, exchanges, shifts and tests work on a register's 14 digit bytes as
// the byte lanes of one 128-bit number. Additions and subtractions pack the
// registers taking part into one 64-bit word each (a digit per nibble) and
// compute with the carry trick: in decimal mode every digit of the field is
// biased by 6, so that it carries out of its nibble exactly when the decimal
// digit carries, and the digits that did not carry give the bias back.
// Packing keeps a digit only when it is 0..15, so every byte of the
// registers taking part must be; in decimal mode every operand digit of the
// field must be 0..9. Otherwise the digit loops take the word.

typedef unsigned __int128 nut_lanes_t;

// A field: its byte lanes (0xFF per digit); as packed digits, its mask, 6 in
// each of its digits, the bit just above each of its digits (where a digit's
// carry or borrow shows), the unit of its lowest digit and the bit above it.
// A field within digits 0..6 (low) also fits, with the lane its carry lands
// in, in the low 8 bytes.
struct nut_field_masks_t {
  nut_lanes_t lanes;
  digit_word_t mask, six, tens, unit, above;
  bool low;
};

constexpr nut_field_masks_t nut_field_masks(int first, int last) {
  const digit_word_t mask = digit_word_field(first, last);
  return {((nut_lanes_t)1 << (8 * (last + 1))) - ((nut_lanes_t)1 << (8 * first)),
          mask,
          mask & (DIGIT_WORD_ONES * 6),
          (mask & DIGIT_WORD_ONES) << 4,
          (digit_word_t)1 << (4 * first),
          (digit_word_t)1 << (4 * (last + 1)),
          last <= 6};
}

struct nut_field_table_t {
  nut_field_masks_t f[NUT_WSIZE][NUT_WSIZE];  // [first][last], first <= last
};

constexpr nut_field_table_t nut_make_field_table() {
  nut_field_table_t t{};
  for (int first = 0; first < NUT_WSIZE; first++)
    for (int last = first; last < NUT_WSIZE; last++) t.f[first][last] = nut_field_masks(first, last);
  return t;
}

static constexpr nut_field_table_t nut_field_table = nut_make_field_table();

// The masks of field Field; none when a pointer it uses lies outside the
// register (the digit loops then take the word).
template <int Field>
[[gnu::always_inline]] static inline const nut_field_masks_t* nut_field_masks_of(const nut_cpu_t* cpu) {
  static constexpr nut_field_masks_t fixed = Field == 1   ? nut_field_masks(0, 2)
                                             : Field == 3 ? nut_field_masks(0, NUT_WSIZE - 1)
                                             : Field == 5 ? nut_field_masks(2, 2)
                                             : Field == 6 ? nut_field_masks(3, 12)
                                                          : nut_field_masks(NUT_WSIZE - 1, NUT_WSIZE - 1);
  const unsigned pt = cpu->q_sel ? cpu->q : cpu->p;
  switch (Field) {
    case 0: return pt < NUT_WSIZE ? &nut_field_table.f[pt][pt] : nullptr;
    case 2: return pt < NUT_WSIZE ? &nut_field_table.f[0][pt] : nullptr;
    case 4: {
      const unsigned p = cpu->p, q = cpu->q;
      if (p >= NUT_WSIZE || q >= NUT_WSIZE) return nullptr;
      return &nut_field_table.f[p][q < p ? NUT_WSIZE - 1 : q];
    }
    default: return &fixed;
  }
}

// Registers A, B and C lie side by side, each followed by at least two more
// bytes of the state, so each is read and written as 16 bytes; a write keeps
// the two bytes past the register as they are.
enum nut_lane_reg_t : size_t {
  NUT_LANE_A = offsetof(nut_cpu_t, a),
  NUT_LANE_B = offsetof(nut_cpu_t, b),
  NUT_LANE_C = offsetof(nut_cpu_t, c),
  NUT_LANE_NONE = ~(size_t)0,
};
static_assert(offsetof(nut_cpu_t, b) == offsetof(nut_cpu_t, a) + NUT_WSIZE &&
                  offsetof(nut_cpu_t, c) == offsetof(nut_cpu_t, b) + NUT_WSIZE &&
                  offsetof(nut_cpu_t, m) == offsetof(nut_cpu_t, c) + NUT_WSIZE,
              "A, B and C are followed by the rest of the registers");

// The first sizeof(T) digit bytes of a register (none: 0).
template <typename T, size_t Reg>
[[gnu::always_inline]] static inline T nut_reg_bytes(const nut_cpu_t* cpu) {
  if constexpr (Reg == NUT_LANE_NONE) return 0;
  T v;
  memcpy(&v, (const unsigned char*)cpu + Reg, sizeof v);
  return v;
}

template <size_t Reg>
[[gnu::always_inline]] static inline nut_lanes_t nut_lanes_get(const nut_cpu_t* cpu) {
  return nut_reg_bytes<nut_lanes_t, Reg>(cpu);
}

template <size_t Reg>
[[gnu::always_inline]] static inline void nut_lanes_put(nut_cpu_t* cpu, nut_lanes_t v) {
  memcpy((unsigned char*)cpu + Reg, &v, sizeof v);
}

// The field of a register replaced by the field of v.
template <size_t Reg>
[[gnu::always_inline]] static inline void nut_lanes_store(nut_cpu_t* cpu, const nut_field_masks_t& f, nut_lanes_t v) {
  nut_lanes_put<Reg>(cpu, (nut_lanes_get<Reg>(cpu) & ~f.lanes) | (v & f.lanes));
}

// --- addition and subtraction ---

// Some digit of packed digits x (zero outside the field) is above 9: adding
// 6 carries out of a nibble that held 10..15 first (a carry passed on
// further only follows such a nibble).
[[gnu::always_inline]] static inline bool nut_word_above_nine(digit_word_t x, const nut_field_masks_t& f) {
  return ((x + f.six) ^ x ^ f.six) & f.tens;
}

// Within digits 0..6: the addition or subtraction on the low 8 digit bytes
// of each register as the lanes of one 64-bit number. Each lane of the field
// is biased so that it overflows into the next exactly when its digit
// carries (subtracting, it wraps exactly when it borrows), and a lane whose
// bits 4..7 are then set did not carry (or did borrow) and gives back the
// bias. False, with nothing changed, when an operand digit of the field is
// not a digit of the base.
template <bool Subtract, size_t Dst, size_t X, size_t Y>
[[gnu::always_inline]] static inline bool nut_low_lanes(nut_cpu_t* cpu, const nut_field_masks_t& f, uint8_t carry_in) {
  constexpr uint64_t k01 = 0x0101010101010101ull, k06 = k01 * 6, k0f = k01 * 15, kf0 = k01 * 0xF0;
  const uint64_t mask = (uint64_t)f.lanes, unit = mask & (~mask + 1), above = mask + unit, ones = mask & k01;
  const uint64_t xl = nut_reg_bytes<uint64_t, X>(cpu), yl = Y == X ? xl : nut_reg_bytes<uint64_t, Y>(cpu);
  const uint64_t x = xl & mask, y = yl & mask;
  const bool decimal = cpu->decimal;
  if (decimal ? (((x + k06) | x | (y + k06) | y) & kf0) : ((x | y) & kf0)) return false;
  const uint64_t cin = carry_in ? unit : 0;
  const uint64_t t = Subtract ? x - y - cin : x + y + cin + ones * (decimal ? 246u : 240u);
  cpu->carry = (t & above) != 0;
  if constexpr (Dst != NUT_LANE_NONE) {
    uint64_t r = t & mask & k0f;
    if (decimal) r -= ((t >> 4) & ones) * 6u;
    const uint64_t old = Dst == X ? xl : yl;
    const uint64_t v = (old & ~mask) | r;
    memcpy((unsigned char*)cpu + Dst, &v, sizeof v);
  }
  return true;
}

#if defined(__SSE2__)
template <size_t Reg>
[[gnu::always_inline]] static inline __m128i nut_bytes_get(const nut_cpu_t* cpu) {
  return _mm_loadu_si128((const __m128i*)((const unsigned char*)cpu + Reg));
}

// Every one of the 14 digit bytes is 0..15.
[[gnu::always_inline]] static inline bool nut_bytes_nibbles(__m128i x) {
  const __m128i high = _mm_and_si128(x, _mm_set1_epi8((char)0xF0));
  return (_mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_setzero_si128())) & 0x3FFF) == 0x3FFF;
}

// Byte i into nibble i (bytes 0..15 all 0..15), and back.
[[gnu::always_inline]] static inline digit_word_t nut_bytes_pack(__m128i x) {
  const __m128i pairs = _mm_and_si128(_mm_or_si128(x, _mm_srli_epi16(x, 4)), _mm_set1_epi16(0x00FF));
  return (digit_word_t)_mm_cvtsi128_si64(_mm_packus_epi16(pairs, pairs));
}

[[gnu::always_inline]] static inline __m128i nut_bytes_unpack(digit_word_t v) {
  const __m128i packed = _mm_cvtsi64_si128((long long)v);
  const __m128i low = _mm_set1_epi8(0x0F);
  return _mm_unpacklo_epi8(_mm_and_si128(packed, low), _mm_and_si128(_mm_srli_epi16(packed, 4), low));
}

// Dst = X + Y + carry over the field (Y none: 0), or X - Y - borrow (X or Y
// none: 0; Dst none: only the borrow); false, with nothing changed, when the
// packed form does not take the operands. Dst is none, X or Y.
template <bool Subtract, size_t Dst, size_t X, size_t Y>
[[gnu::always_inline]] static inline bool nut_packed(nut_cpu_t* cpu, const nut_field_masks_t* fp, uint8_t carry_in) {
  static_assert(Dst == NUT_LANE_NONE || Dst == X || Dst == Y, "the result goes into an operand");
  if (!fp) return false;
  const nut_field_masks_t& f = *fp;
  if (f.low) return nut_low_lanes<Subtract, Dst, X, Y>(cpu, f, carry_in);
  __m128i xb = _mm_setzero_si128(), yb = _mm_setzero_si128();
  if constexpr (X != NUT_LANE_NONE) xb = nut_bytes_get<X>(cpu);
  if constexpr (Y != NUT_LANE_NONE && Y != X) yb = nut_bytes_get<Y>(cpu);
  if constexpr (Y == X) yb = xb;
  if (!nut_bytes_nibbles(_mm_or_si128(xb, yb))) return false;
  const digit_word_t xw = X != NUT_LANE_NONE ? nut_bytes_pack(xb) : 0;
  const digit_word_t yw = Y == X ? xw : Y != NUT_LANE_NONE ? nut_bytes_pack(yb) : 0;
  const digit_word_t x = xw & f.mask, y = yw & f.mask;
  const digit_word_t cin = carry_in ? f.unit : 0;
  digit_word_t r;
  if (cpu->decimal) {
    if ((X != NUT_LANE_NONE && nut_word_above_nine(x, f)) || (Y != NUT_LANE_NONE && Y != X && nut_word_above_nine(y, f)))
      return false;
    if (Subtract) {
      const digit_word_t d = x - y - cin;
      const digit_word_t lent = (x ^ y ^ d) & f.tens;  // digit i borrowed: it holds its digit + 16
      cpu->carry = (lent & f.above) != 0;
      r = d - ((lent >> 2) | (lent >> 3));
    } else {
      const digit_word_t t1 = x + f.six;
      const digit_word_t t2 = t1 + y + cin;
      const digit_word_t kept = ~(t2 ^ t1 ^ y) & f.tens;  // digit i did not carry: it keeps its 6
      cpu->carry = (t2 & f.above) != 0;
      r = t2 - ((kept >> 2) | (kept >> 3));
    }
  } else if (Subtract) {
    r = x - y - cin;
    cpu->carry = ((x ^ y ^ r) & f.above) != 0;
  } else {
    r = x + y + cin;
    cpu->carry = (r & f.above) != 0;
  }
  if constexpr (Dst != NUT_LANE_NONE) {
    const __m128i old = Dst == X ? xb : yb;
    const digit_word_t v = ((Dst == X ? xw : yw) & ~f.mask & DIGIT_WORD_ALL) | (r & f.mask);
    const __m128i past = _mm_set_epi8(-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    _mm_storeu_si128((__m128i*)((unsigned char*)cpu + Dst), _mm_or_si128(_mm_and_si128(old, past), nut_bytes_unpack(v)));
  }
  return true;
}
#else
template <bool Subtract, size_t Dst, size_t X, size_t Y>
static inline bool nut_packed(nut_cpu_t* cpu, const nut_field_masks_t* fp, uint8_t carry_in) {
  return fp && fp->low && nut_low_lanes<Subtract, Dst, X, Y>(cpu, *fp, carry_in);
}
#endif

template <size_t Dst, size_t X, size_t Y>
[[gnu::always_inline]] static inline bool nut_packed_add(nut_cpu_t* cpu, const nut_field_masks_t* f, uint8_t carry_in) {
  return nut_packed<false, Dst, X, Y>(cpu, f, carry_in);
}

template <size_t Dst, size_t X, size_t Y>
[[gnu::always_inline]] static inline bool nut_packed_sub(nut_cpu_t* cpu, const nut_field_masks_t* f, uint8_t borrow_in) {
  return nut_packed<true, Dst, X, Y>(cpu, f, borrow_in);
}

// Carry = some digit of X differs from Y's (Y none: 0).
template <size_t X, size_t Y>
[[gnu::always_inline]] static inline void nut_lanes_differ(nut_cpu_t* cpu, const nut_field_masks_t& f) {
  cpu->carry = ((nut_lanes_get<X>(cpu) ^ nut_lanes_get<Y>(cpu)) & f.lanes) != 0;
}

template <size_t Dst, size_t Src>
[[gnu::always_inline]] static inline void nut_lanes_copy(nut_cpu_t* cpu, const nut_field_masks_t& f) {
  nut_lanes_store<Dst>(cpu, f, nut_lanes_get<Src>(cpu));
}

// X is the lower of the two registers: its 16-byte write reaches into Y's
// first two bytes, so Y is written after it.
template <size_t X, size_t Y>
[[gnu::always_inline]] static inline void nut_lanes_exchange(nut_cpu_t* cpu, const nut_field_masks_t& f) {
  static_assert(X < Y, "the lower register first");
  const nut_lanes_t x = nut_lanes_get<X>(cpu), y = nut_lanes_get<Y>(cpu);
  const nut_lanes_t t = (x ^ y) & f.lanes;
  nut_lanes_put<X>(cpu, x ^ t);
  nut_lanes_put<Y>(cpu, nut_lanes_get<Y>(cpu) ^ t);
}

template <size_t Reg>
[[gnu::always_inline]] static inline void nut_lanes_zero(nut_cpu_t* cpu, const nut_field_masks_t& f) {
  nut_lanes_put<Reg>(cpu, nut_lanes_get<Reg>(cpu) & ~f.lanes);
}

template <size_t Reg>
[[gnu::always_inline]] static inline void nut_lanes_shift_right(nut_cpu_t* cpu, const nut_field_masks_t& f) {
  nut_lanes_store<Reg>(cpu, f, (nut_lanes_get<Reg>(cpu) & f.lanes) >> 8);
}

template <size_t Reg>
[[gnu::always_inline]] static inline void nut_lanes_shift_left(nut_cpu_t* cpu, const nut_field_masks_t& f) {
  nut_lanes_store<Reg>(cpu, f, (nut_lanes_get<Reg>(cpu) & f.lanes) << 8);
}

// Every instruction starts with a clear carry, so the carry input of an
// operation is 0 unless the operation sets it to 1.
//
// An operation that always has a whole-field form (Body: a statement), and
// one whose whole-field form may decline (Body: a bool expression).
#define NUT_LANES(name, body)                                     \
  template <int Field>                                            \
  static void name(sim_t* sim, nut_cpu_t* cpu, int opcode) {      \
    const nut_field_masks_t* fp = nut_field_masks_of<Field>(cpu); \
    if (!fp) {                                                    \
      name##_exact<Field>(sim, cpu, opcode);                      \
      return;                                                     \
    }                                                             \
    const nut_field_masks_t& f = *fp;                             \
    body;                                                         \
  }

#define NUT_PACKED_OR_EXACT(name, test)                                         \
  template <int Field>                                                          \
  static void name(sim_t* sim, nut_cpu_t* cpu, int opcode) {                    \
    const nut_field_masks_t* f = nut_field_masks_of<Field>(cpu);                \
    if (!(test)) name##_exact<Field>(sim, cpu, opcode);                         \
  }

NUT_LANES(op_a_zero, nut_lanes_zero<NUT_LANE_A>(cpu, f))
NUT_LANES(op_b_zero, nut_lanes_zero<NUT_LANE_B>(cpu, f))
NUT_LANES(op_c_zero, nut_lanes_zero<NUT_LANE_C>(cpu, f))
NUT_LANES(op_ab_ex, (nut_lanes_exchange<NUT_LANE_A, NUT_LANE_B>(cpu, f)))
NUT_LANES(op_b_eq_a, (nut_lanes_copy<NUT_LANE_B, NUT_LANE_A>(cpu, f)))
NUT_LANES(op_ac_ex, (nut_lanes_exchange<NUT_LANE_A, NUT_LANE_C>(cpu, f)))
NUT_LANES(op_c_eq_b, (nut_lanes_copy<NUT_LANE_C, NUT_LANE_B>(cpu, f)))
NUT_LANES(op_bc_ex, (nut_lanes_exchange<NUT_LANE_B, NUT_LANE_C>(cpu, f)))
NUT_LANES(op_a_eq_c, (nut_lanes_copy<NUT_LANE_A, NUT_LANE_C>(cpu, f)))
NUT_PACKED_OR_EXACT(op_a_plus_b, (nut_packed_add<NUT_LANE_A, NUT_LANE_A, NUT_LANE_B>(cpu, f, 0)))
NUT_PACKED_OR_EXACT(op_a_plus_c, (nut_packed_add<NUT_LANE_A, NUT_LANE_A, NUT_LANE_C>(cpu, f, 0)))
NUT_PACKED_OR_EXACT(op_a_inc, (nut_packed_add<NUT_LANE_A, NUT_LANE_A, NUT_LANE_NONE>(cpu, f, 1)))
NUT_PACKED_OR_EXACT(op_a_minus_b, (nut_packed_sub<NUT_LANE_A, NUT_LANE_A, NUT_LANE_B>(cpu, f, 0)))
NUT_PACKED_OR_EXACT(op_a_dec, (nut_packed_sub<NUT_LANE_A, NUT_LANE_A, NUT_LANE_NONE>(cpu, f, 1)))
NUT_PACKED_OR_EXACT(op_a_minus_c, (nut_packed_sub<NUT_LANE_A, NUT_LANE_A, NUT_LANE_C>(cpu, f, 0)))
NUT_PACKED_OR_EXACT(op_c_plus_c, (nut_packed_add<NUT_LANE_C, NUT_LANE_C, NUT_LANE_C>(cpu, f, 0)))
NUT_PACKED_OR_EXACT(op_c_a_plus_c, (nut_packed_add<NUT_LANE_C, NUT_LANE_A, NUT_LANE_C>(cpu, f, 0)))
NUT_PACKED_OR_EXACT(op_c_inc, (nut_packed_add<NUT_LANE_C, NUT_LANE_C, NUT_LANE_NONE>(cpu, f, 1)))
NUT_PACKED_OR_EXACT(op_c_a_minus_c, (nut_packed_sub<NUT_LANE_C, NUT_LANE_A, NUT_LANE_C>(cpu, f, 0)))
NUT_PACKED_OR_EXACT(op_c_dec, (nut_packed_sub<NUT_LANE_C, NUT_LANE_C, NUT_LANE_NONE>(cpu, f, 1)))
NUT_PACKED_OR_EXACT(op_c_neg, (nut_packed_sub<NUT_LANE_C, NUT_LANE_NONE, NUT_LANE_C>(cpu, f, 0)))
NUT_PACKED_OR_EXACT(op_c_neg_dec, (nut_packed_sub<NUT_LANE_C, NUT_LANE_NONE, NUT_LANE_C>(cpu, f, 1)))
NUT_LANES(op_b_ne_0, (nut_lanes_differ<NUT_LANE_B, NUT_LANE_NONE>(cpu, f)))
NUT_LANES(op_c_ne_0, (nut_lanes_differ<NUT_LANE_C, NUT_LANE_NONE>(cpu, f)))
NUT_PACKED_OR_EXACT(op_a_lt_c, (nut_packed_sub<NUT_LANE_NONE, NUT_LANE_A, NUT_LANE_C>(cpu, f, 0)))
NUT_PACKED_OR_EXACT(op_a_lt_b, (nut_packed_sub<NUT_LANE_NONE, NUT_LANE_A, NUT_LANE_B>(cpu, f, 0)))
NUT_LANES(op_a_ne_0, (nut_lanes_differ<NUT_LANE_A, NUT_LANE_NONE>(cpu, f)))
NUT_LANES(op_a_ne_c, (nut_lanes_differ<NUT_LANE_A, NUT_LANE_C>(cpu, f)))
NUT_LANES(op_a_sr, nut_lanes_shift_right<NUT_LANE_A>(cpu, f))
NUT_LANES(op_b_sr, nut_lanes_shift_right<NUT_LANE_B>(cpu, f))
NUT_LANES(op_c_sr, nut_lanes_shift_right<NUT_LANE_C>(cpu, f))
NUT_LANES(op_a_sl, nut_lanes_shift_left<NUT_LANE_A>(cpu, f))

#define NUT_ARITH_FIELDS(name) name<0>, name<1>, name<2>, name<3>, name<4>, name<5>, name<6>, name<7>
#define NUT_ARITH_TABLE(S)                                                                                  \
  NUT_ARITH_FIELDS(op_a_zero##S), NUT_ARITH_FIELDS(op_b_zero##S), NUT_ARITH_FIELDS(op_c_zero##S),           \
      NUT_ARITH_FIELDS(op_ab_ex##S), NUT_ARITH_FIELDS(op_b_eq_a##S), NUT_ARITH_FIELDS(op_ac_ex##S),         \
      NUT_ARITH_FIELDS(op_c_eq_b##S), NUT_ARITH_FIELDS(op_bc_ex##S), NUT_ARITH_FIELDS(op_a_eq_c##S),        \
      NUT_ARITH_FIELDS(op_a_plus_b##S), NUT_ARITH_FIELDS(op_a_plus_c##S), NUT_ARITH_FIELDS(op_a_inc##S),    \
      NUT_ARITH_FIELDS(op_a_minus_b##S), NUT_ARITH_FIELDS(op_a_dec##S), NUT_ARITH_FIELDS(op_a_minus_c##S),  \
      NUT_ARITH_FIELDS(op_c_plus_c##S), NUT_ARITH_FIELDS(op_c_a_plus_c##S), NUT_ARITH_FIELDS(op_c_inc##S),  \
      NUT_ARITH_FIELDS(op_c_a_minus_c##S), NUT_ARITH_FIELDS(op_c_dec##S), NUT_ARITH_FIELDS(op_c_neg##S),    \
      NUT_ARITH_FIELDS(op_c_neg_dec##S), NUT_ARITH_FIELDS(op_b_ne_0##S), NUT_ARITH_FIELDS(op_c_ne_0##S),    \
      NUT_ARITH_FIELDS(op_a_lt_c##S), NUT_ARITH_FIELDS(op_a_lt_b##S), NUT_ARITH_FIELDS(op_a_ne_0##S),       \
      NUT_ARITH_FIELDS(op_a_ne_c##S), NUT_ARITH_FIELDS(op_a_sr##S), NUT_ARITH_FIELDS(op_b_sr##S),           \
      NUT_ARITH_FIELDS(op_c_sr##S), NUT_ARITH_FIELDS(op_a_sl##S)

const nut_op_fn nut_arith_ops[256] = {NUT_ARITH_TABLE()};
const nut_op_fn nut_arith_exact_ops[256] = {NUT_ARITH_TABLE(_exact)};
