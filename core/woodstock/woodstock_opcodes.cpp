// The Woodstock instruction set: one handler per opcode group, gathered into
// the 1024-entry opcode table that the execute loop dispatches through.
#include <array>
#include <cstdio>
#include <utility>

#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/woodstock/woodstock_crc.h"
#include "core/woodstock/woodstock_pick.h"
#include "core/woodstock/woodstock_state.h"

// The address of the word being executed, with its bank, for messages.
static unsigned message_address(const woodstock_state_t* st) {
  return (unsigned)(woodstock_bank_at(st, st->inst_address) * WOODSTOCK_ROM_WORDS + st->inst_address);
}

// Apart from the trace the word acts as a no-operation: the execute loop has already advanced pc,
// so execution goes on with the next word.
void op_illegal(sim_t* sim, woodstock_state_t* st, int opcode) {
  diag_trace("illegal opcode %04o at %05o\n", (unsigned)opcode, (unsigned)st->inst_address);
}

static void op_nop(sim_t*, woodstock_state_t*, int) {}

// Fields p and wp with p beyond the register.
static bool field_past_end(sim_t* sim, woodstock_state_t* st, int field, int* first, int* last) {
  diag_trace("Warning! p >= WSIZE at %05o\n", message_address(st));
  woodstock_print_state(sim);
  // Field 0 is the single digit at p, which doesn't exist here, so the range 1..0 is empty. Field
  // 1 runs from digit 0 up to p and is cut to the whole register.
  if (field == 0) {
    *first = 1;
    *last = 0;
    return false;
  }
  *first = 0;
  *last = DIGIT_REG_DIGITS - 1;
  return true;
}

// Digit range of a type-10 field at the current p.
static inline bool field_range(sim_t* sim, woodstock_state_t* st, int field, int* first, int* last) {
  // Entries 0 and 1 are placeholders, since those fields depend on p. The others are fixed: field
  // 3 is digits 0 to 2, field 5 digits 3 to 12, field 6 the whole register.
  static constexpr int8_t fixed_first[8] = {0, 0, 2, 0, 13, 3, 0, 3};
  static constexpr int8_t fixed_last[8] = {0, 0, 2, 2, 13, 12, 13, 13};
  if (field >= 2) {
    *first = fixed_first[field];
    *last = fixed_last[field];
    return true;
  }
  // p can lie past the register: op_set_p can load 14, and op_p_plus_1 takes 14 to 15.
  if (st->p < DIGIT_REG_DIGITS) {
    *first = field == 0 ? st->p : 0;
    *last = st->p;
    return true;
  }
  return field_past_end(sim, st, field, first, last);
}

// --- type 10: arithmetic on a field ---

