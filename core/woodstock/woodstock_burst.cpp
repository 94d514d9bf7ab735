// The Woodstock burst: words run from the predecoded ROM of the bank in
// effect with the ACT's registers in locals (the digit registers packed one
// digit per nibble), exactly as the step function runs them one at a time.
// The bank in effect is found again only when the 1K page or a bank select
// changes; the breakpoint marks and the idle address are marks of the
// predecoded words. A word the burst does not run itself goes to its handler
// with the state written back, and ends as the step function ends it.
#include <cstring>
#include <utility>

#include "core/digit_packed.h"
#include "core/sim/sim.h"
#include "core/woodstock/woodstock.h"
#include "core/woodstock/woodstock_pick.h"
#include "core/woodstock/woodstock_scan.h"
#include "core/woodstock/woodstock_state.h"

namespace {

// The fields by code: p, wp, xs, x, s, m, w, ms.
constexpr digit_field_masks_t field_masks = digit_field_masks(
    {{DIGIT_FIELD_P, DIGIT_FIELD_P}, {0, DIGIT_FIELD_P}, {2, 2}, {0, 2}, {13, 13}, {3, 12}, {0, 13}, {3, 13}});

// Test values of "if p = n" and "if p # n", and values of "p <- n", by n.
const uint8_t p_test_values[16] = {4, 8, 12, 2, 9, 1, 6, 3, 1, 13, 5, 0, 11, 10, 7, 4};
const uint8_t p_set_values[16] = {14, 4, 7, 8, 11, 2, 10, 12, 1, 3, 13, 6, 0, 9, 5, 14};

// The state the burst keeps in locals. p_change holds the three changes of
// p as bytes, newest in the low byte.
struct ws_regs_t {
  digit_word_t a, b, c, y, z, t, m1, m2;
  uint32_t s;
  uint32_t p_change;
  uint16_t pc, stack[2];
  int32_t sp, ram_addr, inst_state;
  uint8_t p, f, carry, prev_carry, decimal, del_rom_flag, del_rom, bank, display_enable;
};

void regs_load(ws_regs_t* r, const woodstock_state_t* st) {
  r->a = digit_word_pack(st->a);
  r->b = digit_word_pack(st->b);
  r->c = digit_word_pack(st->c);
  r->y = digit_word_pack(st->y);
  r->z = digit_word_pack(st->z);
  r->t = digit_word_pack(st->t);
  r->m1 = digit_word_pack(st->m1);
  r->m2 = digit_word_pack(st->m2);
  r->s = 0;
  for (int i = 0; i < WOODSTOCK_STATUS_BITS; i++) r->s |= (uint32_t)(st->s[i] & 1) << i;
  r->p_change = 0;
  for (int i = 0; i < 3; i++) r->p_change |= (uint32_t)(uint8_t)st->p_change[i] << (8 * i);
  r->pc = st->pc;
  r->stack[0] = st->stack[0];
  r->stack[1] = st->stack[1];
  r->sp = st->sp;
  r->ram_addr = st->ram_addr;
  r->inst_state = st->inst_state;
  r->p = st->p;
  r->f = st->f;
  r->carry = st->carry;
  r->prev_carry = st->prev_carry;
  r->decimal = st->decimal;
  r->del_rom_flag = st->del_rom_flag;
  r->del_rom = st->del_rom;
  r->bank = st->bank;
  r->display_enable = st->display_enable;
}

void regs_store(const ws_regs_t* r, woodstock_state_t* st) {
  digit_word_unpack(st->a, r->a);
  digit_word_unpack(st->b, r->b);
  digit_word_unpack(st->c, r->c);
  digit_word_unpack(st->y, r->y);
  digit_word_unpack(st->z, r->z);
  digit_word_unpack(st->t, r->t);
  digit_word_unpack(st->m1, r->m1);
  digit_word_unpack(st->m2, r->m2);
  for (int i = 0; i < WOODSTOCK_STATUS_BITS; i++) st->s[i] = (uint8_t)((r->s >> i) & 1);
  for (int i = 0; i < 3; i++) st->p_change[i] = (int8_t)(uint8_t)(r->p_change >> (8 * i));
  st->pc = r->pc;
  st->stack[0] = r->stack[0];
  st->stack[1] = r->stack[1];
  st->sp = r->sp;
  st->ram_addr = r->ram_addr;
  st->inst_state = r->inst_state;
  st->p = r->p;
  st->f = r->f;
  st->carry = r->carry;
  st->prev_carry = r->prev_carry;
  st->decimal = r->decimal;
  st->del_rom_flag = r->del_rom_flag;
  st->del_rom = r->del_rom;
  st->bank = r->bank;
  st->display_enable = r->display_enable;
}

// a + b or a - b into *dst over the field in the processor's base; false
// when a decimal operand digit is above 9 (the handler then runs).
inline bool add(ws_regs_t* r, digit_word_t* dst, digit_word_t a, digit_word_t b, digit_word_t m) {
  if (r->decimal) return digit_word_add_dec(dst, a, b, m, &r->carry);
  digit_word_add_bin(dst, a, b, m, &r->carry);
  return true;
}

inline bool sub(ws_regs_t* r, digit_word_t* dst, digit_word_t a, digit_word_t b, digit_word_t m) {
  if (r->decimal) return digit_word_sub_dec(dst, a, b, m, &r->carry);
  digit_word_sub_bin(dst, a, b, m, &r->carry);
  return true;
}

// Type-10 arithmetic on the field m.
[[gnu::always_inline]] inline bool run_arith(ws_regs_t* r, unsigned op, digit_word_t m) {
  uint8_t* cy = &r->carry;
  switch (op) {
    case 0: r->a &= ~m; return true;
    case 1: r->b &= ~m; return true;
    case 2: digit_word_exchange(&r->a, &r->b, m); return true;
    case 3: r->b = digit_word_copy(r->b, r->a, m); return true;
    case 4: digit_word_exchange(&r->a, &r->c, m); return true;
    case 5: r->a = digit_word_copy(r->a, r->c, m); return true;
    case 6: r->c = digit_word_copy(r->c, r->b, m); return true;
    case 7: digit_word_exchange(&r->b, &r->c, m); return true;
    case 8: r->c &= ~m; return true;
    case 9: return add(r, &r->a, r->a, r->b, m);
    case 10: return add(r, &r->a, r->a, r->c, m);
    case 11: return add(r, &r->c, r->c, r->c, m);
    case 12: return add(r, &r->c, r->a, r->c, m);
    case 13: *cy = 1; return add(r, &r->a, r->a, 0, m);
    case 14: r->a = digit_word_shift_left(r->a, m); return true;
    case 15: *cy = 1; return add(r, &r->c, r->c, 0, m);
    case 16: return sub(r, &r->a, r->a, r->b, m);
    case 17: return sub(r, &r->c, r->a, r->c, m);
    case 18: *cy = 1; return sub(r, &r->a, r->a, 0, m);
    case 19: *cy = 1; return sub(r, &r->c, r->c, 0, m);
    case 20: return sub(r, &r->c, 0, r->c, m);
    case 21: *cy = 1; return sub(r, &r->c, 0, r->c, m);
    case 22: *cy = (r->b & m) != 0; r->inst_state = 1; return true;  // if b[f] = 0
    case 23: *cy = (r->c & m) != 0; r->inst_state = 1; return true;  // if c[f] = 0
    case 24: *cy = digit_word_less(r->a, r->c, m); r->inst_state = 1; return true;
    case 25: *cy = digit_word_less(r->a, r->b, m); r->inst_state = 1; return true;
    case 26: *cy = (r->a & m) == 0; r->inst_state = 1; return true;  // if a[f] # 0
    case 27: *cy = (r->c & m) == 0; r->inst_state = 1; return true;  // if c[f] # 0
    case 28: return sub(r, &r->a, r->a, r->c, m);
    case 29: r->a = digit_word_shift_right(r->a, m); return true;
    case 30: r->b = digit_word_shift_right(r->b, m); return true;
    default: r->c = digit_word_shift_right(r->c, m); return true;
  }
}

// Data register access through the plain operations only.
inline bool ram_plain_load(const woodstock_state_t* st, int address) {
  return st->ram_present[address] && st->ram_read[address] == woodstock_ram_load_plain;
}
inline bool ram_plain_store(const woodstock_state_t* st, int address) {
  return st->ram_present[address] && st->ram_write[address] == woodstock_ram_store_plain;
}

// A type-00 word the burst runs itself; false when it needs its handler.
// *rebank is set when the bank in effect may have changed: a bank select,
// or a program counter that may have left its 1K page (the jumps and calls
// stay within their 256 words).
[[gnu::always_inline]] inline bool run_other(ws_regs_t* r, woodstock_state_t* st, unsigned kind, unsigned opcode,
                                             bool* rebank) {
  const unsigned n = opcode >> 6;
  switch (kind) {
    case WS_KIND_JSB:
      r->stack[r->sp & 1] = r->pc;
      r->sp = 1 - (r->sp & 1);
      r->pc = (uint16_t)((r->pc & 0xF00) | (opcode >> 2));
      return true;
    case WS_KIND_GOTO:
      if (!r->prev_carry) r->pc = (uint16_t)((r->pc & 0xF00) | (opcode >> 2));
      return true;
    case WS_KIND_NOP: return true;
    case WS_KIND_SET_S:
      if (n == 0 && !(r->s & 1)) return false;  // s0 changes: the chips hear of it
      r->s |= 1u << n;
      return true;
    case WS_KIND_CLEAR_S:
      if (n == 0 && (r->s & 1)) return false;
      r->s &= ~(1u << n);
      return true;
    case WS_KIND_IF_S_SET:
      r->carry = !((r->s >> n) & 1);
      r->inst_state = 1;
      return true;
    case WS_KIND_IF_S_CLEAR:
      r->carry = (uint8_t)((r->s >> n) & 1);
      r->inst_state = 1;
      return true;
    case WS_KIND_LOAD_CONSTANT:
      if (r->p >= DIGIT_REG_DIGITS) return false;
      r->c = (r->c & ~digit_word_field(r->p, r->p)) | ((digit_word_t)n << (4 * r->p));
      r->p = r->p == 0 ? 13 : (uint8_t)(r->p - 1);
      return true;
    case WS_KIND_SELECT_ROM:
      r->pc = (uint16_t)((n << 8) | (r->pc & 0xFF));
      *rebank = true;
      return true;
    case WS_KIND_IF_P_EQUAL:
    case WS_KIND_IF_P_NOT_EQUAL: {
      const unsigned v = p_test_values[n];
      if (v == 0 && ((r->p_change >> 8) & 0xFFFF) == 0x0101) return false;  // after a double increment
      const uint8_t differs = r->p != v;
      r->carry = kind == WS_KIND_IF_P_EQUAL ? differs : !differs;
      r->inst_state = 1;
      return true;
    }
    case WS_KIND_C_TO_REGISTER: {
      const int address = (r->ram_addr & 0xF0) | (int)n;
      if (!ram_plain_store(st, address)) return false;
      r->ram_addr = address;
      digit_word_unpack(st->ram[address], r->c);
      return true;
    }
    case WS_KIND_REGISTER_TO_C: {
      const int address = (r->ram_addr & 0xF0) | (int)n;
      if (!ram_plain_load(st, address)) return false;
      r->ram_addr = address;
      r->c = digit_word_pack(st->ram[address]);
      return true;
    }
    case WS_KIND_DATA_TO_C:
      if (!ram_plain_load(st, r->ram_addr)) return false;
      r->c = digit_word_pack(st->ram[r->ram_addr]);
      return true;
    case WS_KIND_C_TO_DATA:
      if (!ram_plain_store(st, r->ram_addr)) return false;
      digit_word_unpack(st->ram[r->ram_addr], r->c);
      return true;
    case WS_KIND_DELAYED_ROM:
      r->del_rom = (uint8_t)n;
      r->del_rom_flag = 1;
      return true;
    case WS_KIND_SET_P:
      if (p_set_values[n] > 13 && !(st->variant & WS_VARIANT_HP10)) return false;  // the handler reports it
      r->p = p_set_values[n];
      return true;
    case WS_KIND_CLEAR_REGS: r->a = r->b = r->c = r->y = r->z = r->t = 0; return true;
    case WS_KIND_CLEAR_STATUS:
      if (r->s & 1) return false;
      r->s &= ~((1u << 3) | (1u << 4) | 0x7FC0u | ((st->variant & WS_VARIANT_HP10) ? 1u << 5 : 0));
      return true;
    case WS_KIND_DISPLAY_TOGGLE: r->display_enable = !r->display_enable; return true;
    case WS_KIND_DISPLAY_OFF: r->display_enable = 0; return true;
    case WS_KIND_M1_EXCHANGE_C: std::swap(r->m1, r->c); return true;
    case WS_KIND_M1_TO_C: r->c = r->m1; return true;
    case WS_KIND_M2_EXCHANGE_C: std::swap(r->m2, r->c); return true;
    case WS_KIND_M2_TO_C: r->c = r->m2; return true;
    case WS_KIND_STACK_TO_A:
      r->a = r->y;
      r->y = r->z;
      r->z = r->t;
      return true;
    case WS_KIND_DOWN_ROTATE: {
      const digit_word_t old_c = r->c;
      r->c = r->y;
      r->y = r->z;
      r->z = r->t;
      r->t = old_c;
      return true;
    }
    case WS_KIND_Y_TO_A: r->a = r->y; return true;
    case WS_KIND_C_TO_STACK:
      r->t = r->z;
      r->z = r->y;
      r->y = r->c;
      return true;
    case WS_KIND_DECIMAL: r->decimal = 1; return true;
    case WS_KIND_BINARY: r->decimal = 0; return true;
    case WS_KIND_F_TO_A: r->a = (r->a & ~(digit_word_t)15) | r->f; return true;
    case WS_KIND_F_EXCHANGE_A: {
      const uint8_t old = (uint8_t)(r->a & 15);
      r->a = (r->a & ~(digit_word_t)15) | r->f;
      r->f = old;
      return true;
    }
    case WS_KIND_KEYS_TO_ROM:
      if (st->key_buf < 0) return false;
      r->pc = (uint16_t)(((r->pc & 0xF00) + st->key_buf) & WOODSTOCK_PC_MASK);
      *rebank = true;
      return true;
    case WS_KIND_KEYS_TO_A:
      if (st->key_buf < 0) return false;
      r->a = (r->a & ~digit_word_field(1, 2)) | ((digit_word_t)((st->key_buf >> 4) & 15) << 8) |
             ((digit_word_t)(st->key_buf & 15) << 4);
      return true;
    case WS_KIND_A_TO_ROM:
      r->pc = (uint16_t)(((r->pc & 0xF00) + 16 * digit_word_digit(r->a, 2) + digit_word_digit(r->a, 1)) &
                         WOODSTOCK_PC_MASK);
      return true;
    case WS_KIND_ROTATE_LEFT_A: r->a = ((r->a << 4) | (r->a >> 52)) & DIGIT_WORD_ALL; return true;
    case WS_KIND_P_MINUS_1:
      r->p_change = (r->p_change & ~0xFFu) | 0xFFu;
      r->p = r->p == 0 ? 13 : (uint8_t)(r->p - 1);
      return true;
    case WS_KIND_P_PLUS_1:
      r->p_change = (r->p_change & ~0xFFu) | 1u;
      r->p = r->p == 13 ? 0 : (uint8_t)((r->p + 1) & 15);
      return true;
    case WS_KIND_RETURN:
      r->sp = r->sp <= 0 ? 1 : r->sp - 1;
      r->pc = r->stack[r->sp] & WOODSTOCK_PC_MASK;
      *rebank = true;
      return true;
    case WS_KIND_BANK_TOGGLE:
      r->bank ^= 1;
      *rebank = true;
      return true;
    case WS_KIND_C_TO_DATA_ADDRESS:
      r->ram_addr = (int32_t)((digit_word_digit(r->c, 1) << 4) | digit_word_digit(r->c, 0));
      return true;
    case WS_KIND_CLEAR_DATA_REGS:
      if (!(st->variant & WS_VARIANT_CMOS)) memset(st->ram[r->ram_addr & 0xF0], 0, 16 * sizeof(digit_reg_t));
      return true;
    default: return false;
  }
}

// The marks of the predecoded words: breakpoints from the stop map (on every
// bank: the map ignores banks), cleared through their list; the idle address
// of the simulator in its idle bank.
void sync_marks(sim_t* sim, woodstock_state_t* st, const uint8_t* stop_map) {
  const bool same = stop_map ? st->decoded_stops && st->decoded_stops_version == sim->breakpoint_map_version
                             : !st->decoded_stops;
  if (!same) {
    for (int k = 0; k < st->decoded_stop_count; k++)
      for (int bank = 0; bank < WOODSTOCK_BANKS; bank++)
        st->decoded[bank * WOODSTOCK_ROM_WORDS + st->decoded_stop_list[k]].marks &= (uint8_t)~WS_DECODED_STOP;
    st->decoded_stop_count = 0;
    for (int byte = 0; stop_map && byte < WOODSTOCK_ROM_WORDS / 8; byte++) {
      for (int bit = 0; stop_map[byte] && bit < 8; bit++) {
        if (!((stop_map[byte] >> bit) & 1)) continue;
        const int address = byte * 8 + bit;
        for (int bank = 0; bank < WOODSTOCK_BANKS; bank++)
          st->decoded[bank * WOODSTOCK_ROM_WORDS + address].marks |= WS_DECODED_STOP;
        st->decoded_stop_list[st->decoded_stop_count++] = (uint16_t)address;
      }
    }
    st->decoded_stops = stop_map != nullptr;
    st->decoded_stops_version = sim->breakpoint_map_version;
  }
  int32_t idle = -1;
  if (sim->idle_address >= 0 && sim->idle_address < WOODSTOCK_ROM_WORDS && sim->idle_bank < WOODSTOCK_BANKS)
    idle = sim->idle_bank * WOODSTOCK_ROM_WORDS + sim->idle_address;
  if (idle != st->decoded_idle) {
    if (st->decoded_idle >= 0) st->decoded[st->decoded_idle].marks &= (uint8_t)~WS_DECODED_IDLE;
    if (idle >= 0) st->decoded[idle].marks |= WS_DECODED_IDLE;
    st->decoded_idle = idle;
  }
}

// The Woodstock scan's word of a digit by display switch (bit 8), B digit
// (bits 7..4) and A digit: blank with the display off; else the minus for B
// bit 1 (for the values of A that have one) or the digit, with the point for
// B bit 0.
enum { SCAN_SHOWN = 256 };

const uint64_t* scan_glyphs(woodstock_state_t* st) {
  const uint64_t* g = st->char_gen;
  if (st->scan_glyphs_of == g) return st->scan_glyphs;
  for (int f = 0; f < 16; f++) {
    for (int a = 0; a < 16; a++) {
      uint64_t minus = (a >= 2 && (a & 7) != 7) ? g[WS_CHAR_MINUS] : 0;
      uint64_t w = (f & 2) ? minus : g[a];
      if (f & 1) w |= g[WS_CHAR_POINT];
      st->scan_glyphs[f * 16 + a] = 0;
      st->scan_glyphs[SCAN_SHOWN + f * 16 + a] = w;
    }
  }
  st->scan_glyphs_of = g;
  return st->scan_glyphs;
}

// The sensed status bits forced at the end of each word, for s0 clear and
// set, from the external flags and the key (flags 3 and 6 are pulses, which
// the burst leaves to the step function's sensing).
void sense_masks(const woodstock_state_t* st, uint32_t* clear, uint32_t* set) {
  const uint8_t* e = st->ext_flag;
  for (int s0 = 0; s0 < 2; s0++) {
    uint32_t m = 0;
    if (st->sense_s5 && !(e[1] || e[3] || (s0 && e[2]))) m |= 1u << 5;
    if (e[4] || (s0 && e[5])) m |= 1u << 3;
    if (st->sense_s15 && st->key_flag) m |= 1u << 15;
    *(s0 ? set : clear) = m;
  }
}

// The bank in effect at a page with the bank bit and s0 given, as
// woodstock_bank_at finds it.
inline int bank_in_effect(const woodstock_state_t* st, int bank_bit, int s0, unsigned page) {
  if (!st->banked) return 0;
  const int bank = (st->variant & WS_VARIANT_BANK_FROM_S0) ? s0 : bank_bit;
  const uint32_t mask = st->bank_mask[page & 3];
  if (st->bank3 && (mask & 8)) return 3;
  if (st->bank2 && (mask & 4)) return 2;
  return (mask >> bank) & 1 ? bank : 0;
}

}  // namespace

