// HP-65 program memory: 100 six-bit steps kept as a sequence of codes with
// the top code at position 0, a pointer code, the steps and possibly a mark,
// plus eight program flags, the step buffer and the memory instructions.
#include <cstring>

#include "core/classic/classic_state.h"

namespace {

int hp65_pointer_code(const classic_state_t* cpu) {
  return cpu->hp65_length == HP65_LENGTH_MARKED ? HP65_CODE_MARK : HP65_CODE_POINTER;
}

// Puts code at q, moving q..length-2 up by one; the last position is lost.
void hp65_insert(classic_state_t* cpu, int q, uint8_t code) {
  int len = cpu->hp65_length;
  if (q < 0 || q >= len) return;
  memmove(&cpu->hp65_program[q + 1], &cpu->hp65_program[q], (size_t)(len - 1 - q));
  cpu->hp65_program[q] = code;
}

// Removes position q, moving q+1..length-1 down; the last position becomes 0.
void hp65_delete(classic_state_t* cpu, int q) {
  int len = cpu->hp65_length;
  if (q < 0 || q >= len) return;
  memmove(&cpu->hp65_program[q], &cpu->hp65_program[q + 1], (size_t)(len - 1 - q));
  cpu->hp65_program[len - 1] = 0;
}

// The first position i at or after `from` (then from 1 on) that holds the
// buffer's code behind a label step. A label in the last position has no
// room for a pointer after it and counts as not found.
int hp65_search_label(const classic_state_t* cpu, int from) {
  const uint8_t* prog = cpu->hp65_program;
  int end = cpu->hp65_length - 1;  // last position that may be returned, exclusive
  if (from < 1) from = 1;
  for (int i = from; i < end; i++)
    if (prog[i - 1] == HP65_CODE_LABEL && prog[i] == cpu->hp65_buffer) return i;
  for (int i = 1; i < end; i++)
    if (prog[i - 1] == HP65_CODE_LABEL && prog[i] == cpu->hp65_buffer) return i;
  return 0;
}

void hp65_update(classic_state_t* cpu, int busy) {
  int q = hp65_find_pointer(cpu);
  if (!q) {
    cpu->hp65_busy = 0;
    return;
  }
  int len = cpu->hp65_length;
  cpu->hp65_buffer = cpu->hp65_program[q - 1];
  cpu->hp65_end = (uint8_t)((q == len - 1 ? 2 : 0) + (cpu->hp65_program[len - 1] != 0 ? 1 : 0));
  cpu->hp65_busy = (uint8_t)busy;
}

void op_set_flag(classic_state_t* cpu, int opcode) { cpu->hp65_flags[(opcode >> 7) & 7] = 1; }

void op_test_clear_flag(classic_state_t* cpu, int opcode) {
  int n = (opcode >> 7) & 7;
  if (cpu->hp65_flags[n]) cpu->s[11] = 1;
  cpu->hp65_flags[n] = 0;
}

void op_buffer_to_rom_address(classic_state_t* cpu, int) { cpu->hp65_offset = cpu->hp65_buffer; }

void op_end_to_a(classic_state_t* cpu, int) {
  cpu->a[0] = cpu->hp65_end & 1;
  if (cpu->hp65_end & 2) cpu->hp65_flags[2] = 1;
}

void op_memory_insert(classic_state_t* cpu, int) {
  int q = hp65_find_pointer(cpu);
  if (q && q + 1 < cpu->hp65_length) {
    hp65_insert(cpu, q, cpu->hp65_buffer);
    hp65_update(cpu, 10);
  } else {
    cpu->hp65_busy = 5;
  }
}

void op_memory_delete(classic_state_t* cpu, int) {
  int q = hp65_find_pointer(cpu);
  if (q > 1) hp65_delete(cpu, q - 1);
  hp65_update(cpu, 10);
}

void op_mark_and_search(classic_state_t* cpu, int) {
  int q = hp65_find_pointer(cpu);
  if (!q) return;
  if (cpu->hp65_length == HP65_LENGTH_MARKED) hp65_delete(cpu, q);
  cpu->hp65_length = HP65_LENGTH_MARKED;
  int i = hp65_search_label(cpu, 1);
  if (i)
    hp65_insert(cpu, i + 1, HP65_CODE_MARK);
  else
    cpu->hp65_length = HP65_LENGTH;
  hp65_update(cpu, 12);
}

void op_search_for_label(classic_state_t* cpu, int) {
  int q = hp65_find_pointer(cpu);
  if (!q) return;
  uint8_t code = cpu->hp65_program[q];
  hp65_delete(cpu, q);
  int i = hp65_search_label(cpu, q);
  if (i || cpu->hp65_length != HP65_LENGTH_MARKED)
    hp65_insert(cpu, i + 1, code);
  else
    cpu->hp65_length = HP65_LENGTH;
  hp65_update(cpu, 12);
}

void op_pointer_advance(classic_state_t* cpu, int) {
  int q = hp65_find_pointer(cpu);
  if (!q) return;
  uint8_t* prog = cpu->hp65_program;
  if (q + 1 < cpu->hp65_length) {
    uint8_t t = prog[q];
    prog[q] = prog[q + 1];
    prog[q + 1] = t;
  } else {
    hp65_insert(cpu, 1, prog[q]);
  }
  hp65_update(cpu, 7);
}

void op_memory_initialize(classic_state_t* cpu, int) { hp65_memory_initialize(cpu); }

}  // namespace

int hp65_find_pointer(const classic_state_t* cpu) {
  int code = hp65_pointer_code(cpu);
  for (int i = 1; i < cpu->hp65_length; i++)
    if (cpu->hp65_program[i] == code) return i;
  return 0;
}

void hp65_memory_initialize(classic_state_t* cpu) {
  memset(cpu->hp65_program, 0, sizeof cpu->hp65_program);
  cpu->hp65_length = HP65_LENGTH;
  cpu->hp65_program[0] = HP65_CODE_TOP;
  cpu->hp65_program[1] = HP65_CODE_POINTER;
  hp65_update(cpu, 7);
}

void hp65_reset(classic_state_t* cpu) {
  cpu->hp65_offset = 0;
  memset(cpu->hp65_flags, 0, sizeof cpu->hp65_flags);
  hp65_memory_initialize(cpu);
}

void hp65_before_instruction(classic_state_t* cpu) {
  cpu->s[3] = cpu->ext_flag[0] ? 1 : 0;
  if (cpu->hp65_busy && --cpu->hp65_busy == 0) cpu->hp65_flags[5] = 1;
}

void hp65_fill_op_table(classic_state_t* cpu) {
  classic_op_fn* t = cpu->op_table;
  for (int n = 1; n < 8; n++) t[(n << 7) | 0040] = op_set_flag;
  for (int n = 0; n < 8; n++) t[(n << 7) | 0140] = op_test_clear_flag;
  t[0100] = op_buffer_to_rom_address;
  t[0170] = op_end_to_a;
  t[0200] = op_memory_insert;
  t[0400] = op_mark_and_search;
  t[0600] = op_memory_delete;
  t[01200] = op_search_for_label;
  t[01400] = op_pointer_advance;
  t[01600] = op_memory_initialize;
}