// One handler per operation and field, so that the fixed fields' digit
// ranges are constants of the handler.
template <int OP, int FIELD>
static void op_arith(sim_t* sim, woodstock_state_t* st, int) {
  int first, last;
  // The result is not needed: a p past the end still yields a range, empty or whole, and the
  // operation runs on that.
  field_range(sim, st, FIELD, &first, &last);
  const int base = st->decimal ? 10 : 16;
  uint8_t* a = st->a;
  uint8_t* b = st->b;
  uint8_t* c = st->c;
  uint8_t* carry = &st->carry;
  *carry = 0;
  // Operations with a null operand and the carry preset to 1 count by one: 13 is a + 1, 18 is a -
  // 1. Operation 20 gives 0 - c, and 21 gives 0 - c - 1.
  switch (OP) {
    case 0: reg_zero(a, first, last); break;
    case 1: reg_zero(b, first, last); break;
    case 2: reg_exchange(a, b, first, last); break;
    case 3: reg_copy(b, a, first, last); break;
    case 4: reg_exchange(a, c, first, last); break;
    case 5: reg_copy(a, c, first, last); break;
    case 6: reg_copy(c, b, first, last); break;
    case 7: reg_exchange(b, c, first, last); break;
    case 8: reg_zero(c, first, last); break;
    case 9: reg_add(a, a, b, first, last, carry, base); break;
    case 10: reg_add(a, a, c, first, last, carry, base); break;
    case 11: reg_add(c, c, c, first, last, carry, base); break;
    case 12: reg_add(c, a, c, first, last, carry, base); break;
    case 13: *carry = 1; reg_add(a, a, nullptr, first, last, carry, base); break;
    case 14: reg_shift_left(a, first, last); break;
    case 15: *carry = 1; reg_add(c, c, nullptr, first, last, carry, base); break;
    case 16: reg_sub(a, a, b, first, last, carry, base); break;
    case 17: reg_sub(c, a, c, first, last, carry, base); break;
    case 18: *carry = 1; reg_sub(a, a, nullptr, first, last, carry, base); break;
    case 19: *carry = 1; reg_sub(c, c, nullptr, first, last, carry, base); break;
    case 20: reg_sub(c, nullptr, c, first, last, carry, base); break;
    case 21: *carry = 1; reg_sub(c, nullptr, c, first, last, carry, base); break;
    // From here to operation 27 the words are tests. They change no register, leave their answer
    // in the carry, and set inst_state to 1 so that the loop takes the next word as a jump target,
    // followed when the carry is clear.
    case 22: reg_test_not_equal(b, nullptr, first, last, carry); st->inst_state = 1; break;
    case 23: reg_test_not_equal(c, nullptr, first, last, carry); st->inst_state = 1; break;
    // A null destination drops the difference, so just the borrow is kept as the answer.
    case 24: reg_sub(nullptr, a, c, first, last, carry, base); st->inst_state = 1; break;
    case 25: reg_sub(nullptr, a, b, first, last, carry, base); st->inst_state = 1; break;
    case 26: reg_test_equal(a, nullptr, first, last, carry); st->inst_state = 1; break;
    case 27: reg_test_equal(c, nullptr, first, last, carry); st->inst_state = 1; break;
    case 28: reg_sub(a, a, c, first, last, carry, base); break;
    case 29: reg_shift_right(a, first, last); break;
    case 30: reg_shift_right(b, first, last); break;
    case 31: reg_shift_right(c, first, last); break;
  }
}

// Indexed by bits 9..2 of a type-10 word: operation, then field.
template <int... I>
static constexpr std::array<woodstock_op_fn, sizeof...(I)> make_arith_table(std::integer_sequence<int, I...>) {
  // The low three bits of the index are the field, the rest the operation. Opcode 42 has index 10,
  // which is operation 1 on field 2: clear digit 2 of b.
  return {op_arith<(I >> 3), (I & 7)>...};
}
static constexpr auto arith_table = make_arith_table(std::make_integer_sequence<int, 256>{});

// --- types 01 and 11: subroutine call and conditional jump ---

static void op_jsb(sim_t* sim, woodstock_state_t* st, int opcode) {
  // pc already points past this word, so it is the return address. The stack holds two entries and
  // sp flips between them; a third nested call overwrites the oldest.
  st->stack[st->sp & 1] = st->pc;
  st->sp = 1 - (st->sp & 1);
  // The page comes from the advanced pc: a call in the last word of a page, say 0x0FF, sees pc
  // 0x100 and lands in page 1.
  st->pc = (uint16_t)((st->pc & 0xF00) | (opcode >> 2));
  sim_mark_instruction(sim, INSTR_KIND_CALL);
}

static void op_goto(sim_t*, woodstock_state_t* st, int opcode) {
  // The loop moves the carry to prev_carry and clears it before each word, so a carry lasts for
  // one following word. After a word that leaves no carry this jump is unconditional.
  if (!st->prev_carry) st->pc = (uint16_t)((st->pc & 0xF00) | (opcode >> 2));
}

void woodstock_return(sim_t* sim, woodstock_state_t* st) {
  // Steps back to the entry op_jsb filled last. From 0 it wraps to 1, so surplus returns reuse old
  // entries and the index stays in range.
  st->sp = st->sp <= 0 ? 1 : st->sp - 1;
  st->pc = st->stack[st->sp] & WOODSTOCK_PC_MASK;
  sim_mark_instruction(sim, INSTR_KIND_RETURN);
}

// --- type 00 groups with an operand n in bits 9..6 ---

static inline int operand(int opcode) { return opcode >> 6; }

void woodstock_set_status(sim_t* sim, woodstock_state_t* st, int n, uint8_t value) {
  uint8_t old = st->s[n];
  st->s[n] = value;
  // The peripherals are told of s0 alone, and just when its value really changes. Code that writes
  // s[0] directly would leave them with the old selection.
  if (n == 0 && old != value) chip_event(sim, nullptr, EVENT_PERIPH_SELECT, value, 0, nullptr);
}

