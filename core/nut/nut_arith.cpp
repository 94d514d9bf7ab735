// Class 2 of the Nut instruction set: arithmetic on a field of A, B and C.
//
// Two forms of every operation: the exact digit loops, and a whole-field
// form that works on a register's 14 digit bytes as the byte lanes of one
// 128-bit number. The whole-field form takes a word when every digit it adds
// or subtracts is a digit of the base (0..9 in decimal mode, 0..15 in
// hexadecimal) and the pointers lie inside the register; otherwise the word
// goes to the digit loop.
#include <cstddef>
#include <cstring>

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

// --- the whole-field form ---

typedef unsigned __int128 nut_lanes_t;

// A field as lanes: its mask (0xFF per digit), the unit of its lowest lane
// and the unit of the lane just above it (where a carry or borrow lands).
struct nut_lane_field_t {
  nut_lanes_t mask;
  nut_lanes_t unit;
  nut_lanes_t above;
};

constexpr nut_lanes_t nut_lanes_repeat(uint8_t byte) {
  nut_lanes_t v = 0;
  for (int i = 0; i < 16; i++) v |= (nut_lanes_t)byte << (8 * i);
  return v;
}

constexpr nut_lanes_t NUT_LANES_01 = nut_lanes_repeat(0x01);
constexpr nut_lanes_t NUT_LANES_06 = nut_lanes_repeat(0x06);
constexpr nut_lanes_t NUT_LANES_0F = nut_lanes_repeat(0x0F);
constexpr nut_lanes_t NUT_LANES_F0 = nut_lanes_repeat(0xF0);

constexpr nut_lane_field_t nut_lane_field(int first, int last) {
  return {((nut_lanes_t)1 << (8 * (last + 1))) - ((nut_lanes_t)1 << (8 * first)), (nut_lanes_t)1 << (8 * first),
          (nut_lanes_t)1 << (8 * (last + 1))};
}

struct nut_lane_fields_t {
  nut_lane_field_t f[NUT_WSIZE][NUT_WSIZE];  // [first][last], first <= last
};

constexpr nut_lane_fields_t nut_make_lane_fields() {
  nut_lane_fields_t t{};
  for (int first = 0; first < NUT_WSIZE; first++)
    for (int last = first; last < NUT_WSIZE; last++) t.f[first][last] = nut_lane_field(first, last);
  return t;
}

static constexpr nut_lane_fields_t nut_lane_fields = nut_make_lane_fields();

