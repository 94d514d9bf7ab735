// The Nut opcode table: classes 0 (special instructions), 1 (long jump and
// call) and 3 (short jump), and the table builder.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/nut_ops.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

// Holds the handlers for the opcodes whose low two bits are 0, 1 or 3 and builds the table that
// maps each opcode to its handler, taking those with low bits 2 from nut_arith_ops. Handlers work
// on the shared processor state; those that begin a longer instruction only set inst_state and
// leave the next word to the stepping code. The builder fills in class defaults, overlays the
// specific opcodes, and finally derives each opcode's reach and kind from the handler it ended up
// with.
const int8_t nut_row_field[16] = {3, 4, 5, 10, 8, 6, 11, -1, 2, 9, 7, 13, 1, 12, 0, -1};

// Opcode 0x044 has row 1, which gives field 4, so it clears s[4]. Rows 7 and 15 give -1, so
// handlers that use the field must not be installed there.
static inline int nut_field_of(int opcode) { return nut_row_field[(opcode >> 6) & 15]; }
static inline int nut_row_of(int opcode) { return (opcode >> 6) & 15; }

// Only traces: the processor state is untouched and execution goes on with the following word.
void nut_illegal_op(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  diag_trace("illegal opcode %03x at %04x\n", opcode, cpu->inst_addr);
}

// The generations of op_kind tables, counted over all processors (0: none).
static std::atomic<uint32_t> nut_op_kind_generations{0};

// One counter serves all processors, so two tables don't share a number until the 32 bits wrap.
// Call this after every change to op_kind.
static void nut_op_kinds_changed(nut_cpu_t* cpu) { cpu->op_kind_generation = ++nut_op_kind_generations; }

// Replaces one handler and returns the old one, so the caller can chain to it or put it back; null
// also means the opcode was out of range.
nut_op_fn nut_install_op(nut_cpu_t* cpu, int opcode, nut_op_fn op) {
  if (opcode < 0 || opcode >= NUT_OPCODES) return nullptr;
  nut_op_fn old = cpu->op_table[opcode];
  cpu->op_table[opcode] = op;
  // Nothing is known about the new handler, so it gets the bus reach and the handler kind,
  // whatever the replaced operation had.
  cpu->op_reach[opcode] = NUT_REACH_BUS;
  cpu->op_kind[opcode] = NUT_KIND_HANDLER;
  nut_op_kinds_changed(cpu);
  return old;
}

void nut_return(sim_t* sim, nut_cpu_t* cpu) {
  cpu->pc = nut_stack_pop(cpu);
  sim_mark_instruction(sim, INSTR_KIND_RETURN);
}

// --- classes 1 and 3 ---

static void op_long_first(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  cpu->first_word = (uint16_t)opcode;
  cpu->inst_state = NUT_INST_LONG_SECOND;
  // Passes the previous instruction's carry on, so that the first word doesn't use it up before
  // the second word.
  cpu->carry = cpu->prev_carry;
}

static void op_short_jump(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  cpu->pc = nut_short_jump(cpu->pc, opcode, cpu->prev_carry);
}

// --- column 0 ---

static void op_nop(sim_t* sim, nut_cpu_t* cpu, int opcode) {}

static void op_write_rom(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  uint16_t address = nut_c_address(cpu);
  nut_page_t* record = nut_visible_page(cpu, address >> 12);
  // The write is dropped silently unless the page is RAM with writing enabled. The mask picks the
  // word within the page, and only ten bits are stored.
  if (record && record->ram && record->write_enable)
    record->words[address & (NUT_PAGE_SIZE - 1)] = (rom_word_t)(nut_c_low(cpu) & 0x3ff);
}

// Bank index k = 2 x (opcode bit 6) + (opcode bit 7).
static void op_enbank(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  // Opcodes 0x100, 0x140, 0x180 and 0x1C0 give index 0, 2, 1 and 3, so ascending opcodes don't
  // give ascending banks.
  nut_enbank(cpu, 2 * ((opcode >> 6) & 1) + ((opcode >> 7) & 1));
}

// --- columns with a field number ---