static void op_set_s(sim_t* sim, woodstock_state_t* st, int opcode) { woodstock_set_status(sim, st, operand(opcode), 1); }
static void op_clear_s(sim_t* sim, woodstock_state_t* st, int opcode) {
  woodstock_set_status(sim, st, operand(opcode), 0);
}

static void op_if_s_set(sim_t*, woodstock_state_t* st, int opcode) {
  // The carry is the inverse of the condition, because the loop jumps to the target when the carry
  // is clear: a set bit gives carry 0 and the jump is taken.
  st->carry = !st->s[operand(opcode)];
  st->inst_state = 1;
}

static void op_if_s_clear(sim_t*, woodstock_state_t* st, int opcode) {
  st->carry = st->s[operand(opcode)];
  st->inst_state = 1;
}

static void op_load_constant(sim_t* sim, woodstock_state_t* st, int opcode) {
  if (st->p < DIGIT_REG_DIGITS) {
    st->c[st->p] = (uint8_t)operand(opcode);
  } else {
    diag_trace("load constant w/ p >= WSIZE at %05o\n", message_address(st));
    woodstock_print_state(sim);
  }
  // p moves down even if nothing was stored, so a run of constants fills C from high digits to
  // low. It wraps from 0 to 13, and a p of 14 comes back into range. p_change is left alone, so
  // this doesn't count as a step for p_differs.
  st->p = st->p == 0 ? 13 : (uint8_t)(st->p - 1);
}

static void op_select_rom(sim_t*, woodstock_state_t* st, int opcode) {
  // Changes the page and keeps the low eight bits of the advanced pc: operand 5 at 0x123 continues
  // at 0x524.
  st->pc = (uint16_t)((operand(opcode) << 8) | (st->pc & 0xFF));
}

// Test values of "if p = n" and "if p # n", by n.
static const uint8_t p_test_values[16] = {4, 8, 12, 2, 9, 1, 6, 3, 1, 13, 5, 0, 11, 10, 7, 4};
// Values of "p <- n", by n.
static const uint8_t p_set_values[16] = {14, 4, 7, 8, 11, 2, 10, 12, 1, 3, 13, 6, 0, 9, 5, 14};

// Carry of "if p = v": set when p differs. A test for 0 right after two
// increments of p sees the counter mid-way at the three places where the
// firmware does it.
static uint8_t p_differs(woodstock_state_t* st, int v) {
  // The loop shifts p_change before dispatch, so entry 1 belongs to the previous word and entry 2
  // to the one before it. Both must be increments.
  if (v == 0 && st->p_change[1] == 1 && st->p_change[2] == 1) {
    unsigned address = st->inst_address;
    if (address == 06102 || address == 06132 || address == 05217) {
      // At these addresses p = 1 still passes as 0; at 05217 it is also set to 0, so this test can
      // change p.
      uint8_t carry = st->p > 1;
      if (address == 05217 && st->p == 1) st->p = 0;
      return carry;
    }
    diag_trace("addr %04o: unpexected test P equal 0 after double increment, P=%d\n", address, st->p);
  }
  // Also reached after the trace above: a double increment at another address gets the plain
  // comparison.
  return st->p != v;
}

static void op_if_p_equal(sim_t*, woodstock_state_t* st, int opcode) {
  st->carry = p_differs(st, p_test_values[operand(opcode)]);
  st->inst_state = 1;
}

static void op_if_p_not_equal(sim_t*, woodstock_state_t* st, int opcode) {
  st->carry = !p_differs(st, p_test_values[operand(opcode)]);
  st->inst_state = 1;
}

static void op_c_to_register(sim_t* sim, woodstock_state_t* st, int opcode) {
  int n = operand(opcode);
  // The upper four bits, the block of 16 registers, stay; the lower four become n. With ram_addr
  // 0x23 and n = 5 the address is 0x25, and it remains selected for later data words.
  st->ram_addr = (st->ram_addr & 0xF0) | n;
  woodstock_store_c(sim, st, st->ram_addr, n);
}

static void op_register_to_c(sim_t* sim, woodstock_state_t* st, int opcode) {
  int n = operand(opcode);
  st->ram_addr = (st->ram_addr & 0xF0) | n;
  woodstock_load_c(sim, st, st->ram_addr, n);
}