// The field of Field as lanes; false when a pointer it uses lies outside the
// register (the digit loops then take the word).
template <int Field>
[[gnu::always_inline]] static inline bool nut_lane_field_of(const nut_cpu_t* cpu, nut_lane_field_t* f) {
  const unsigned pt = cpu->q_sel ? cpu->q : cpu->p;
  switch (Field) {
    case 0:
      if (pt >= NUT_WSIZE) return false;
      *f = nut_lane_fields.f[pt][pt];
      return true;
    case 1: *f = nut_lane_field(0, 2); return true;
    case 2:
      if (pt >= NUT_WSIZE) return false;
      *f = nut_lane_fields.f[0][pt];
      return true;
    case 3: *f = nut_lane_field(0, NUT_WSIZE - 1); return true;
    case 4: {
      const unsigned p = cpu->p, q = cpu->q;
      if (p >= NUT_WSIZE || q >= NUT_WSIZE) return false;
      *f = nut_lane_fields.f[p][q < p ? NUT_WSIZE - 1 : q];
      return true;
    }
    case 5: *f = nut_lane_field(2, 2); return true;
    case 6: *f = nut_lane_field(3, 12); return true;
    default: *f = nut_lane_field(NUT_WSIZE - 1, NUT_WSIZE - 1); return true;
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

template <size_t Reg>
[[gnu::always_inline]] static inline nut_lanes_t nut_lanes_get(const nut_cpu_t* cpu) {
  if constexpr (Reg == NUT_LANE_NONE) return 0;
  nut_lanes_t v;
  memcpy(&v, (const unsigned char*)cpu + Reg, sizeof v);
  return v;
}

template <size_t Reg>
[[gnu::always_inline]] static inline void nut_lanes_put(nut_cpu_t* cpu, nut_lanes_t v) {
  memcpy((unsigned char*)cpu + Reg, &v, sizeof v);
}

// The field of a register replaced by the field of v.
template <size_t Reg>
[[gnu::always_inline]] static inline void nut_lanes_store(nut_cpu_t* cpu, const nut_lane_field_t& f, nut_lanes_t v) {
  nut_lanes_put<Reg>(cpu, (nut_lanes_get<Reg>(cpu) & ~f.mask) | (v & f.mask));
}

// Every lane of x (zero outside the field) is a digit of the base.
[[gnu::always_inline]] static inline bool nut_lanes_digits(nut_lanes_t x, bool decimal) {
  return decimal ? !(((x + NUT_LANES_06) | x) & NUT_LANES_F0) : !(x & NUT_LANES_F0);
}

// Dst = X + Y + carry over the field (Y none: 0); false, with nothing
// changed, when an operand digit is not a digit of the base. Each lane is
// biased so that it overflows into the next exactly when its digit carries;
// a lane that did not carry keeps its bias in bits 4..7, which gives it back.
template <size_t Dst, size_t X, size_t Y>
[[gnu::always_inline]] static inline bool nut_lanes_add(nut_cpu_t* cpu, const nut_lane_field_t& f, uint8_t carry_in) {
  const bool decimal = cpu->decimal;
  const nut_lanes_t x = nut_lanes_get<X>(cpu) & f.mask, y = nut_lanes_get<Y>(cpu) & f.mask;
  if (!nut_lanes_digits(x, decimal) || !nut_lanes_digits(y, decimal)) return false;
  const nut_lanes_t ones = f.mask & NUT_LANES_01;
  const nut_lanes_t sum = x + y + (carry_in ? f.unit : 0) + ones * (decimal ? 246u : 240u);
  cpu->carry = (sum & f.above) != 0;
  nut_lanes_t r = sum & f.mask & NUT_LANES_0F;
  if (decimal) r -= ((sum >> 4) & ones) * 6u;
  nut_lanes_store<Dst>(cpu, f, r);
  return true;
}

// Dst = X - Y - borrow over the field (X or Y none: 0; Dst none: only the
// borrow); false, with nothing changed, when an operand digit is not a digit
// of the base. A lane that borrowed holds its digit + 256, bits 4..7 set.
template <size_t Dst, size_t X, size_t Y>
[[gnu::always_inline]] static inline bool nut_lanes_sub(nut_cpu_t* cpu, const nut_lane_field_t& f, uint8_t borrow_in) {
  const bool decimal = cpu->decimal;
  const nut_lanes_t x = nut_lanes_get<X>(cpu) & f.mask, y = nut_lanes_get<Y>(cpu) & f.mask;
  if (!nut_lanes_digits(x, decimal) || !nut_lanes_digits(y, decimal)) return false;
  const nut_lanes_t diff = x - y - (borrow_in ? f.unit : 0);
  cpu->carry = (diff & f.above) != 0;
  if constexpr (Dst == NUT_LANE_NONE) return true;
  nut_lanes_t r = diff & f.mask & NUT_LANES_0F;
  if (decimal) r -= ((diff >> 4) & f.mask & NUT_LANES_01) * 6u;
  nut_lanes_store<Dst>(cpu, f, r);
  return true;
}

// Carry = some digit of X differs from Y's (Y none: 0).
template <size_t X, size_t Y>
[[gnu::always_inline]] static inline void nut_lanes_differ(nut_cpu_t* cpu, const nut_lane_field_t& f) {
  cpu->carry = ((nut_lanes_get<X>(cpu) ^ nut_lanes_get<Y>(cpu)) & f.mask) != 0;
}

template <size_t Dst, size_t Src>
[[gnu::always_inline]] static inline void nut_lanes_copy(nut_cpu_t* cpu, const nut_lane_field_t& f) {
  nut_lanes_store<Dst>(cpu, f, nut_lanes_get<Src>(cpu));
}

// X is the lower of the two registers: its 16-byte write reaches into Y's
// first two bytes, so Y is written after it.
template <size_t X, size_t Y>
[[gnu::always_inline]] static inline void nut_lanes_exchange(nut_cpu_t* cpu, const nut_lane_field_t& f) {
  static_assert(X < Y, "the lower register first");
  const nut_lanes_t x = nut_lanes_get<X>(cpu), y = nut_lanes_get<Y>(cpu);
  const nut_lanes_t t = (x ^ y) & f.mask;
  nut_lanes_put<X>(cpu, x ^ t);
  nut_lanes_put<Y>(cpu, nut_lanes_get<Y>(cpu) ^ t);
}

template <size_t Reg>
[[gnu::always_inline]] static inline void nut_lanes_zero(nut_cpu_t* cpu, const nut_lane_field_t& f) {
  nut_lanes_put<Reg>(cpu, nut_lanes_get<Reg>(cpu) & ~f.mask);
}

template <size_t Reg>
[[gnu::always_inline]] static inline void nut_lanes_shift_right(nut_cpu_t* cpu, const nut_lane_field_t& f) {
  nut_lanes_store<Reg>(cpu, f, (nut_lanes_get<Reg>(cpu) & f.mask) >> 8);
}

template <size_t Reg>
[[gnu::always_inline]] static inline void nut_lanes_shift_left(nut_cpu_t* cpu, const nut_lane_field_t& f) {
  nut_lanes_store<Reg>(cpu, f, (nut_lanes_get<Reg>(cpu) & f.mask) << 8);
}

// Every instruction starts with a clear carry, so the carry input of an
// operation is 0 unless the operation sets it to 1.
//
// An operation that always has a whole-field form (Body: a statement), and
// one whose whole-field form may decline (Body: a bool expression).
#define NUT_LANES(name, body)                                \
  template <int Field>                                       \
  static void name(sim_t* sim, nut_cpu_t* cpu, int opcode) { \
    nut_lane_field_t f;                                      \
    if (!nut_lane_field_of<Field>(cpu, &f)) {                \
      name##_exact<Field>(sim, cpu, opcode);                 \
      return;                                                \
    }                                                        \
    body;                                                    \
  }

#define NUT_LANES_OR_EXACT(name, test)                                       \
  template <int Field>                                                       \
  static void name(sim_t* sim, nut_cpu_t* cpu, int opcode) {                 \
    nut_lane_field_t f;                                                      \
    if (!nut_lane_field_of<Field>(cpu, &f) || !(test)) name##_exact<Field>(sim, cpu, opcode); \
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
NUT_LANES_OR_EXACT(op_a_plus_b, (nut_lanes_add<NUT_LANE_A, NUT_LANE_A, NUT_LANE_B>(cpu, f, 0)))
NUT_LANES_OR_EXACT(op_a_plus_c, (nut_lanes_add<NUT_LANE_A, NUT_LANE_A, NUT_LANE_C>(cpu, f, 0)))
NUT_LANES_OR_EXACT(op_a_inc, (nut_lanes_add<NUT_LANE_A, NUT_LANE_A, NUT_LANE_NONE>(cpu, f, 1)))
NUT_LANES_OR_EXACT(op_a_minus_b, (nut_lanes_sub<NUT_LANE_A, NUT_LANE_A, NUT_LANE_B>(cpu, f, 0)))
NUT_LANES_OR_EXACT(op_a_dec, (nut_lanes_sub<NUT_LANE_A, NUT_LANE_A, NUT_LANE_NONE>(cpu, f, 1)))
NUT_LANES_OR_EXACT(op_a_minus_c, (nut_lanes_sub<NUT_LANE_A, NUT_LANE_A, NUT_LANE_C>(cpu, f, 0)))
NUT_LANES_OR_EXACT(op_c_plus_c, (nut_lanes_add<NUT_LANE_C, NUT_LANE_C, NUT_LANE_C>(cpu, f, 0)))
NUT_LANES_OR_EXACT(op_c_a_plus_c, (nut_lanes_add<NUT_LANE_C, NUT_LANE_A, NUT_LANE_C>(cpu, f, 0)))
NUT_LANES_OR_EXACT(op_c_inc, (nut_lanes_add<NUT_LANE_C, NUT_LANE_C, NUT_LANE_NONE>(cpu, f, 1)))
NUT_LANES_OR_EXACT(op_c_a_minus_c, (nut_lanes_sub<NUT_LANE_C, NUT_LANE_A, NUT_LANE_C>(cpu, f, 0)))
NUT_LANES_OR_EXACT(op_c_dec, (nut_lanes_sub<NUT_LANE_C, NUT_LANE_C, NUT_LANE_NONE>(cpu, f, 1)))
NUT_LANES_OR_EXACT(op_c_neg, (nut_lanes_sub<NUT_LANE_C, NUT_LANE_NONE, NUT_LANE_C>(cpu, f, 0)))
NUT_LANES_OR_EXACT(op_c_neg_dec, (nut_lanes_sub<NUT_LANE_C, NUT_LANE_NONE, NUT_LANE_C>(cpu, f, 1)))
NUT_LANES(op_b_ne_0, (nut_lanes_differ<NUT_LANE_B, NUT_LANE_NONE>(cpu, f)))
NUT_LANES(op_c_ne_0, (nut_lanes_differ<NUT_LANE_C, NUT_LANE_NONE>(cpu, f)))
NUT_LANES_OR_EXACT(op_a_lt_c, (nut_lanes_sub<NUT_LANE_NONE, NUT_LANE_A, NUT_LANE_C>(cpu, f, 0)))
NUT_LANES_OR_EXACT(op_a_lt_b, (nut_lanes_sub<NUT_LANE_NONE, NUT_LANE_A, NUT_LANE_B>(cpu, f, 0)))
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