static void op_clear_status(sim_t* sim, nut_cpu_t* cpu, int opcode) { cpu->s[nut_field_of(opcode)] = 0; }
static void op_set_status(sim_t* sim, nut_cpu_t* cpu, int opcode) { cpu->s[nut_field_of(opcode)] = 1; }
static void op_test_status(sim_t* sim, nut_cpu_t* cpu, int opcode) { cpu->carry = cpu->s[nut_field_of(opcode)]; }
// Clears flags 0 to 7 only; the higher ones keep their values.
static void op_clear_status_byte(sim_t* sim, nut_cpu_t* cpu, int opcode) { memset(cpu->s, 0, 8); }

// Steps down through the digits and wraps from 0 to 13.
static inline void nut_pointer_dec(uint8_t* pt) { *pt = (uint8_t)(*pt == 0 ? NUT_WSIZE - 1 : *pt - 1); }

// The row is the digit itself. Because the pointer moves down after each load, a run of these
// writes a number from its high digit: with the pointer at 2, 0x050 then 0x090 put 1 in digit 2
// and 2 in digit 1.
static void op_load_constant(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  uint8_t* pt = nut_pointer(cpu);
  cpu->c[*pt] = (uint8_t)nut_row_of(opcode);
  nut_pointer_dec(pt);
}

static void op_test_pointer(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  cpu->carry = *nut_pointer(cpu) == nut_field_of(opcode);
}

static void op_dec_pointer(sim_t* sim, nut_cpu_t* cpu, int opcode) { nut_pointer_dec(nut_pointer(cpu)); }

static void op_set_pointer(sim_t* sim, nut_cpu_t* cpu, int opcode) { *nut_pointer(cpu) = (uint8_t)nut_field_of(opcode); }

static void op_inc_pointer(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  uint8_t* pt = nut_pointer(cpu);
  *pt = (uint8_t)(*pt == NUT_WSIZE - 1 ? 0 : *pt + 1);
}

static void op_test_ext_flag(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  cpu->carry = cpu->ext_flag[nut_field_of(opcode)] != 0;
}

// Rotates right by the field's number of digits: with field 3, digit 3 moves to digit 0 and digit
// 0 to digit 11. Field 13 amounts to one digit left.
static void op_rotate_c(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  int f = nut_field_of(opcode);
  if (!f) return;
  uint8_t old[NUT_WSIZE];
  // The copy is needed because digits overwritten early in the loop are read again when the index
  // wraps.
  memcpy(old, cpu->c, NUT_WSIZE);
  for (int i = 0; i < NUT_WSIZE; i++) cpu->c[i] = old[(i + f) % NUT_WSIZE];
}

// --- column 6 ---

// The C digit pair that G pairs with: the pointer and the digit above it, or
// digits 0 and 13 at pointer 13.
static inline void nut_g_pair(nut_cpu_t* cpu, int* lo, int* hi) {
  // At pointer 13 the low half of the pair is digit 0, so g[0] goes with digit 0 and g[1] with
  // digit 13.
  int pt = *nut_pointer(cpu);
  if (pt == NUT_WSIZE - 1) {
    *lo = 0;
    *hi = NUT_WSIZE - 1;
  } else {
    *lo = pt;
    *hi = pt + 1;
  }
}

static void op_g_eq_c(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  int lo, hi;
  nut_g_pair(cpu, &lo, &hi);
  cpu->g[0] = cpu->c[lo];
  cpu->g[1] = cpu->c[hi];
}

static void op_c_eq_g(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  int lo, hi;
  nut_g_pair(cpu, &lo, &hi);
  cpu->c[lo] = cpu->g[0];
  cpu->c[hi] = cpu->g[1];
}

static void op_c_ex_g(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  int lo, hi;
  nut_g_pair(cpu, &lo, &hi);
  // G is saved first, since the copies from C overwrite it.
  uint8_t g0 = cpu->g[0], g1 = cpu->g[1];
  cpu->g[0] = cpu->c[lo];
  cpu->g[1] = cpu->c[hi];
  cpu->c[lo] = g0;
  cpu->c[hi] = g1;
}