// Uses the address as it stands; -1 takes the place of the register number that this word doesn't
// carry.
static void op_data_to_c(sim_t* sim, woodstock_state_t* st, int) { woodstock_load_c(sim, st, st->ram_addr, -1); }

static void op_delayed_rom(sim_t*, woodstock_state_t* st, int opcode) {
  // Takes effect one word later: the loop picks up the flag before the next word and replaces the
  // page after that word has run. Delayed ROM 3 followed by a taken goto to 0x45 ends at 0x345. If
  // that goto is not taken, the page still changes.
  st->del_rom = (uint8_t)operand(opcode);
  st->del_rom_flag = 1;
}

static void op_set_p(sim_t*, woodstock_state_t* st, int opcode) {
  int n = operand(opcode);
  st->p = p_set_values[n];
  // Operands 0 and 15 give 14, one past the last digit. That is traced as invalid except on the
  // HP-10 variant, but p is set either way.
  if (st->p > 13 && !(st->variant & WS_VARIANT_HP10)) diag_trace("invalid set p, operand encoding is %02o\n", n);
}

// --- type 00, k = 2 ---

static void op_clear_regs(sim_t*, woodstock_state_t* st, int) {
  uint8_t* regs[] = {st->a, st->b, st->c, st->y, st->z, st->t};
  for (uint8_t* r : regs) reg_zero(r, 0, DIGIT_REG_DIGITS - 1);
}

static void op_clear_status(sim_t* sim, woodstock_state_t* st, int) {
  // s0 goes through the setter so that the peripherals hear of a change. s1, s2 and s15 keep their
  // values, as does s5 except on the HP-10 variant.
  woodstock_set_status(sim, st, 0, 0);
  st->s[3] = st->s[4] = 0;
  for (int i = 6; i <= 14; i++) st->s[i] = 0;
  if (st->variant & WS_VARIANT_HP10) st->s[5] = 0;
}

static void op_display_toggle(sim_t*, woodstock_state_t* st, int) { st->display_enable = !st->display_enable; }
static void op_display_off(sim_t*, woodstock_state_t* st, int) { st->display_enable = 0; }

static void whole_exchange(uint8_t* x, uint8_t* y) { reg_exchange(x, y, 0, DIGIT_REG_DIGITS - 1); }
static void whole_copy(uint8_t* dst, const uint8_t* src) { reg_copy(dst, src, 0, DIGIT_REG_DIGITS - 1); }

static void op_m1_exchange_c(sim_t*, woodstock_state_t* st, int) { whole_exchange(st->m1, st->c); }
static void op_m1_to_c(sim_t*, woodstock_state_t* st, int) { whole_copy(st->c, st->m1); }
static void op_m2_exchange_c(sim_t*, woodstock_state_t* st, int) { whole_exchange(st->m2, st->c); }
static void op_m2_to_c(sim_t*, woodstock_state_t* st, int) { whole_copy(st->c, st->m2); }

static void op_stack_to_a(sim_t*, woodstock_state_t* st, int) {
  // Each register is read before it is overwritten, so the order matters. T keeps its value and
  // ends up duplicated in Z.
  whole_copy(st->a, st->y);
  whole_copy(st->y, st->z);
  whole_copy(st->z, st->t);
}

static void op_down_rotate(sim_t*, woodstock_state_t* st, int) {
  digit_reg_t old_c;
  whole_copy(old_c, st->c);
  whole_copy(st->c, st->y);
  whole_copy(st->y, st->z);
  whole_copy(st->z, st->t);
  whole_copy(st->t, old_c);
}

static void op_y_to_a(sim_t*, woodstock_state_t* st, int) { whole_copy(st->a, st->y); }

static void op_c_to_stack(sim_t*, woodstock_state_t* st, int) {
  // Starts at the top so that nothing is overwritten before it is copied; the old T is lost and C
  // is unchanged.
  whole_copy(st->t, st->z);
  whole_copy(st->z, st->y);
  whole_copy(st->y, st->c);
}

static void op_decimal(sim_t*, woodstock_state_t* st, int) { st->decimal = 1; }
static void op_f_to_a(sim_t*, woodstock_state_t* st, int) { st->a[0] = st->f; }

