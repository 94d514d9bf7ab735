// Class 2 of the Nut instruction set: arithmetic on a field of A, B and C.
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
  // With decimal digits only no digit overflows: the plain decimal subtraction.
  if (digit_lanes_fit(f.first, f.last) && digit_lanes_sub(dst, a, b, f.first, f.last, &cpu->carry, 10)) return;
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

// One handler per operation and field, so that the fixed fields' digit
// ranges are known where the digits are computed.
#define NUT_ARITH(name, body)                                 \
  template <int Field>                                        \
  static void name(sim_t* sim, nut_cpu_t* cpu, int opcode) { \
    nut_field_t f = nut_field<Field>(cpu);                    \
    body;                                                     \
  }

NUT_ARITH(op_a_zero, reg_zero(cpu->a, f.first, f.last))
NUT_ARITH(op_b_zero, reg_zero(cpu->b, f.first, f.last))
NUT_ARITH(op_c_zero, reg_zero(cpu->c, f.first, f.last))
NUT_ARITH(op_ab_ex, reg_exchange(cpu->a, cpu->b, f.first, f.last))
NUT_ARITH(op_b_eq_a, reg_copy(cpu->b, cpu->a, f.first, f.last))
NUT_ARITH(op_ac_ex, reg_exchange(cpu->a, cpu->c, f.first, f.last))
NUT_ARITH(op_c_eq_b, reg_copy(cpu->c, cpu->b, f.first, f.last))
NUT_ARITH(op_bc_ex, reg_exchange(cpu->b, cpu->c, f.first, f.last))
NUT_ARITH(op_a_eq_c, reg_copy(cpu->a, cpu->c, f.first, f.last))
NUT_ARITH(op_a_plus_b, reg_add(cpu->a, cpu->a, cpu->b, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_ARITH(op_a_plus_c, reg_add(cpu->a, cpu->a, cpu->c, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_ARITH(op_a_inc, cpu->carry = 1; reg_add(cpu->a, cpu->a, nullptr, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_ARITH(op_a_minus_b, nut_sub(cpu, cpu->a, cpu->a, cpu->b, f))
NUT_ARITH(op_a_dec, cpu->carry = 1; nut_sub(cpu, cpu->a, cpu->a, nullptr, f))
NUT_ARITH(op_a_minus_c, nut_sub(cpu, cpu->a, cpu->a, cpu->c, f))
NUT_ARITH(op_c_plus_c, reg_add(cpu->c, cpu->c, cpu->c, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_ARITH(op_c_a_plus_c, reg_add(cpu->c, cpu->a, cpu->c, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_ARITH(op_c_inc, cpu->carry = 1; reg_add(cpu->c, cpu->c, nullptr, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_ARITH(op_c_a_minus_c, nut_sub(cpu, cpu->c, cpu->a, cpu->c, f))
NUT_ARITH(op_c_dec, cpu->carry = 1; nut_sub(cpu, cpu->c, cpu->c, nullptr, f))
NUT_ARITH(op_c_neg, reg_sub(cpu->c, nullptr, cpu->c, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_ARITH(op_c_neg_dec, cpu->carry = 1; reg_sub(cpu->c, nullptr, cpu->c, f.first, f.last, &cpu->carry, nut_base(cpu)))
NUT_ARITH(op_b_ne_0, reg_test_not_equal(cpu->b, nullptr, f.first, f.last, &cpu->carry))
NUT_ARITH(op_c_ne_0, reg_test_not_equal(cpu->c, nullptr, f.first, f.last, &cpu->carry))
NUT_ARITH(op_a_lt_c, nut_sub(cpu, nullptr, cpu->a, cpu->c, f))
NUT_ARITH(op_a_lt_b, nut_sub(cpu, nullptr, cpu->a, cpu->b, f))
NUT_ARITH(op_a_ne_0, reg_test_not_equal(cpu->a, nullptr, f.first, f.last, &cpu->carry))
NUT_ARITH(op_a_ne_c, reg_test_not_equal(cpu->a, cpu->c, f.first, f.last, &cpu->carry))
NUT_ARITH(op_a_sr, reg_shift_right(cpu->a, f.first, f.last))
NUT_ARITH(op_b_sr, reg_shift_right(cpu->b, f.first, f.last))
NUT_ARITH(op_c_sr, reg_shift_right(cpu->c, f.first, f.last))
NUT_ARITH(op_a_sl, reg_shift_left(cpu->a, f.first, f.last))

#define NUT_ARITH_FIELDS(name) name<0>, name<1>, name<2>, name<3>, name<4>, name<5>, name<6>, name<7>

const nut_op_fn nut_arith_ops[256] = {
    NUT_ARITH_FIELDS(op_a_zero),      NUT_ARITH_FIELDS(op_b_zero),    NUT_ARITH_FIELDS(op_c_zero),
    NUT_ARITH_FIELDS(op_ab_ex),       NUT_ARITH_FIELDS(op_b_eq_a),    NUT_ARITH_FIELDS(op_ac_ex),
    NUT_ARITH_FIELDS(op_c_eq_b),      NUT_ARITH_FIELDS(op_bc_ex),     NUT_ARITH_FIELDS(op_a_eq_c),
    NUT_ARITH_FIELDS(op_a_plus_b),    NUT_ARITH_FIELDS(op_a_plus_c),  NUT_ARITH_FIELDS(op_a_inc),
    NUT_ARITH_FIELDS(op_a_minus_b),   NUT_ARITH_FIELDS(op_a_dec),     NUT_ARITH_FIELDS(op_a_minus_c),
    NUT_ARITH_FIELDS(op_c_plus_c),    NUT_ARITH_FIELDS(op_c_a_plus_c), NUT_ARITH_FIELDS(op_c_inc),
    NUT_ARITH_FIELDS(op_c_a_minus_c), NUT_ARITH_FIELDS(op_c_dec),     NUT_ARITH_FIELDS(op_c_neg),
    NUT_ARITH_FIELDS(op_c_neg_dec),   NUT_ARITH_FIELDS(op_b_ne_0),    NUT_ARITH_FIELDS(op_c_ne_0),
    NUT_ARITH_FIELDS(op_a_lt_c),      NUT_ARITH_FIELDS(op_a_lt_b),    NUT_ARITH_FIELDS(op_a_ne_0),
    NUT_ARITH_FIELDS(op_a_ne_c),      NUT_ARITH_FIELDS(op_a_sr),      NUT_ARITH_FIELDS(op_b_sr),
    NUT_ARITH_FIELDS(op_c_sr),        NUT_ARITH_FIELDS(op_a_sl),
};