// One second, or C digits 2..0 units of 0.75 ms, of pause (CE variant).
static double nut_clock_frequency(sim_t* sim) {
  if (sim->calcdef) return calcdef_get_clock_frequency(sim->calcdef);
  // Instructions per microsecond times 1e6 gives instructions per second, and 56 clock cycles per
  // instruction turn that into hertz. The pause handlers divide by 56 again to count in
  // instruction times.
  return sim->instruction_rate_us * 1e6 * 56.0;
}

static void op_pause_second(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  cpu->ce_pause_cycles = (uint32_t)(nut_clock_frequency(sim) / 56.0);
  cpu->c[0] = cpu->c[1] = cpu->c[2] = 0;
}

static void op_pause_count(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  // Must be computed before the digits are cleared below. Digits 100 hex are 256 units, or 0.192
  // seconds.
  cpu->ce_pause_cycles = (uint32_t)(nut_c_low(cpu) * 0.00075 * nut_clock_frequency(sim) / 56.0);
  cpu->c[0] = cpu->c[1] = cpu->c[2] = 0;
}

static void op_m_eq_c(sim_t* sim, nut_cpu_t* cpu, int opcode) { memcpy(cpu->m, cpu->c, NUT_WSIZE); }
static void op_c_eq_m(sim_t* sim, nut_cpu_t* cpu, int opcode) { memcpy(cpu->c, cpu->m, NUT_WSIZE); }

static void nut_exchange_c(nut_cpu_t* cpu, uint8_t* other) {
  uint8_t t[NUT_WSIZE];
  memcpy(t, cpu->c, NUT_WSIZE);
  memcpy(cpu->c, other, NUT_WSIZE);
  memcpy(other, t, NUT_WSIZE);
}

static void op_c_ex_m(sim_t* sim, nut_cpu_t* cpu, int opcode) { nut_exchange_c(cpu, cpu->m); }

static void op_f_eq_sb(sim_t* sim, nut_cpu_t* cpu, int opcode) { nut_flag_out(sim, cpu, (uint8_t)nut_status_get(cpu, 0, 8)); }
static void op_sb_eq_f(sim_t* sim, nut_cpu_t* cpu, int opcode) { nut_status_set(cpu, 0, 8, cpu->fo); }

static void op_f_ex_sb(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  uint8_t old = (uint8_t)nut_status_get(cpu, 0, 8);
  nut_status_set(cpu, 0, 8, cpu->fo);
  // The old status byte is sent out last, after fo has been copied; sending it first would risk
  // losing the value to be read.
  nut_flag_out(sim, cpu, old);
}

// Digit 1 supplies the upper four bits and digit 0 the lower four: digits 3 and 5 make the status
// byte 35 hex.
static void op_st_eq_c(sim_t* sim, nut_cpu_t* cpu, int opcode) { nut_status_set(cpu, 0, 8, (uint32_t)(cpu->c[1] << 4 | cpu->c[0])); }

static void op_c_eq_st(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  cpu->c[0] = (uint8_t)nut_status_get(cpu, 0, 4);
  cpu->c[1] = (uint8_t)nut_status_get(cpu, 4, 4);
}

static void op_c_ex_st(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  // Read before the status is overwritten, then split back into two digits.
  uint32_t old = nut_status_get(cpu, 0, 8);
  nut_status_set(cpu, 0, 8, (uint32_t)(cpu->c[1] << 4 | cpu->c[0]));
  cpu->c[0] = (uint8_t)(old & 15);
  cpu->c[1] = (uint8_t)(old >> 4);
}

// --- column 8 ---

static void op_pop_discard(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  nut_stack_pop(cpu);
  sim_mark_instruction(sim, INSTR_KIND_STACK_EDIT);
}

// Takes two words: the second is always stepped over, and only if it is zero does the processor go
// to sleep. Otherwise execution continues after it.
static void op_power_off(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  rom_word_t next = nut_fetch(cpu, cpu->pc);
  cpu->pc++;
  if (next) return;
  nut_banks_power_off(cpu);
  cpu->awake = 0;
  // Execution resumes from address 0 after the next wake.
  cpu->pc = 0;
  chip_event(sim, nullptr, EVENT_SLEEP, 0, 0, nullptr);
}

