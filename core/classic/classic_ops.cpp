// The Classic instruction set: one handler per 10-bit opcode, found through
// the processor's op_table. Bits 1..0 give the type: 01 jump to subroutine,
// 11 conditional go to, 10 arithmetic on a field, 00 everything else.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "core/classic/classic_state.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/util/log_text.h"

namespace {

// --- field decoding ---

enum { FIELD_P, FIELD_M, FIELD_X, FIELD_W, FIELD_WP, FIELD_MS, FIELD_XS, FIELD_S };

// Both callers only report the condition here; field_range then picks the digit range itself, so
// execution goes on. The address shown is that of the instruction being executed, not the current
// pc.
void warn_p_range(const classic_state_t* cpu) {
  diag_trace("Warning! p >= WSIZE at %02o%03o\n", classic_addr_hi(cpu->inst_address),
         classic_addr_lo(cpu->inst_address));
}

// The digit range first..last of a field; fields p and wp depend on p.
template <int Field>
inline void field_range(const classic_state_t* cpu, int* first, int* last) {
  // Field comes straight from opcode bits 4..2 through fill_arith_fields, so the order of the
  // FIELD_ enumerators is part of the instruction encoding and must not change.
  switch (Field) {
    case FIELD_P:
      // p is four bits wide, but a register has only 14 digits, so 14 and 15 name no digit. Field
      // p then becomes the empty range 0..-1.
      if (cpu->p >= DIGIT_REG_DIGITS) {
        warn_p_range(cpu);
        *first = 0;
        *last = -1;
      } else {
        *first = *last = cpu->p;
      }
      break;
    case FIELD_M: *first = 3; *last = 12; break;
    case FIELD_X: *first = 0; *last = 2; break;
    case FIELD_W: *first = 0; *last = 13; break;
    case FIELD_WP:
      *first = 0;
      // Unlike field p, an out-of-range p here widens the field to the whole register, 0..13. With
      // p = 4 the field is digits 0..4.
      if (cpu->p >= DIGIT_REG_DIGITS) {
        warn_p_range(cpu);
        *last = 13;
      } else {
        *last = cpu->p;
      }
      break;
    case FIELD_MS: *first = 3; *last = 13; break;
    case FIELD_XS: *first = 2; *last = 2; break;
    default: *first = 13; *last = 13; break;
  }
}

// --- type 10: arithmetic, op in bits 9..5, field in bits 4..2 ---

template <int Op, int Field>
void op_arith(classic_state_t* cpu, int) {
  int lo, hi;
  field_range<Field>(cpu, &lo, &hi);
  uint8_t* a = cpu->a;
  uint8_t* b = cpu->b;
  uint8_t* c = cpu->c;
  uint8_t* cy = &cpu->carry;
  // Op and Field are template parameters, so each instantiation has one fixed operation and field.
  // The "if" cases name no destination register and leave their answer in carry alone. The adds
  // and subtracts that do not preset carry take it as it stands on entry, so the plain results
  // noted beside them need it clear beforehand.
  switch (Op) {
    case 0: reg_test_not_equal(b, nullptr, lo, hi, cy); break;        // if b[f] = 0
    case 1: reg_zero(b, lo, hi); break;                                // 0 -> b
    case 2: reg_sub(nullptr, a, c, lo, hi, cy, 10); break;             // if a >= c
    case 3: reg_test_equal(c, nullptr, lo, hi, cy); break;             // if c[f] >= 1
    case 4: reg_copy(c, b, lo, hi); break;                             // b -> c
    case 5: reg_sub(c, nullptr, c, lo, hi, cy, 10); break;             // 0 - c -> c
    case 6: reg_zero(c, lo, hi); break;                                // 0 -> c
    // Carry is set first to act as the borrow that supplies the extra "- 1". On a single digit 5
    // this gives 0 - 5 - 1 = 4 modulo 10, the nines' complement.
    case 7: *cy = 1; reg_sub(c, nullptr, c, lo, hi, cy, 10); break;    // 0 - c - 1 -> c
    case 8: reg_shift_left(a, lo, hi); break;                          // shift left a
    case 9: reg_copy(b, a, lo, hi); break;                             // a -> b
    case 10: reg_sub(c, a, c, lo, hi, cy, 10); break;                  // a - c -> c
    case 11: *cy = 1; reg_sub(c, c, nullptr, lo, hi, cy, 10); break;   // c - 1 -> c
    case 12: reg_copy(a, c, lo, hi); break;                            // c -> a
    case 13: reg_test_not_equal(c, nullptr, lo, hi, cy); break;       // if c[f] = 0
    case 14: reg_add(c, a, c, lo, hi, cy, 10); break;                  // a + c -> c
    // With no second operand, the preset carry is the 1 that gets added, at the lowest digit of
    // the field. In field x that is digit 0, in field m digit 3.
    case 15: *cy = 1; reg_add(c, c, nullptr, lo, hi, cy, 10); break;   // c + 1 -> c
    case 16: reg_sub(nullptr, a, b, lo, hi, cy, 10); break;            // if a >= b
    case 17: reg_exchange(b, c, lo, hi); break;                        // b exchange c
    case 18: reg_shift_right(c, lo, hi); break;                        // shift right c
    case 19: reg_test_equal(a, nullptr, lo, hi, cy); break;            // if a[f] >= 1
    case 20: reg_shift_right(b, lo, hi); break;                        // shift right b
    case 21: reg_add(c, c, c, lo, hi, cy, 10); break;                  // c + c -> c
    case 22: reg_shift_right(a, lo, hi); break;                        // shift right a
    case 23: reg_zero(a, lo, hi); break;                               // 0 -> a
    case 24: reg_sub(a, a, b, lo, hi, cy, 10); break;                  // a - b -> a
    case 25: reg_exchange(a, b, lo, hi); break;                        // a exchange b
    case 26: reg_sub(a, a, c, lo, hi, cy, 10); break;                  // a - c -> a
    case 27: *cy = 1; reg_sub(a, a, nullptr, lo, hi, cy, 10); break;   // a - 1 -> a
    case 28: reg_add(a, a, b, lo, hi, cy, 10); break;                  // a + b -> a
    case 29: reg_exchange(a, c, lo, hi); break;                        // a exchange c
    case 30: reg_add(a, a, c, lo, hi, cy, 10); break;                  // a + c -> a
    default: *cy = 1; reg_add(a, a, nullptr, lo, hi, cy, 10); break;   // a + 1 -> a
  }
}

// Expands to one table entry per field for a fixed Op. For Op 14 and field w (3) the index is 14 *
// 32 + 3 * 4 + 2 = 462, octal 0716, which runs a + c -> c on digits 0..13.
template <int Op, int... Fields>
void fill_arith_fields(classic_op_fn* table, std::integer_sequence<int, Fields...>) {
  ((table[(Op << 5) | (Fields << 2) | 2] = &op_arith<Op, Fields>), ...);
}

// Expands once per operation and hands each the eight field numbers. With 32 operations this gives
// 256 entries, exactly the words whose low two bits are 10.
template <int... Ops>
void fill_arith(classic_op_fn* table, std::integer_sequence<int, Ops...>) {
  (fill_arith_fields<Ops>(table, std::make_integer_sequence<int, 8>()), ...);
}

// --- types 01 and 11: jumps ---

void op_jsb(classic_state_t* cpu, int opcode) {
  // There is a single return address, so a second call before a return overwrites the first. Only
  // the 8-bit pc is kept; ROM and group are not saved.
  cpu->ret_pc = cpu->pc;
  cpu->pc = (uint8_t)(opcode >> 2);
  classic_note_call(cpu);
}

// The jump is taken when prev_carry is clear, and it tests prev_carry rather than carry. The
// target is bits 9..2: opcode 0133 goes to 026.
void op_goto(classic_state_t* cpu, int opcode) {
  if (!cpu->prev_carry) cpu->pc = (uint8_t)(opcode >> 2);
}

// --- type 00 ---

inline int op_n(int opcode) { return opcode >> 6; }

void op_nop(classic_state_t*, int) {}

// Fills every slot that has no instruction. It changes no processor state, so an illegal word acts
// as a no-op apart from the trace message.
void op_illegal(classic_state_t* cpu, int opcode) {
  diag_trace("illegal opcode %04o at %02o%03o\n", (unsigned)opcode, classic_addr_hi(cpu->inst_address),
         classic_addr_lo(cpu->inst_address));
}

// n is four bits wide and can exceed the status array, so the three status handlers ask here
// before indexing s. On false they do nothing; op_test_s then leaves carry as it was.
bool status_in_range(const classic_state_t* cpu, int n) {
  if (n < CLASSIC_STATUS_BITS) return true;
  diag_trace("stat >= SSIZE at %02o%03o\n", classic_addr_hi(cpu->inst_address), classic_addr_lo(cpu->inst_address));
  return false;
}

void op_set_s(classic_state_t* cpu, int opcode) {
  if (status_in_range(cpu, op_n(opcode))) cpu->s[op_n(opcode)] = 1;
}

void op_clr_s(classic_state_t* cpu, int opcode) {
  if (status_in_range(cpu, op_n(opcode))) cpu->s[op_n(opcode)] = 0;
}

void op_test_s(classic_state_t* cpu, int opcode) {
  if (status_in_range(cpu, op_n(opcode))) cpu->carry = cpu->s[op_n(opcode)];
}

// n may be 14 or 15, which select no digit. Code that indexes a register with p therefore has to
// check it, as field_range and op_load_constant do.
void op_set_p(classic_state_t* cpu, int opcode) { cpu->p = (uint8_t)op_n(opcode); }

void op_test_p(classic_state_t* cpu, int opcode) { cpu->carry = cpu->p == op_n(opcode); }

// Stores a digit and steps p down, so consecutive constants write a number from its high digit to
// its low one: from p = 12, loading 3, 1, 4 fills c[12], c[11], c[10] and leaves p at 9. When p is
// 14 or 15 the digit is dropped, but p still moves.
void op_load_constant(classic_state_t* cpu, int opcode) {
  if (cpu->p < DIGIT_REG_DIGITS) cpu->c[cpu->p] = (uint8_t)op_n(opcode);
  cpu->p = (cpu->p - 1) & 15;
}

// p counts modulo 16, not modulo 14, so 0 steps down to 15 and 13 steps up to 14.
void op_dec_p(classic_state_t* cpu, int) { cpu->p = (cpu->p - 1) & 15; }
void op_inc_p(classic_state_t* cpu, int) { cpu->p = (cpu->p + 1) & 15; }

void op_clear_status(classic_state_t* cpu, int) { memset(cpu->s, 0, sizeof cpu->s); }

// The ROM number is in the upper three bits of n, so n = 10 selects ROM 5. pc is left alone, and
// the word offset carries over into the new ROM.
void op_select_rom(classic_state_t* cpu, int opcode) { cpu->rom = (uint8_t)(op_n(opcode) >> 1); }

// Only records the choice: rom keeps its value, and the flag marks del_rom as pending.
// classic_transfer_target reads the same pair when it works out a target.
void op_delayed_rom(classic_state_t* cpu, int opcode) {
  cpu->del_rom = (uint8_t)(op_n(opcode) >> 1);
  cpu->del_rom_flag = 1;
}

// The two words that lead here have n = 8 and n = 10; n >> 1 is 4 or 5, and its low bit gives
// group 0 or 1.
void op_delayed_group(classic_state_t* cpu, int opcode) {
  cpu->del_group = (uint8_t)((op_n(opcode) >> 1) & 1);
  cpu->del_group_flag = 1;
}

void op_return(classic_state_t* cpu, int) {
  cpu->pc = cpu->ret_pc;
  classic_note_return(cpu);
}

// The key code becomes the new pc, so the program branches to a separate entry for each key.
// CLASSIC_NO_KEY or a negative value counts as no key and goes to address 0.
void op_keys_to_rom_address(classic_state_t* cpu, int) {
  if (cpu->key_buf >= 0 && cpu->key_buf < CLASSIC_NO_KEY) {
    cpu->pc = (uint8_t)cpu->key_buf;
  } else {
    diag_trace("keys->rom address with no key pressed\n");
    cpu->pc = 0;
  }
}

void op_display_toggle(classic_state_t* cpu, int) { cpu->display_enable ^= 1; }
void op_display_off(classic_state_t* cpu, int) { cpu->display_enable = 0; }

void op_c_exchange_m(classic_state_t* cpu, int) { reg_exchange(cpu->c, cpu->m, 0, DIGIT_REG_DIGITS - 1); }
void op_m_to_c(classic_state_t* cpu, int) { reg_copy(cpu->c, cpu->m, 0, DIGIT_REG_DIGITS - 1); }

// The copies must run from the top down, or c would spread through all the registers. The old f is
// lost and c keeps its value.
void op_c_to_stack(classic_state_t* cpu, int) {
  memcpy(cpu->f, cpu->e, sizeof(digit_reg_t));
  memcpy(cpu->e, cpu->d, sizeof(digit_reg_t));
  memcpy(cpu->d, cpu->c, sizeof(digit_reg_t));
}

// f is not cleared, so after the pop e and f hold the same value.
void op_stack_to_a(classic_state_t* cpu, int) {
  memcpy(cpu->a, cpu->d, sizeof(digit_reg_t));
  memcpy(cpu->d, cpu->e, sizeof(digit_reg_t));
  memcpy(cpu->e, cpu->f, sizeof(digit_reg_t));
}

// c moves to f and the others move down one place. The temporary is needed because c is
// overwritten first.
void op_down_rotate(classic_state_t* cpu, int) {
  digit_reg_t t;
  memcpy(t, cpu->c, sizeof t);
  memcpy(cpu->c, cpu->d, sizeof t);
  memcpy(cpu->d, cpu->e, sizeof t);
  memcpy(cpu->e, cpu->f, sizeof t);
  memcpy(cpu->f, t, sizeof t);
}

void op_clear_registers(classic_state_t* cpu, int) {
  for (uint8_t* r : {cpu->a, cpu->b, cpu->c, cpu->d, cpu->e, cpu->f, cpu->m}) memset(r, 0, sizeof(digit_reg_t));
}

void trace_data_address(classic_state_t* cpu) {
  if (!(cpu->sim->debug_flags & 1)) return;
  log_printf(cpu->sim, "c -> ram addr ");
  for (int i = DIGIT_REG_DIGITS - 1; i >= 0; i--) log_printf(cpu->sim, "%x", cpu->c[i]);
  log_printf(cpu->sim, "\n");
}

void op_c_to_data_address(classic_state_t* cpu, int) {
  trace_data_address(cpu);
  // The HP-65 takes a two-digit decimal address: c[12] = 4 and c[11] = 7 give 47. It leaves before
  // the range message below, so the check happens only when data is moved.
  if (cpu->hp65) {
    cpu->ram_addr = 10 * cpu->c[12] + cpu->c[11];
    return;
  }
  cpu->ram_addr = cpu->c[12];
  if ((cpu->variant & CLASSIC_VARIANT_RAM100) && cpu->c[0] != 0) cpu->ram_addr = 16 * cpu->c[12] + cpu->c[11];
  // An address beyond the RAM is reported but kept. op_c_to_data and op_data_to_c test it again
  // through ram_addr_ok before touching memory.
  if (cpu->ram_addr >= cpu->ram_count) diag_trace("c -> ram addr: address %d out of range\n", cpu->ram_addr);
}

bool ram_addr_ok(const classic_state_t* cpu) {
  return cpu->ram_addr >= 0 && cpu->ram_addr < cpu->ram_count;
}

void op_c_to_data(classic_state_t* cpu, int) {
  if (!ram_addr_ok(cpu)) {
    diag_trace("c -> data: address %d out of range\n", cpu->ram_addr);
    return;
  }
  memcpy(cpu->ram[cpu->ram_addr], cpu->c, sizeof(digit_reg_t));
}

// A read outside the RAM clears c instead of leaving the old contents, while op_c_to_data simply
// drops such a write.
void op_data_to_c(classic_state_t* cpu, int) {
  if (!ram_addr_ok(cpu)) {
    diag_trace("data -> c: address %d out of range, loading 0\n", cpu->ram_addr);
    memset(cpu->c, 0, sizeof(digit_reg_t));
    return;
  }
  memcpy(cpu->c, cpu->ram[cpu->ram_addr], sizeof(digit_reg_t));
}

// Type-00 opcode with n in bits 9..6 and k in bits 5..2.
constexpr int op00(int n, int k) { return (n << 6) | (k << 2); }

// --- HP-65 forms: the delayed selects are latches that the jumps consume ---

void hp65_capture_target(classic_state_t* cpu) {
  if (!cpu->hp65_flags[7]) return;
  cpu->hp65_flags[7] = 0;
  cpu->hp65_buffer = cpu->pc & 63;
}

void hp65_jsb(classic_state_t* cpu, int opcode) {
  op_jsb(cpu, opcode);
  hp65_capture_target(cpu);
  cpu->rom = cpu->del_rom;
}

// A jump that is not taken returns before anything is consumed, so the offset and latches wait for
// the next one. The sum wraps at 8 bits: target 250 with offset 10 lands on 4. Clearing the offset
// makes it apply once.
void hp65_goto(classic_state_t* cpu, int opcode) {
  if (cpu->prev_carry) return;
  cpu->pc = (uint8_t)((opcode >> 2) + cpu->hp65_offset);
  cpu->hp65_offset = 0;
  cpu->rom = cpu->del_rom;
  cpu->group = cpu->del_group;
}

// The latch is updated along with rom because jumps reload rom from del_rom; without this, the
// next taken jump would go back to the previously latched ROM.
void hp65_select_rom(classic_state_t* cpu, int opcode) {
  cpu->del_rom = (uint8_t)(op_n(opcode) >> 1);
  cpu->rom = cpu->del_rom;
  cpu->group = cpu->del_group;
}

// Besides setting status bit 0, this word makes the latched group current, as hp65_c_exchange_m
// does.
void hp65_set_s0(classic_state_t* cpu, int) {
  cpu->s[0] = 1;
  cpu->group = cpu->del_group;
}

void hp65_c_exchange_m(classic_state_t* cpu, int opcode) {
  op_c_exchange_m(cpu, opcode);
  cpu->group = cpu->del_group;
}

void hp65_keys_to_rom_address(classic_state_t* cpu, int opcode) {
  op_keys_to_rom_address(cpu, opcode);
  hp65_capture_target(cpu);
}

// No pending flag is set. The latch keeps its value after a jump has used it, until another select
// replaces it.
void hp65_delayed_rom(classic_state_t* cpu, int opcode) { cpu->del_rom = (uint8_t)(op_n(opcode) >> 1); }

void hp65_delayed_group(classic_state_t* cpu, int opcode) { cpu->del_group = (uint8_t)((op_n(opcode) >> 1) & 1); }

// Overwrites entries of the standard table, so it must run after that table is filled.
void fill_hp65_forms(classic_op_fn* t) {
  for (int i = 1; i < CLASSIC_OPCODES; i += 4) t[i] = hp65_jsb;
  for (int i = 3; i < CLASSIC_OPCODES; i += 4) t[i] = hp65_goto;
  for (int n = 0; n < 16; n += 2) t[op00(n, 4)] = hp65_select_rom;
  for (int n = 1; n < 16; n += 2) t[op00(n, 13)] = hp65_delayed_rom;
  t[op00(8, 13)] = hp65_delayed_group;
  t[op00(10, 13)] = hp65_delayed_group;
  t[op00(0, 1)] = hp65_set_s0;
  t[op00(2, 10)] = hp65_c_exchange_m;
  t[op00(3, 4)] = hp65_keys_to_rom_address;
}

// The burst's kind of every opcode, read back from the handlers: type 10
// words are their operation, the handlers below are run in the burst, and
// every other handler (illegal words, the HP-65 forms) is called as it is.
void fill_kinds(classic_state_t* cpu) {
  static const struct {
    classic_op_fn fn;
    classic_kind_t kind;
  } known[] = {
      {op_jsb, CLASSIC_KIND_JSB},
      {op_goto, CLASSIC_KIND_GOTO},
      {op_nop, CLASSIC_KIND_NOP},
      {op_set_s, CLASSIC_KIND_SET_S},
      {op_clr_s, CLASSIC_KIND_CLEAR_S},
      {op_test_s, CLASSIC_KIND_TEST_S},
      {op_set_p, CLASSIC_KIND_SET_P},
      {op_test_p, CLASSIC_KIND_TEST_P},
      {op_load_constant, CLASSIC_KIND_LOAD_CONSTANT},
      {op_dec_p, CLASSIC_KIND_DEC_P},
      {op_inc_p, CLASSIC_KIND_INC_P},
      {op_clear_status, CLASSIC_KIND_CLEAR_STATUS},
      {op_select_rom, CLASSIC_KIND_SELECT_ROM},
      {op_delayed_rom, CLASSIC_KIND_DELAYED_ROM},
      {op_delayed_group, CLASSIC_KIND_DELAYED_GROUP},
      {op_return, CLASSIC_KIND_RETURN},
      {op_keys_to_rom_address, CLASSIC_KIND_KEYS_TO_ROM},
      {op_display_toggle, CLASSIC_KIND_DISPLAY_TOGGLE},
      {op_display_off, CLASSIC_KIND_DISPLAY_OFF},
      {op_c_exchange_m, CLASSIC_KIND_C_EXCHANGE_M},
      {op_m_to_c, CLASSIC_KIND_M_TO_C},
      {op_c_to_stack, CLASSIC_KIND_C_TO_STACK},
      {op_stack_to_a, CLASSIC_KIND_STACK_TO_A},
      {op_down_rotate, CLASSIC_KIND_DOWN_ROTATE},
      {op_clear_registers, CLASSIC_KIND_CLEAR_REGISTERS},
      {op_c_to_data_address, CLASSIC_KIND_DATA_ADDRESS},
      {op_c_to_data, CLASSIC_KIND_C_TO_DATA},
      {op_data_to_c, CLASSIC_KIND_DATA_TO_C},
  };
  for (int i = 0; i < CLASSIC_OPCODES; i++) {
    cpu->op_kind[i] = CLASSIC_KIND_EXACT;
    // For type 10 the kind is the operation number 0..31 and the field is dropped: 462 >> 5 is 14.
    // The handler is not consulted, so a replaced type 10 entry would not show in op_kind.
    if ((i & 3) == 2) {
      cpu->op_kind[i] = (uint8_t)(i >> 5);
      continue;
    }
    // Matching is by function address. A slot overridden by an HP-65 form no longer equals any
    // listed handler and stays CLASSIC_KIND_EXACT.
    for (const auto& k : known)
      if (cpu->op_table[i] == k.fn) cpu->op_kind[i] = k.kind;
  }
}

}  // namespace