bool woodstock_fast_ready(const sim_t*, const woodstock_state_t* st) {
  return !st->ext_flag[WS_EXT_POWER_OFF] && (st->inst_state == 0 || st->inst_state == 1) && !st->as_flags &&
         st->scan_kind == WS_SCAN_WOODSTOCK && st->char_gen && st->scan_end >= 0 &&
         st->scan_start < DIGIT_REG_DIGITS && st->scan_digit >= st->scan_end && st->scan_digit <= st->scan_start &&
         st->scan_word >= 0 &&
         (st->scan_word > st->display_14_digit ? st->scan_word : st->display_14_digit) + st->scan_digit - st->scan_end <
             SIM_DISPLAY_WORDS &&
         !st->ext_flag[6] &&
         !(st->ext_flag[3] && st->sense_s5);
}

namespace {

// The burst for a 14-digit scan (D14) or a 12-digit one.
template <bool D14>
int64_t fast_burst(sim_t* sim, woodstock_state_t* st, int64_t n, chip_t* pick, bool* stopped) {
  ws_regs_t r;
  regs_load(&r, st);
  const pick_state_t* ps = pick ? (const pick_state_t*)pick->data : nullptr;
  bool pick_busy = ps && (ps->cr_timer | ps->home_timer);
  // The sensed bits by s0 (the ROM checksum's state, 2, is left to the step
  // function: woodstock_fast_ready refuses it, at the start and after every
  // handler, and no word the burst runs itself enters it).
  uint32_t sense[2];
  sense_masks(st, &sense[0], &sense[1]);

  // The display scan in locals (woodstock_fast_ready saw that the scan
  // stays within the display words).
  uint64_t* words = sim->display_words;
  const uint64_t* glyphs = scan_glyphs(st);
  uint64_t g_minus = st->char_gen[WS_CHAR_MINUS], g_point = st->char_gen[WS_CHAR_POINT];
  int scan_digit = st->scan_digit, scan_word = st->scan_word;
  int scan_start = st->scan_start, scan_end = st->scan_end;

  uint64_t cycles = sim->cycle_count;
  // The bank in effect is found again when the program counter may have left
  // its 1K page (a return, a ROM select, a delayed select, the next word
  // across a page boundary) or a bank select may have changed it.
  bool out_of_range = false, rebank = true;
  const woodstock_decoded_t* rom = st->decoded;
  unsigned inst_address = st->inst_address;
  int64_t i = 0;
  for (; i < n; i++) {
    if (rebank) [[unlikely]] {
      const unsigned page = r.pc >> 10;
      out_of_range = r.pc < st->bank_low || r.pc >= st->bank_high;
      rom = st->decoded + bank_in_effect(st, out_of_range ? 0 : r.bank, (int)(r.s & 1), page) * WOODSTOCK_ROM_WORDS;
      rebank = false;
    }
    const woodstock_decoded_t e = rom[r.pc];
    if (e.marks) [[unlikely]] {
      if (e.marks & WS_DECODED_STOP) {
        *stopped = true;
        break;
      }
      if (r.inst_state == 0) {
        sim->idle_seen_at = (int64_t)cycles;
        if (sim->stop_at_idle) n = i + 1;  // this word is the burst's last
      }
    }
    if (pick_busy) [[unlikely]] {
      sim->cycle_count = cycles;
      pick_cycle(sim, pick);
      pick_busy = ps->cr_timer | ps->home_timer;
    }
    r.p_change = (r.p_change << 8) & 0xFFFF00u;
    if (out_of_range) r.bank = 0;
    inst_address = r.pc;

    const int state = r.inst_state;
    if (state == 1) r.inst_state = 0;
    r.prev_carry = r.carry;
    r.carry = 0;
    const bool delayed = r.del_rom_flag;
    r.del_rom_flag = 0;
    r.pc = (r.pc + 1) & WOODSTOCK_PC_MASK;
    rebank = !(r.pc & (WOODSTOCK_PAGE_WORDS - 1));

    const unsigned opcode = e.opcode;
    bool done = true;
    if (state == 1) {
      // The word after a test is its target: a jump within the target's 1K block.
      if (!r.prev_carry) r.pc = (uint16_t)(opcode + (inst_address & 0xC00));
    } else {
      // Every kind has its own label, so that one jump reaches its code.
#define WS_ARITH_CASE(k)                                                \
  case k: {                                                             \
    const digit_word_t m = field_masks.m[(opcode >> 2) & 7][r.p];       \
    done = m && run_arith(&r, k, m);                                    \
    break;                                                              \
  }
#define WS_ARITH_CASES(k) WS_ARITH_CASE(k) WS_ARITH_CASE(k + 1) WS_ARITH_CASE(k + 2) WS_ARITH_CASE(k + 3)
#define WS_OTHER_CASE(k) \
  case k: done = run_other(&r, st, k, opcode, &rebank); break;
      switch (st->op_kind[opcode]) {
        WS_ARITH_CASES(0)
        WS_ARITH_CASES(4)
        WS_ARITH_CASES(8)
        WS_ARITH_CASES(12)
        WS_ARITH_CASES(16)
        WS_ARITH_CASES(20)
        WS_ARITH_CASES(24)
        WS_ARITH_CASES(28)
        WS_OTHER_CASE(WS_KIND_JSB)
        WS_OTHER_CASE(WS_KIND_GOTO)
        WS_OTHER_CASE(WS_KIND_NOP)
        WS_OTHER_CASE(WS_KIND_SET_S)
        WS_OTHER_CASE(WS_KIND_CLEAR_S)
        WS_OTHER_CASE(WS_KIND_IF_S_SET)
        WS_OTHER_CASE(WS_KIND_IF_S_CLEAR)
        WS_OTHER_CASE(WS_KIND_LOAD_CONSTANT)
        WS_OTHER_CASE(WS_KIND_SELECT_ROM)
        WS_OTHER_CASE(WS_KIND_IF_P_EQUAL)
        WS_OTHER_CASE(WS_KIND_IF_P_NOT_EQUAL)
        WS_OTHER_CASE(WS_KIND_C_TO_REGISTER)
        WS_OTHER_CASE(WS_KIND_REGISTER_TO_C)
        WS_OTHER_CASE(WS_KIND_DATA_TO_C)
        WS_OTHER_CASE(WS_KIND_DELAYED_ROM)
        WS_OTHER_CASE(WS_KIND_SET_P)
        WS_OTHER_CASE(WS_KIND_CLEAR_REGS)
        WS_OTHER_CASE(WS_KIND_CLEAR_STATUS)
        WS_OTHER_CASE(WS_KIND_DISPLAY_TOGGLE)
        WS_OTHER_CASE(WS_KIND_DISPLAY_OFF)
        WS_OTHER_CASE(WS_KIND_M1_EXCHANGE_C)
        WS_OTHER_CASE(WS_KIND_M1_TO_C)
        WS_OTHER_CASE(WS_KIND_M2_EXCHANGE_C)
        WS_OTHER_CASE(WS_KIND_M2_TO_C)
        WS_OTHER_CASE(WS_KIND_STACK_TO_A)
        WS_OTHER_CASE(WS_KIND_DOWN_ROTATE)
        WS_OTHER_CASE(WS_KIND_Y_TO_A)
        WS_OTHER_CASE(WS_KIND_C_TO_STACK)
        WS_OTHER_CASE(WS_KIND_DECIMAL)
        WS_OTHER_CASE(WS_KIND_F_TO_A)
        WS_OTHER_CASE(WS_KIND_F_EXCHANGE_A)
        WS_OTHER_CASE(WS_KIND_KEYS_TO_ROM)
        WS_OTHER_CASE(WS_KIND_KEYS_TO_A)
        WS_OTHER_CASE(WS_KIND_A_TO_ROM)
        WS_OTHER_CASE(WS_KIND_BINARY)
        WS_OTHER_CASE(WS_KIND_ROTATE_LEFT_A)
        WS_OTHER_CASE(WS_KIND_P_MINUS_1)
        WS_OTHER_CASE(WS_KIND_P_PLUS_1)
        WS_OTHER_CASE(WS_KIND_RETURN)
        WS_OTHER_CASE(WS_KIND_BANK_TOGGLE)
        WS_OTHER_CASE(WS_KIND_C_TO_DATA_ADDRESS)
        WS_OTHER_CASE(WS_KIND_CLEAR_DATA_REGS)
        WS_OTHER_CASE(WS_KIND_C_TO_DATA)
        default: done = false; break;
      }
#undef WS_OTHER_CASE
#undef WS_ARITH_CASES
#undef WS_ARITH_CASE
    }
    if (!done) [[unlikely]] {
      // The handler runs on the state, and the word ends as the step
      // function ends it; then the locals are read back.
      r.carry = 0;
      regs_store(&r, st);
      st->inst_address = (uint16_t)inst_address;
      st->scan_digit = scan_digit;
      st->scan_word = scan_word;
      sim->cycle_count = cycles;
      st->op_table[opcode](sim, st, (int)opcode);
      if (delayed) st->pc = (uint16_t)(((st->del_rom << 8) | (st->pc & 0xFF)) & WOODSTOCK_PC_MASK);
      sim->cycle_count = ++cycles;
      woodstock_word_tail(sim, st);
      regs_load(&r, st);
      scan_digit = st->scan_digit, scan_word = st->scan_word;
      scan_start = st->scan_start, scan_end = st->scan_end;
      pick_busy = ps && (ps->cr_timer | ps->home_timer);
      sense_masks(st, &sense[0], &sense[1]);
      rebank = true;
      if (!woodstock_fast_ready(sim, st) || (bool)st->display_14_digit != D14) {
        i++;
        break;
      }
      glyphs = scan_glyphs(st);
      g_minus = st->char_gen[WS_CHAR_MINUS], g_point = st->char_gen[WS_CHAR_POINT];
      continue;
    }
    if (delayed) {
      r.pc = (uint16_t)(((r.del_rom << 8) | (r.pc & 0xFF)) & WOODSTOCK_PC_MASK);
      rebank = true;
    }
    cycles++;

    // The Woodstock display scan step.
    if (D14 && scan_word == 0) {
      words[0] = 0;
      scan_word = 1;
    }
    const unsigned a = digit_word_digit(r.a, scan_digit), f = digit_word_digit(r.b, scan_digit);
    uint64_t word = glyphs[((unsigned)r.display_enable << 8) | f << 4 | a];
    if (D14 && scan_word == 12 && r.display_enable) [[unlikely]] {
      // The exponent sign's place lends its minus to the sign word.
      uint64_t w = (f & 2) ? ((a >= 2 && (a & 7) != 7) ? g_minus : 0) : st->char_gen[a];
      if (w & 0x10) words[0] = g_minus;
      word = (w & g_minus) | ((f & 1) ? g_point : 0);
    }
    words[scan_word++] = word;
    if (--scan_digit < scan_end) [[unlikely]] {
      for (int k = scan_word; k < SIM_DISPLAY_WORDS; k++) words[k] = 0;
      sim->display_word_count = SIM_DISPLAY_WORDS;
      sim->display_changed = 1;
      sim->cycle_count = cycles;
      sim_send_display(sim);
      scan_word = 0;
      scan_digit = scan_start;
    }

    // Flag sensing: these only set bits.
    r.s |= sense[r.s & 1];
  }
  regs_store(&r, st);
  st->inst_address = (uint16_t)inst_address;
  st->scan_digit = scan_digit;
  st->scan_word = scan_word;
  sim->cycle_count = cycles;
  return i;
}

}  // namespace

int64_t woodstock_fast_burst(sim_t* sim, woodstock_state_t* st, int64_t n, const uint8_t* stop_map, chip_t* pick,
                             bool* stopped) {
  *stopped = false;
  sync_marks(sim, st, stop_map);
  return st->display_14_digit ? fast_burst<true>(sim, st, n, pick, stopped) : fast_burst<false>(sim, st, n, pick, stopped);
}