static void op_f_exchange_a(sim_t*, woodstock_state_t* st, int) {
  uint8_t t = st->a[0];
  st->a[0] = st->f;
  st->f = t & 15;
}

// --- type 00, k = 4 ---

static void op_keys_to_rom_address(sim_t*, woodstock_state_t* st, int) {
  int key = st->key_buf;
  // A negative key_buf means no key. It is traced and treated as code 0, so the jump goes to the
  // start of the page.
  if (key < 0) {
    diag_trace("keys->rom address with no key pressed, pc = %05o\n", (unsigned)st->inst_address);
    key = 0;
  }
  st->pc = (uint16_t)(((st->pc & 0xF00) + key) & WOODSTOCK_PC_MASK);
}

static void op_keys_to_a(sim_t*, woodstock_state_t* st, int) {
  if (st->key_buf < 0) {
    diag_trace("keys->a with no key pressed, pc = %05o\n", (unsigned)st->inst_address);
    // Digits 2 and 1 take the high and low half of the key code, and the rest of A is untouched.
    // Key 0x3A gives a[2] = 3 and a[1] = 10, the form op_a_to_rom_address turns back into an
    // address.
    st->a[2] = st->a[1] = 0;
    return;
  }
  st->a[2] = (uint8_t)((st->key_buf >> 4) & 15);
  st->a[1] = (uint8_t)(st->key_buf & 15);
}

static void op_a_to_rom_address(sim_t*, woodstock_state_t* st, int) {
  st->pc = (uint16_t)(((st->pc & 0xF00) + 16 * st->a[2] + st->a[1]) & WOODSTOCK_PC_MASK);
}

static void op_reset_twf(sim_t* sim, woodstock_state_t* st, int) {
  // Must be set before the set-up call, which reads it to choose the last digit; the call also
  // restarts the scan.
  st->display_14_digit = 1;
  woodstock_display_setup(sim, st);
}

static void op_binary(sim_t*, woodstock_state_t* st, int) { st->decimal = 0; }

static void op_rotate_left_a(sim_t*, woodstock_state_t* st, int) {
  uint8_t top = st->a[DIGIT_REG_DIGITS - 1];
  // Runs from the top down so that each digit is read before it is replaced; the saved top digit
  // then wraps to digit 0.
  for (int i = DIGIT_REG_DIGITS - 1; i > 0; i--) st->a[i] = st->a[i - 1];
  st->a[0] = top;
}

static void op_p_minus_1(sim_t*, woodstock_state_t* st, int) {
  st->p_change[0] = -1;
  st->p = st->p == 0 ? 13 : (uint8_t)(st->p - 1);
}

static void op_p_plus_1(sim_t*, woodstock_state_t* st, int) {
  st->p_change[0] = 1;
  // 13 wraps to 0, but from beyond the register p goes 14, 15, 0.
  st->p = st->p == 13 ? 0 : (uint8_t)((st->p + 1) & 15);
}

static void op_return(sim_t* sim, woodstock_state_t* st, int) { woodstock_return(sim, st); }

// --- type 00, k = 12 ---

static void op_bank_toggle(sim_t*, woodstock_state_t* st, int) { st->bank ^= 1; }

static void op_c_to_data_address(sim_t* sim, woodstock_state_t* st, int) {
  st->ram_addr = (st->c[1] << 4) | st->c[0];
  if (sim->debug_flags & 2) diag_trace("RAM select 0x%02x\n", (unsigned)st->ram_addr);
}

static void op_clear_data_registers(sim_t* sim, woodstock_state_t* st, int) {
  int base = st->ram_addr & 0xF0;
  if (sim->debug_flags & 2) diag_trace("clear data regs, addr 0x%02x\n", (unsigned)base);
  // On this variant the registers keep their contents.
  if (st->variant & WS_VARIANT_CMOS) return;
  for (int i = base; i < base + 16; i++) reg_zero(st->ram[i], 0, DIGIT_REG_DIGITS - 1);
}

static void op_c_to_data(sim_t* sim, woodstock_state_t* st, int) { woodstock_store_c(sim, st, st->ram_addr, -1); }