// Works in layers, later ones overwriting earlier: defaults by type, arithmetic, the type 00
// words, then the HP-65 forms. The kinds are derived last.
void classic_fill_op_table(classic_state_t* cpu) {
  classic_op_fn* t = cpu->op_table;
  for (int i = 0; i < CLASSIC_OPCODES; i++) {
    switch (i & 3) {
      case 1: t[i] = op_jsb; break;
      case 3: t[i] = op_goto; break;
      default: t[i] = op_illegal; break;
    }
  }
  fill_arith(t, std::make_integer_sequence<int, 32>());

  t[op00(0, 0)] = op_nop;
  t[op00(8, 0)] = op_nop;  // rom address -> buffer: no effect
  for (int n = 0; n < 16; n++) {
    t[op00(n, 1)] = op_set_s;
    t[op00(n, 9)] = op_clr_s;
    t[op00(n, 5)] = op_test_s;
    t[op00(n, 3)] = op_set_p;
    t[op00(n, 11)] = op_test_p;
    // Only decimal digits can be loaded; the words with n = 10..15 stay illegal.
    if (n <= 9) t[op00(n, 6)] = op_load_constant;
    if (n % 2 == 0) t[op00(n, 4)] = op_select_rom;
    if (n % 2 == 1) t[op00(n, 13)] = op_delayed_rom;
  }
  t[op00(0, 7)] = op_dec_p;
  t[op00(0, 15)] = op_inc_p;
  t[op00(0, 13)] = op_clear_status;
  t[op00(8, 13)] = op_delayed_group;
  t[op00(10, 13)] = op_delayed_group;
  t[op00(0, 12)] = op_return;
  // op00(3, 4) is octal 0320 and op00(0, 12) above is 0060, the two opcodes that
  // classic_transfer_target compares against. Even n with k = 4 selects a ROM, so this odd slot is
  // free.
  t[op00(3, 4)] = op_keys_to_rom_address;
  t[op00(0, 10)] = op_display_toggle;
  t[op00(8, 10)] = op_display_off;
  t[op00(2, 10)] = op_c_exchange_m;
  t[op00(10, 10)] = op_m_to_c;
  t[op00(4, 10)] = op_c_to_stack;
  t[op00(6, 10)] = op_stack_to_a;
  t[op00(12, 10)] = op_down_rotate;
  t[op00(14, 10)] = op_clear_registers;
  t[op00(9, 12)] = op_c_to_data_address;
  t[op00(11, 12)] = op_c_to_data;
  for (int n : {3, 7, 11, 15}) {
    t[op00(n, 10)] = op_data_to_c;
    t[op00(n, 14)] = op_data_to_c;
  }
  if (cpu->hp65) {
    fill_hp65_forms(t);
    hp65_fill_op_table(cpu);
  }
  // Must follow every change to op_table, because it reads the handlers back; an earlier call
  // would give HP-65 words the standard kinds.
  fill_kinds(cpu);
}
