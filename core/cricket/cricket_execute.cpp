// The Cricket instruction set and its execution step: one ROM word per step,
// dispatched through a table of 1024 handlers built at compile time.
#include <array>
#include <cstring>
#include <utility>

#include "core/cricket/cricket_state.h"

namespace {

// Runs the chip one step at a time. cricket_execute brings host time, clock and stopwatch up to
// date, deals with sleep, then fetches a word, advances pc and calls the handler that the word
// selects in op_table. Handlers share the state structure and report conditions through carry,
// which the step saves in prev_carry and clears beforehand, so a branch sees the result of the
// instruction just before it. cricket_run_word enters the same table without that preparation,
// which its caller must already have done.
typedef void (*cricket_op_fn)(sim_t* sim, cricket_state_t* st, int word);

inline void mark_kind(sim_t* sim, int32_t kind) { sim_mark_instruction(sim, kind); }

// The page comes from rom_page and not from pc, which is how "delayed rom" takes effect at the
// next jump: with rom_page 5 and offset 0x20, pc becomes 0x520.
inline void jump_in_page(cricket_state_t* st, int word) {
  st->pc = (uint16_t)((st->rom_page * CRICKET_PAGE_WORDS + (word >> 2)) & CRICKET_PC_MASK);
}

// --- decimal digit arithmetic: digits stay four bits ---

inline uint8_t cricket_add(uint8_t x, uint8_t y, uint8_t* carry) {
  // 7 + 5 with a carry of 1 is 13, which gives digit 3 and carry 1. The mask matters for digits
  // above 9: 15 + 15 + 1 gives 21 after the correction, stored as 5.
  unsigned s = (unsigned)x + y + *carry;
  *carry = s > 9;
  return (uint8_t)((s > 9 ? s - 10 : s) & 15);
}

inline uint8_t cricket_sub(uint8_t x, uint8_t y, uint8_t* borrow) {
  // 3 - 5 is -2, which gives digit 8 and borrow 1 for the next higher digit.
  int d = (int)x - y - *borrow;
  *borrow = d < 0;
  return (uint8_t)((d < 0 ? d + 10 : d) & 15);
}

// dst = x + y (y none: 0) over first..last, with the carry in st->carry
// (held in a local while the digits are written).
inline void add_field(cricket_state_t* st, uint8_t* dst, const uint8_t* x, const uint8_t* y, int first, int last) {
  uint8_t carry = st->carry;
  for (int i = first; i <= last; i++) dst[i] = cricket_add(x[i], y ? y[i] : 0, &carry);
  st->carry = carry;
}

// dst = x - y (x or y none: 0; dst none: only the borrow) over first..last.
inline void sub_field(cricket_state_t* st, uint8_t* dst, const uint8_t* x, const uint8_t* y, int first, int last) {
  // The caller presets the carry: 0 for a plain difference, 1 to take one more away. That preset
  // is what makes "c - 1" with no second operand.
  uint8_t borrow = st->carry;
  for (int i = first; i <= last; i++) {
    uint8_t d = cricket_sub(x ? x[i] : 0, y ? y[i] : 0, &borrow);
    if (dst) dst[i] = d;
  }
  st->carry = borrow;
}

inline bool field_zero(const uint8_t* r, int first, int last) {
  for (int i = first; i <= last; i++)
    if (r[i]) return false;
  return true;
}

inline void copy_field(uint8_t* dst, const uint8_t* src, int first, int last) {
  for (int i = first; i <= last; i++) dst[i] = src[i];
}

inline void exchange_field(uint8_t* x, uint8_t* y, int first, int last) {
  for (int i = first; i <= last; i++) std::swap(x[i], y[i]);
}

inline void zero_field(uint8_t* r, int first, int last) {
  for (int i = first; i <= last; i++) r[i] = 0;
}

inline void shift_right(uint8_t* r, int first, int last) {
  // Digit 0 is the lowest, so a right shift moves digits to lower indexes. Going upward reads each
  // digit before it is overwritten.
  for (int i = first; i < last; i++) r[i] = r[i + 1];
  if (first <= last) r[last] = 0;
}

inline void shift_left(uint8_t* r, int first, int last) {
  // Goes downward for the same reason; upward, the first digit would be copied through the whole
  // field.
  for (int i = last; i > first; i--) r[i] = r[i - 1];
  if (first <= last) r[first] = 0;
}

// --- type 10: arithmetic on a field ---

// Digit range of a field: p, m, x, w, wp, ms, xs, s.
inline void field_range(const cricket_state_t* st, int field, int* first, int* last) {
  // For field p both ends, and for wp the last one, come from the pointer, so their table entries
  // are not used.
  static constexpr int8_t fixed_first[8] = {0, 3, 0, 0, 0, 3, 2, 11};
  static constexpr int8_t fixed_last[8] = {0, 10, 2, 11, 0, 11, 2, 11};
  // The mask keeps the index inside the 16 stored digits of a register.
  int p = st->p & 15;
  *first = field == 0 ? p : fixed_first[field];
  *last = field == 0 || field == 4 ? p : fixed_last[field];
}

// Operation and field are template constants, but the digit range is found at run time because p
// can move between steps.
template <int OP, int FIELD>
void op_arith(sim_t*, cricket_state_t* st, int) {
  int first, last;
  field_range(st, FIELD, &first, &last);
  uint8_t *a = st->a, *b = st->b, *c = st->c;
  st->carry = 0;
  switch (OP) {
    // Tests set the carry when their condition is false, since op_branch jumps on a clear carry.
    // With c zero in the field the carry stays 0 and the following "go to" is taken.
    case 0: st->carry = !field_zero(c, first, last); break;
    case 1: zero_field(c, first, last); break;
    // The preset carry is the 1 being added; it ripples upward, so digits 9, 9, 0 from the lowest
    // become 0, 0, 1.
    case 2: st->carry = 1; add_field(st, c, c, nullptr, first, last); break;
    case 3: st->carry = 1; sub_field(st, c, c, nullptr, first, last); break;
    case 4: st->carry = field_zero(c, first, last); break;
    case 5: add_field(st, c, c, c, first, last); break;
    case 6: sub_field(st, c, nullptr, c, first, last); break;
    // The preset borrow is renewed by each digit, so each becomes 9 minus itself (3 becomes 6) and
    // the carry ends as 1.
    case 7: st->carry = 1; sub_field(st, c, nullptr, c, first, last); break;
    case 8: exchange_field(a, c, first, last); break;
    case 9: copy_field(a, c, first, last); break;
    case 10: add_field(st, a, a, c, first, last); break;
    case 11: sub_field(st, a, a, c, first, last); break;
    // Only the borrow is kept: it is 0 when a >= c, so the branch after the test is taken.
    case 12: sub_field(st, nullptr, a, c, first, last); break;
    case 13: st->carry = field_zero(a, first, last); break;
    case 14: add_field(st, c, a, c, first, last); break;
    case 15: sub_field(st, c, a, c, first, last); break;
    case 16: sub_field(st, nullptr, a, b, first, last); break;
    case 17: zero_field(a, first, last); break;
    case 18: st->carry = 1; add_field(st, a, a, nullptr, first, last); break;
    case 19: st->carry = 1; sub_field(st, a, a, nullptr, first, last); break;
    case 20: copy_field(b, a, first, last); break;
    case 21: exchange_field(a, b, first, last); break;
    case 22: add_field(st, a, a, b, first, last); break;
    case 23: sub_field(st, a, a, b, first, last); break;
    case 24: zero_field(b, first, last); break;
    case 25: st->carry = !field_zero(b, first, last); break;
    case 26: copy_field(c, b, first, last); break;
    case 27: exchange_field(b, c, first, last); break;
    case 28: shift_right(a, first, last); break;
    case 29: shift_left(a, first, last); break;
    case 30: shift_right(b, first, last); break;
    case 31: shift_right(c, first, last); break;
  }
}

// --- types 01 and 11 ---

void op_jsb(sim_t* sim, cricket_state_t* st, int word) {
  // pc is already past the jsb, so this is the return address. The two slots are used in turn, and
  // a third nested call overwrites the oldest address.
  st->stack[st->sp & 1] = st->pc;
  st->sp = (uint8_t)(1 - (st->sp & 1));
  jump_in_page(st, word);
  mark_kind(sim, INSTR_KIND_CALL);
}

void op_branch(sim_t*, cricket_state_t* st, int word) {
  // The current carry was cleared before this handler ran, so the test result is in prev_carry.
  if (!st->prev_carry) jump_in_page(st, word);
}

// --- type 00 ---

// The pointer value that "if p # n" compares with, -1 for none. It differs
// from the map of "n -> p" at n = 0 and n = 7.
constexpr int8_t test_p_values[16] = {1, 11, 8, 0, 5, -1, 9, -1, 4, 2, -1, 3, 7, 6, 10, -1};

// Clears a to d only; m, f, the pointer, the status bits and the watch registers keep their
// values.
void clear_registers(cricket_state_t* st) {
  memset(st->a, 0, CRICKET_DIGITS);
  memset(st->b, 0, CRICKET_DIGITS);
  memset(st->c, 0, CRICKET_DIGITS);
  memset(st->d, 0, CRICKET_DIGITS);
}

void op_group4(sim_t* sim, cricket_state_t* st, int n) {
  switch (n) {
    case 0: st->s &= 0xFF00; break;  // clear s 0-7
    case 1: st->s &= 0x00FF; break;  // clear s 8-15
    case 2:                          // keys -> rom address
      // The key code is the offset in the selected page: page 2 with code 5 continues at 0x205.
      st->pc = (uint16_t)((st->rom_page * CRICKET_PAGE_WORDS + st->key_buf) & CRICKET_PC_MASK);
      break;
    case 3: st->p = st->p >= 11 ? 0 : (uint8_t)(st->p + 1); break;
    case 4: st->p = st->p == 0 ? 11 : (uint8_t)(st->p - 1); break;
    case 5:  // return
      // Undoes the flip made by op_jsb before reading, so the latest address comes back first.
      st->sp = (uint8_t)(1 - (st->sp & 1));
      st->pc = st->stack[st->sp] & CRICKET_PC_MASK;
      // rom_page must follow pc, or the next jump would land in the page of the subroutine.
      st->rom_page = (uint8_t)(st->pc / CRICKET_PAGE_WORDS);
      mark_kind(sim, INSTR_KIND_RETURN);
      break;
    case 6:  // sleep, unless the next word is the guard word
      // pc has already moved past the sleep word, so it points at the word to be tested.
      if (st->rom[st->pc] != CRICKET_OP_SLEEP_GUARD) st->sleeping = 1;
      break;
    default: break;
  }
}

void op_group7(sim_t*, cricket_state_t* st, int n) {
  switch (n) {
    case 0: clear_registers(st); break;
    case 1: exchange_field(st->c, st->d, 0, CRICKET_DIGITS - 1); break;
    case 2: memcpy(st->c, st->m, CRICKET_DIGITS); break;
    case 3: memcpy(st->c, st->d, CRICKET_DIGITS); break;
    case 4: memcpy(st->m, st->c, CRICKET_DIGITS); break;
    case 7: st->display_on = 1; st->blink = 0; break;
    case 8: st->display_on = 0; st->blink = 0; break;
    case 9: st->display_on = 1; st->blink = 1; break;
    case 10: st->a[st->p & 15] = st->f & 15; break;
    case 11: st->f = st->a[st->p & 15] & 15; break;
    case 12: st->scwp = 1; break;
    case 13: st->scwp = 0; break;
    case 15: memcpy(st->a, st->dsp, CRICKET_DIGITS); break;
    default: break;
  }
}

template <int K>
void op_type00(sim_t* sim, cricket_state_t* st, int word) {
  const int n = word >> 6;
  switch (K) {
    case 1: st->s |= (uint16_t)(1u << n); break;
    case 3:
      // Codes without a pointer value leave p as it was.
      if (cricket_n_to_p[n] >= 0) st->p = (uint8_t)cricket_n_to_p[n];
      break;
    case 4: op_group4(sim, st, n); break;
    // A set bit sets the carry, so the branch after "if s n = 0" is taken when the bit is clear.
    case 5: st->carry = (st->s >> n) & 1; break;
    case 6:
      // Loading steps the pointer down, so successive constants fill a from the top: with p = 11,
      // loading 1, 2, 3 sets a[11], a[10], a[9] and leaves p at 8.
      if (st->p < CRICKET_DIGITS) st->a[st->p] = (uint8_t)n;
      st->p = st->p == 0 ? 11 : (uint8_t)(st->p - 1);
      break;
    case 7: op_group7(sim, st, n); break;
    case 8:
      st->rom_page = (uint8_t)n;
      // Changes page at once but keeps the offset of the following word: "select rom 3" at 0x1A5
      // continues at 0x3A6.
      st->pc = (uint16_t)((n * CRICKET_PAGE_WORDS + st->pc % CRICKET_PAGE_WORDS) & CRICKET_PC_MASK);
      break;
    case 9: st->s &= (uint16_t)~(1u << n); break;
    // n goes through the table, so n = 4 compares p with 5. The carry is set on a match, and an n
    // without a value leaves it clear, so the branch is taken.
    case 11: st->carry = test_p_values[n] >= 0 && st->p == test_p_values[n]; break;
    // Leaves pc alone: words still run in sequence from the old page until a jump uses rom_page.
    case 13: st->rom_page = (uint8_t)n; break;
    case 15: cricket_watch_op(sim, st, n); break;
    default: break;  // nop, and k = 2, 10, 12 and 14
  }
}

// The handler of each word: bits 1..0 the type; type 10 by bits 9..2
// (operation, field), type 00 by bits 5..2 (k).
template <int W>
constexpr cricket_op_fn handler_of() {
  switch (W & 3) {
    case 1: return op_jsb;
    case 3: return op_branch;
    case 2: return op_arith<(W >> 5), ((W >> 2) & 7)>;
    default: return op_type00<((W >> 2) & 15)>;
  }
}

template <int... W>
constexpr std::array<cricket_op_fn, sizeof...(W)> make_table(std::integer_sequence<int, W...>) {
  return {handler_of<W>()...};
}

// The sequence must run from 0 to 1023 in order, because the word itself is the index.
constexpr auto op_table = make_table(std::make_integer_sequence<int, 1024>{});

// Steps 3 and 4 of a step while asleep: a due timed wake-up ends the sleep
// (true); otherwise the step is spent sleeping.
bool sleep_step(sim_t* sim, cricket_state_t* st) {
  if (st->wakeup_pending) {
    st->wakeup_pending = 0;
    st->sleeping = 0;
    sim_device_breakpoint(sim, 8);
    // A following "keys -> rom address" then goes to offset 63 of the page, which tells the
    // firmware that time and not a key woke it.
    st->key_buf = CRICKET_TIMED_WAKEUP;
    return true;
  }
  // The display is still refreshed while asleep, so its time-out and blinking go on.
  cricket_display(sim, st);
  if (sim->instruction_hook) sim->instruction_hook->asleep(sim, sim->instruction_hook_data);
  sim->cycle_count++;
  return false;
}

}  // namespace

