// Internal to the Nut core: the pieces the opcode table is built from.
#pragma once
#include "core/nut/nut_cpu.h"

// Class 2 operations, by bits 9..2 of the opcode (operation and field).
extern const nut_op_fn nut_arith_ops[256];
// The same operations through the digit loops alone (the reference the
// whole-field forms fall back to).
extern const nut_op_fn nut_arith_exact_ops[256];

// Field number of a row of the class-0 map (-1 for rows 7 and 15).
extern const int8_t nut_row_field[16];

// The selected pointer (Q when q_sel is set, else P).
inline uint8_t* nut_pointer(nut_cpu_t* cpu) { return cpu->q_sel ? &cpu->q : &cpu->p; }

// C digits 6..3 as an address.
inline uint16_t nut_c_address(const nut_cpu_t* cpu) {
  return (uint16_t)((cpu->c[6] << 12) | (cpu->c[5] << 8) | (cpu->c[4] << 4) | cpu->c[3]);
}

// C digits 2..0 as a number.
inline uint16_t nut_c_low(const nut_cpu_t* cpu) { return (uint16_t)((cpu->c[2] << 8) | (cpu->c[1] << 4) | cpu->c[0]); }

// The offset of a short jump word (class 3): bits 9..3, signed.
inline int nut_short_offset(int opcode) { return (int32_t)((uint32_t)opcode << 22) >> 25; }

// The program counter after a short jump word executed with pc already
// advanced past it: taken when bit 2 equals the previous carry, to the
// word's own address plus its offset.
inline uint16_t nut_short_jump(uint16_t pc, int opcode, uint8_t prev_carry) {
  if (((opcode >> 2) & 1) != prev_carry) return pc;
  return (uint16_t)(pc + nut_short_offset(opcode) - 1);
}

// What the fast burst does with an opcode: the class-2 operations by number
// (bits 9..5), the words it runs itself, and the ones it hands to their
// operation by what that operation reaches.
enum nut_op_kind_t : uint8_t {
  NUT_KIND_ARITH_LAST = 31,
  NUT_KIND_SHORT_JUMP,
  NUT_KIND_LONG_FIRST,
  NUT_KIND_NOP,
  NUT_KIND_CLEAR_S,
  NUT_KIND_SET_S,
  NUT_KIND_TEST_S,
  NUT_KIND_LOAD_CONSTANT,
  NUT_KIND_TEST_POINTER,
  NUT_KIND_SET_POINTER,
  NUT_KIND_DEC_POINTER,
  NUT_KIND_INC_POINTER,
  NUT_KIND_SELECT_P,
  NUT_KIND_SELECT_Q,
  NUT_KIND_P_EQ_Q,
  NUT_KIND_M_EQ_C,
  NUT_KIND_C_EQ_M,
  NUT_KIND_C_EX_M,
  NUT_KIND_N_EQ_C,
  NUT_KIND_C_EQ_N,
  NUT_KIND_C_EX_N,
  NUT_KIND_CLEAR_ABC,
  NUT_KIND_C_OR_A,
  NUT_KIND_C_AND_A,
  NUT_KIND_SET_HEX,
  NUT_KIND_SET_DEC,
  NUT_KIND_RETURN,
  NUT_KIND_RETURN_CARRY,
  NUT_KIND_RETURN_NO_CARRY,
  NUT_KIND_LOAD_IMMEDIATE,
  NUT_KIND_SELECT_RAM,
  NUT_KIND_REG_WRITE,
  NUT_KIND_REG_READ,
  NUT_KIND_REGISTERS,  // an operation on the registers alone, by its handler
  NUT_KIND_HANDLER,    // any other operation, by its handler
  NUT_KIND_COUNT
};