static void op_rom_checksum(sim_t*, woodstock_state_t* st, int) {
  // Goes back to the start of the 1K block. State 2 makes the loop feed the following words to the
  // checksum instead of executing them, until the page ends and checksum_step returns through the
  // stack. Nothing is pushed here, so the return address must come from an earlier call.
  st->pc &= 0xC00;
  st->crc = 1023;
  st->inst_state = 2;
}

// --- four-bank variant ---

static void op_bank3_on(sim_t*, woodstock_state_t* st, int) {
  // Banks 2 and 3 exclude each other: switching one on switches the other off, while the off words
  // leave the other alone.
  st->bank3 = 1;
  st->bank2 = 0;
}
static void op_bank3_off(sim_t*, woodstock_state_t* st, int) { st->bank3 = 0; }
static void op_bank2_on(sim_t*, woodstock_state_t* st, int) {
  st->bank2 = 1;
  st->bank3 = 0;
}
static void op_bank2_off(sim_t*, woodstock_state_t* st, int) { st->bank2 = 0; }

// Handlers of the words nn00 with k = 2, 4 and 12, by n (none: illegal).
static const woodstock_op_fn k2_ops[16] = {
    op_clear_regs, op_clear_status, op_display_toggle, op_display_off, op_m1_exchange_c, op_m1_to_c,
    op_m2_exchange_c, op_m2_to_c, op_stack_to_a, op_down_rotate, op_y_to_a, op_c_to_stack,
    op_decimal, nullptr, op_f_to_a, op_f_exchange_a};
static const woodstock_op_fn k4_ops[16] = {
    op_keys_to_rom_address, op_keys_to_a, op_a_to_rom_address, op_reset_twf, op_binary, op_rotate_left_a,
    op_p_minus_1, op_p_plus_1, op_return, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// Entry 8 is word 01060, the same word that makes checksum_step flip the bank while it is summing.
static const woodstock_op_fn k12_ops[16] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    op_bank_toggle, op_c_to_data_address, op_clear_data_registers, op_c_to_data,
    op_rom_checksum, nullptr, nullptr, op_nop};

static woodstock_op_fn type0_handler(int opcode) {
  int n = opcode >> 6;
  // Word 01060 has n = 8 and k = 12, so it selects k12_ops[8].
  switch ((opcode >> 2) & 15) {
    case 0: return n == 0 ? op_nop : nullptr;
    case 1: return op_set_s;
    case 2: return k2_ops[n];
    case 3: return op_clear_s;
    case 4: return k4_ops[n];
    case 5: return op_if_s_set;
    case 6: return op_load_constant;
    case 7: return op_if_s_clear;
    case 8: return op_select_rom;
    case 9: return op_if_p_equal;
    case 10: return op_c_to_register;
    case 11: return op_if_p_not_equal;
    case 12: return k12_ops[n];
    case 13: return op_delayed_rom;
    // With n = 0 the word reads the address already selected, so register 0 of a block has no
    // direct load, though op_c_to_register can store to it.
    case 14: return n == 0 ? op_data_to_c : op_register_to_c;
    default: return op_set_p;
  }
}

void woodstock_build_op_table(woodstock_state_t* st) {
  for (int opcode = 0; opcode < WOODSTOCK_OPCODES; opcode++) {
    woodstock_op_fn fn = nullptr;
    switch (opcode & 3) {
      case 0: fn = type0_handler(opcode); break;
      case 1: fn = op_jsb; break;
      case 2: fn = arith_table[opcode >> 2]; break;
      case 3: fn = op_goto; break;
    }
    // Empty slots become op_illegal, so the loop can call through the table without a null test.
    st->op_table[opcode] = fn ? fn : op_illegal;
  }
  if (st->variant & WS_VARIANT_FOUR_BANKS) {
    // All four words are illegal in the basic set, so no ordinary instruction is lost.
    st->op_table[00200] = op_bank3_on;
    st->op_table[00600] = op_bank3_off;
    st->op_table[01510] = op_bank2_on;
    st->op_table[01560] = op_bank2_off;
  }
  // Has to follow the basic set, as it replaces some of its words: 00120 was op_keys_to_a, 01460
  // op_rom_checksum and 01770 the load of register 15.
  if (st->variant & WS_VARIANT_HP10) hp10_install(st);
  woodstock_fill_kinds(st);
}