static void op_select_p(sim_t* sim, nut_cpu_t* cpu, int opcode) { cpu->q_sel = 0; }
static void op_select_q(sim_t* sim, nut_cpu_t* cpu, int opcode) { cpu->q_sel = 1; }
// Compares the two pointers directly, whichever one is selected.
static void op_p_eq_q(sim_t* sim, nut_cpu_t* cpu, int opcode) { cpu->carry = cpu->p == cpu->q; }
static void op_low_battery(sim_t* sim, nut_cpu_t* cpu, int opcode) {}
static void op_clear_abc(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  memset(cpu->a, 0, NUT_WSIZE);
  memset(cpu->b, 0, NUT_WSIZE);
  memset(cpu->c, 0, NUT_WSIZE);
}
static void op_goto_c(sim_t* sim, nut_cpu_t* cpu, int opcode) { cpu->pc = nut_c_address(cpu); }
static void op_c_eq_keys(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  // The key code goes in as two digits, low digit first: key 0x87 puts 7 in digit 3 and 8 in digit
  // 4. The other digits stay.
  cpu->c[3] = cpu->key_buf & 15;
  cpu->c[4] = cpu->key_buf >> 4;
}
static void op_set_hex(sim_t* sim, nut_cpu_t* cpu, int opcode) { cpu->decimal = 0; }
static void op_set_dec(sim_t* sim, nut_cpu_t* cpu, int opcode) { cpu->decimal = 1; }
static void op_return_carry(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  // The test uses the carry left by the preceding instruction, not the one this step produces.
  if (cpu->prev_carry) nut_return(sim, cpu);
}
static void op_return_no_carry(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  if (!cpu->prev_carry) nut_return(sim, cpu);
}
static void op_return(sim_t* sim, nut_cpu_t* cpu, int opcode) { nut_return(sim, cpu); }

// --- columns 9, 10 and 14 ---

// The events that follow a select go to every chip but the processor and its
// display chip, which do nothing with them; nothing is sent while the chips
// gathered for the current chip list hold no other chip. A handler may
// remove its own chip, so the successor is taken first.
[[gnu::noinline]] static void nut_send_select_event(sim_t* sim, nut_cpu_t* cpu, int event, int arg) {
  cpu->bus_touched = true;
  for (chip_t* chip = sim->first_chip; chip;) {
    chip_t* next = chip->next;
    if (chip != cpu->chip && chip != cpu->lcd_chip && chip->descriptor && chip->descriptor->event)
      chip->descriptor->event(sim, chip, event, arg, 0, nullptr);
    chip = next;
  }
}

static inline void nut_select_event(sim_t* sim, nut_cpu_t* cpu, int event, int arg) {
  // The shortcut holds only while the gathered list matches the current chip list. After a chip is
  // added or removed the listener flag may be stale, so the full walk is taken.
  if (cpu->step_list_changes == sim->chip_list_changes && cpu->step_list_valid && !cpu->select_listeners) return;
  nut_send_select_event(sim, cpu, event, arg);
}

static void op_select_peripheral(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  int n = nut_row_of(opcode);
  // The number and the new state are stored before the event goes out, so a chip's handler already
  // sees the selection.
  cpu->selpf = (uint8_t)n;
  cpu->inst_state = NUT_INST_PERIPHERAL;
  nut_select_event(sim, cpu, EVENT_SELECT_PERIPHERAL, n);
}

static void op_reg_eq_c(sim_t* sim, nut_cpu_t* cpu, int opcode) { nut_reg_write(sim, cpu, nut_row_of(opcode)); }
static void op_c_eq_reg(sim_t* sim, nut_cpu_t* cpu, int opcode) { nut_reg_read(sim, cpu, nut_row_of(opcode)); }

// --- column 12 ---