const int8_t cricket_n_to_p[16] = {-1, 11, 8, 0, 5, -1, 9, 1, 4, 2, -1, 3, 7, 6, 10, -1};

bool cricket_execute(sim_t* sim) {
  cricket_state_t* st = cricket_state_of(sim);
  if (!st) return false;
  cricket_host_follow(sim, st);
  // The clock runs before the sleep test, so a wake-up it raises is seen in the same step.
  if (st->clock_running && cricket_tick_due(sim, st)) cricket_clock_tick(sim, st);
  if (st->sw_started) {
    cricket_stopwatch_update(sim, st);
    if (st->c[11] == 2) cricket_sw_to_display(st);
  }
  if (st->sleeping && !sleep_step(sim, st)) return true;

  uint16_t address = st->pc & CRICKET_PC_MASK;
  uint16_t word = st->rom[address];
  st->inst_address = address;
  st->opcode = word;
  if (sim->instruction_hook) sim->instruction_hook->begin(sim, sim->instruction_hook_data, true, 0, address, word);

  // Saving and clearing the carry and advancing pc must come before the handler: branches read
  // prev_carry, and calls store the advanced pc.
  st->prev_carry = st->carry;
  st->carry = 0;
  st->pc = (uint16_t)((address + 1) & CRICKET_PC_MASK);
  // Running past the end of a page selects the next one before the handler runs, so a jump at
  // 0x2FF uses page 3.
  if (st->pc % CRICKET_PAGE_WORDS == 0) st->rom_page = (uint8_t)(st->pc / CRICKET_PAGE_WORDS);
  op_table[word & CRICKET_WORD_MASK](sim, st, word & CRICKET_WORD_MASK);

  cricket_display(sim, st);
  sim->cycle_count++;
  if (sim->instruction_hook) sim->instruction_hook->end(sim, sim->instruction_hook_data, st->pc);
  return true;
}

void cricket_run_word(sim_t* sim, cricket_state_t* st, int word) {
  op_table[word & CRICKET_WORD_MASK](sim, st, word & CRICKET_WORD_MASK);
}