// Derives op_kind from the handlers now in op_table, so it must run again whenever an entry is
// replaced, or the kinds would describe the old handlers.
void woodstock_fill_kinds(woodstock_state_t* st) {
  static const struct {
    woodstock_op_fn fn;
    woodstock_kind_t kind;
  } known[] = {
      {op_jsb, WS_KIND_JSB},
      {op_goto, WS_KIND_GOTO},
      {op_nop, WS_KIND_NOP},
      {op_set_s, WS_KIND_SET_S},
      {op_clear_s, WS_KIND_CLEAR_S},
      {op_if_s_set, WS_KIND_IF_S_SET},
      {op_if_s_clear, WS_KIND_IF_S_CLEAR},
      {op_load_constant, WS_KIND_LOAD_CONSTANT},
      {op_select_rom, WS_KIND_SELECT_ROM},
      {op_if_p_equal, WS_KIND_IF_P_EQUAL},
      {op_if_p_not_equal, WS_KIND_IF_P_NOT_EQUAL},
      {op_c_to_register, WS_KIND_C_TO_REGISTER},
      {op_register_to_c, WS_KIND_REGISTER_TO_C},
      {op_data_to_c, WS_KIND_DATA_TO_C},
      {op_delayed_rom, WS_KIND_DELAYED_ROM},
      {op_set_p, WS_KIND_SET_P},
      {op_clear_regs, WS_KIND_CLEAR_REGS},
      {op_clear_status, WS_KIND_CLEAR_STATUS},
      {op_display_toggle, WS_KIND_DISPLAY_TOGGLE},
      {op_display_off, WS_KIND_DISPLAY_OFF},
      {op_m1_exchange_c, WS_KIND_M1_EXCHANGE_C},
      {op_m1_to_c, WS_KIND_M1_TO_C},
      {op_m2_exchange_c, WS_KIND_M2_EXCHANGE_C},
      {op_m2_to_c, WS_KIND_M2_TO_C},
      {op_stack_to_a, WS_KIND_STACK_TO_A},
      {op_down_rotate, WS_KIND_DOWN_ROTATE},
      {op_y_to_a, WS_KIND_Y_TO_A},
      {op_c_to_stack, WS_KIND_C_TO_STACK},
      {op_decimal, WS_KIND_DECIMAL},
      {op_f_to_a, WS_KIND_F_TO_A},
      {op_f_exchange_a, WS_KIND_F_EXCHANGE_A},
      {op_keys_to_rom_address, WS_KIND_KEYS_TO_ROM},
      {op_keys_to_a, WS_KIND_KEYS_TO_A},
      {op_a_to_rom_address, WS_KIND_A_TO_ROM},
      {op_binary, WS_KIND_BINARY},
      {op_rotate_left_a, WS_KIND_ROTATE_LEFT_A},
      {op_p_minus_1, WS_KIND_P_MINUS_1},
      {op_p_plus_1, WS_KIND_P_PLUS_1},
      {op_return, WS_KIND_RETURN},
      {op_bank_toggle, WS_KIND_BANK_TOGGLE},
      {op_c_to_data_address, WS_KIND_C_TO_DATA_ADDRESS},
      {op_clear_data_registers, WS_KIND_CLEAR_DATA_REGS},
      {op_c_to_data, WS_KIND_C_TO_DATA},
      {pick_test_handlers[0], WS_KIND_PICK_HOME},
      {pick_test_handlers[1], WS_KIND_PICK_CR},
      {pick_test_handlers[2], WS_KIND_PICK_KEY},
      {crc_flag_handler, WS_KIND_CRC_FLAG},
  };
  for (int i = 0; i < WOODSTOCK_OPCODES; i++) {
    woodstock_op_fn fn = st->op_table[i];
    // Stays for handlers not listed above, such as op_illegal, op_reset_twf, op_rom_checksum and
    // the HP-10 words.
    uint8_t kind = WS_KIND_EXACT;
    // An arithmetic word's kind is its operation number, 0 to 31, without the field: opcode 42
    // gives 1. The comparison keeps a replaced entry from passing as arithmetic.
    if ((i & 3) == 2 && fn == arith_table[i >> 2]) kind = (uint8_t)(i >> 5);
    for (const auto& k : known)
      if (fn == k.fn) kind = k.kind;
    st->op_kind[i] = kind;
  }
  woodstock_decode_all(st);
}
