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

// The program counter after a short jump word (class 3) executed with pc
// already advanced past it: taken when bit 2 equals the previous carry, to
// the word's own address plus bits 9..3 as a signed offset.
inline uint16_t nut_short_jump(uint16_t pc, int opcode, uint8_t prev_carry) {
  if (((opcode >> 2) & 1) != prev_carry) return pc;
  int offset = (opcode >> 3) & 0x7f;
  if (offset & 0x40) offset -= 0x80;
  return (uint16_t)(pc + offset - 1);
}