static void op_n_eq_c(sim_t* sim, nut_cpu_t* cpu, int opcode) { memcpy(cpu->n, cpu->c, NUT_WSIZE); }
static void op_c_eq_n(sim_t* sim, nut_cpu_t* cpu, int opcode) { memcpy(cpu->c, cpu->n, NUT_WSIZE); }
static void op_c_ex_n(sim_t* sim, nut_cpu_t* cpu, int opcode) { nut_exchange_c(cpu, cpu->n); }
static void op_load_immediate(sim_t* sim, nut_cpu_t* cpu, int opcode) { cpu->inst_state = NUT_INST_LDI; }
// Puts an address from C on the return stack, so that a later return jumps there; pc itself
// doesn't change.
static void op_push_c(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  nut_stack_push(cpu, nut_c_address(cpu));
  sim_mark_instruction(sim, INSTR_KIND_STACK_EDIT);
}
static void op_pop_c(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  uint16_t v = nut_stack_pop(cpu);
  sim_mark_instruction(sim, INSTR_KIND_STACK_EDIT);
  // Spreads the address over digits 6 to 3: 0x1234 gives 1, 2, 3 and 4 from digit 6 down. The
  // other digits keep their values.
  cpu->c[6] = (uint8_t)(v >> 12);
  cpu->c[5] = (uint8_t)((v >> 8) & 15);
  cpu->c[4] = (uint8_t)((v >> 4) & 15);
  cpu->c[3] = (uint8_t)(v & 15);
}
// Only the low byte of pc is replaced: with pc at 0x1234 and key 0x87, execution goes on at
// 0x1287. As pc already points past this opcode, the 256-word block is that of the following word.
static void op_goto_keys(sim_t* sim, nut_cpu_t* cpu, int opcode) { cpu->pc = (uint16_t)((cpu->pc & 0xff00) | cpu->key_buf); }
static void op_select_ram(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  // Ten bits of address are kept, and they are set before the chips hear of the select.
  cpu->ram_addr = nut_c_low(cpu) & 0x3ff;
  nut_select_event(sim, cpu, EVENT_RAM_SELECT, 0);
}
static void op_data_eq_c(sim_t* sim, nut_cpu_t* cpu, int opcode) { nut_data_write(sim, cpu); }
static void op_rom_fetch(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  // The address is taken now; the ROM word itself is read in the next step, which inst_state
  // announces.
  cpu->cxisa_addr = nut_c_address(cpu);
  cpu->inst_state = NUT_INST_CXISA;
}
static void op_c_or_a(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  for (int i = 0; i < NUT_WSIZE; i++) cpu->c[i] |= cpu->a[i];
}
static void op_c_and_a(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  for (int i = 0; i < NUT_WSIZE; i++) cpu->c[i] &= cpu->a[i];
}
static void op_select_pf_address(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  cpu->pf_addr = (uint8_t)(cpu->c[1] << 4 | cpu->c[0]);
  nut_select_event(sim, cpu, EVENT_PERIPH_SELECT, 0);
}

// --- the table ---

enum { NUT_ARCH_VARIANT_CE = 0x100 };

// Leaves the low two bits at 0, the class of the special instructions: row 15, column 2 is 0x3C8.
static inline int nut_opcode(int row, int column) { return row << 6 | column << 2; }

// What each operation of the table reaches: the bank selects, power-off,
// keyboard and peripheral instructions reach the bus; the data-register
// instructions and the register and peripheral-address selects reach it
// only when a chip's handler, hook or event runs; the operations that start a
// two-word instruction only say what the next word is; a pause or a
// flag-out change reaches the sequence.
static nut_op_reach_t nut_op_reach(nut_op_fn op) {
  static const nut_op_fn bus[] = {op_enbank, op_power_off, nut_op_clear_key, nut_op_check_key, op_select_peripheral};
  static const nut_op_fn ram[] = {op_reg_eq_c, op_c_eq_reg, op_select_ram, op_data_eq_c, op_select_pf_address};
  static const nut_op_fn next_word[] = {op_long_first, op_load_immediate, op_rom_fetch};
  static const nut_op_fn sequence[] = {op_pause_second, op_pause_count, op_f_eq_sb, op_f_ex_sb};
  for (nut_op_fn f : bus)
    if (op == f) return NUT_REACH_BUS;
  for (nut_op_fn f : ram)
    if (op == f) return NUT_REACH_RAM;
  for (nut_op_fn f : next_word)
    if (op == f) return NUT_REACH_NEXT_WORD;
  for (nut_op_fn f : sequence)
    if (op == f) return NUT_REACH_SEQUENCE;
  if (op == op_short_jump) return NUT_REACH_SHORT_JUMP;
  // Whatever is in no list counts as touching registers only. A new handler that reaches the bus,
  // memory or the sequence must therefore be added to a list above.
  return NUT_REACH_REGISTERS;
}

// The kind of an opcode for the fast burst: by the operation the table
// holds, so that a replaced or missing operation goes to its handler.
static uint8_t nut_op_kind(const nut_cpu_t* cpu, int opcode) {
  struct kind_of_t {
    nut_op_fn op;
    nut_op_kind_t kind;
  };
  static const kind_of_t kinds[] = {
      {op_short_jump, NUT_KIND_SHORT_JUMP},     {op_long_first, NUT_KIND_LONG_FIRST},
      {op_nop, NUT_KIND_NOP},                   {op_clear_status, NUT_KIND_CLEAR_S},
      {op_set_status, NUT_KIND_SET_S},          {op_test_status, NUT_KIND_TEST_S},
      {op_load_constant, NUT_KIND_LOAD_CONSTANT}, {op_test_pointer, NUT_KIND_TEST_POINTER},
      {op_set_pointer, NUT_KIND_SET_POINTER},   {op_dec_pointer, NUT_KIND_DEC_POINTER},
      {op_inc_pointer, NUT_KIND_INC_POINTER},   {op_select_p, NUT_KIND_SELECT_P},
      {op_select_q, NUT_KIND_SELECT_Q},         {op_p_eq_q, NUT_KIND_P_EQ_Q},
      {op_m_eq_c, NUT_KIND_M_EQ_C},             {op_c_eq_m, NUT_KIND_C_EQ_M},
      {op_c_ex_m, NUT_KIND_C_EX_M},             {op_n_eq_c, NUT_KIND_N_EQ_C},
      {op_c_eq_n, NUT_KIND_C_EQ_N},             {op_c_ex_n, NUT_KIND_C_EX_N},
      {op_clear_abc, NUT_KIND_CLEAR_ABC},       {op_c_or_a, NUT_KIND_C_OR_A},
      {op_c_and_a, NUT_KIND_C_AND_A},           {op_set_hex, NUT_KIND_SET_HEX},
      {op_set_dec, NUT_KIND_SET_DEC},           {op_return, NUT_KIND_RETURN},
      {op_return_carry, NUT_KIND_RETURN_CARRY}, {op_return_no_carry, NUT_KIND_RETURN_NO_CARRY},
      {op_load_immediate, NUT_KIND_LOAD_IMMEDIATE}, {op_select_ram, NUT_KIND_SELECT_RAM},
      {op_reg_eq_c, NUT_KIND_REG_WRITE},        {op_c_eq_reg, NUT_KIND_REG_READ},
  };
  const nut_op_fn op = cpu->op_table[opcode];
  // For an arithmetic opcode the kind is its top five bits, 0 to 31, with the three field bits
  // dropped: 0x146 gives 10. The comparison with nut_arith_ops sends a replaced one on to the
  // checks below.
  if ((opcode & 3) == 2 && op == nut_arith_ops[opcode >> 2]) return (uint8_t)(opcode >> 5);
  for (const kind_of_t& k : kinds)
    if (op == k.op) return k.kind;
  // Reads op_reach, so an opcode's reach must be set before its kind is worked out.
  return cpu->op_reach[opcode] == NUT_REACH_REGISTERS ? NUT_KIND_REGISTERS : NUT_KIND_HANDLER;
}

static void nut_mark_op_reach(nut_cpu_t* cpu) {
  for (int op = 0; op < NUT_OPCODES; op++) cpu->op_reach[op] = nut_op_reach(cpu->op_table[op]);
  for (int op = 0; op < NUT_OPCODES; op++) cpu->op_kind[op] = nut_op_kind(cpu, op);
  nut_op_kinds_changed(cpu);
}

// Later assignments override earlier ones, so the order is class defaults, then the row loop, then
// single opcodes. Handlers put in by nut_install_op are lost when this runs again.
void nut_build_op_table(sim_t* sim, nut_cpu_t* cpu) {
  nut_op_fn* t = cpu->op_table;
  for (int op = 0; op < NUT_OPCODES; op++) {
    switch (op & 3) {
      case 0: t[op] = nut_illegal_op; break;
      case 1: t[op] = op_long_first; break;
      case 2: t[op] = nut_arith_ops[op >> 2]; break;
      default: t[op] = op_short_jump; break;
    }
  }

  t[0x000] = op_nop;
  t[0x040] = op_write_rom;
  t[0x100] = t[0x140] = t[0x180] = t[0x1C0] = op_enbank;

  // Rows 7 and 15 have no field, so the field columns stay illegal there; row 15 gets its own
  // operations after the loop, while row 7 keeps the illegal entries.
  for (int row = 0; row < 16; row++) {
    bool has_field = nut_row_field[row] >= 0;
    if (has_field) {
      t[nut_opcode(row, 1)] = op_clear_status;
      t[nut_opcode(row, 2)] = op_set_status;
      t[nut_opcode(row, 3)] = op_test_status;
      t[nut_opcode(row, 5)] = op_test_pointer;
      t[nut_opcode(row, 7)] = op_set_pointer;
      t[nut_opcode(row, 11)] = op_test_ext_flag;
      t[nut_opcode(row, 15)] = op_rotate_c;
    }
    // These four columns use the row number itself, so all 16 rows are valid.
    t[nut_opcode(row, 4)] = op_load_constant;
    t[nut_opcode(row, 9)] = op_select_peripheral;
    t[nut_opcode(row, 10)] = op_reg_eq_c;
    t[nut_opcode(row, 14)] = op_c_eq_reg;
  }
  // These opcodes lie in row 15 of the field columns. They clear the whole low status byte, handle
  // the keyboard, or step the pointer where other rows name a single flag or position.
  t[0x3C4] = op_clear_status_byte;
  t[0x3C8] = nut_op_clear_key;
  t[0x3CC] = nut_op_check_key;
  t[0x3D4] = op_dec_pointer;
  t[0x3DC] = op_inc_pointer;

  t[0x058] = op_g_eq_c;
  t[0x098] = op_c_eq_g;
  t[0x0D8] = op_c_ex_g;
  t[0x158] = op_m_eq_c;
  t[0x198] = op_c_eq_m;
  t[0x1D8] = op_c_ex_m;
  t[0x258] = op_f_eq_sb;
  t[0x298] = op_sb_eq_f;
  t[0x2D8] = op_f_ex_sb;
  t[0x358] = op_st_eq_c;
  t[0x398] = op_c_eq_st;
  t[0x3D8] = op_c_ex_st;
  // Without this variant bit, 0x018 and 0x118 remain illegal.
  if (sim->arch_variant & NUT_ARCH_VARIANT_CE) {
    t[0x018] = op_pause_second;
    t[0x118] = op_pause_count;
  }

  // Column 8 has gaps: 0x2E0 and 0x320 get no entry and remain illegal, as do 0x030, 0x1F0 and
  // 0x2B0 in column 12.
  t[0x020] = op_pop_discard;
  t[0x060] = op_power_off;
  t[0x0A0] = op_select_p;
  t[0x0E0] = op_select_q;
  t[0x120] = op_p_eq_q;
  t[0x160] = op_low_battery;
  t[0x1A0] = op_clear_abc;
  t[0x1E0] = op_goto_c;
  t[0x220] = op_c_eq_keys;
  t[0x260] = op_set_hex;
  t[0x2A0] = op_set_dec;
  t[0x360] = op_return_carry;
  t[0x3A0] = op_return_no_carry;
  t[0x3E0] = op_return;

  t[0x070] = op_n_eq_c;
  t[0x0B0] = op_c_eq_n;
  t[0x0F0] = op_c_ex_n;
  t[0x130] = op_load_immediate;
  t[0x170] = op_push_c;
  t[0x1B0] = op_pop_c;
  t[0x230] = op_goto_keys;
  t[0x270] = op_select_ram;
  t[0x2F0] = op_data_eq_c;
  t[0x330] = op_rom_fetch;
  t[0x370] = op_c_or_a;
  t[0x3B0] = op_c_and_a;
  t[0x3F0] = op_select_pf_address;
  // Must come last, because reach and kind are derived from the handlers in the table; an entry
  // changed after this would keep the old ones.
  nut_mark_op_reach(cpu);
}
