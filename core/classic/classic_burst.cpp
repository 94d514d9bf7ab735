// The Classic burst: instructions run from the predecoded ROM with the
// processor's registers in locals (the working registers packed one digit
// per nibble), exactly as classic_execute runs them one at a time. Words
// that the burst does not run itself (illegal words, the ones that print a
// message) go to their handler with the state written back around the call.
#include <cstring>

#include "core/classic/classic_state.h"
#include "core/digit_packed.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

namespace {

// The fields by code: p, m, x, w, wp, ms, xs, s.
constexpr digit_field_masks_t field_masks = digit_field_masks(
    {{DIGIT_FIELD_P, DIGIT_FIELD_P}, {3, 12}, {0, 2}, {0, 13}, {0, DIGIT_FIELD_P}, {3, 13}, {2, 2}, {13, 13}});

const uint64_t blank_char_gen[256] = {};

enum { CHAR_MINUS = 45, CHAR_POINT = 46, CHAR_ZERO = 48 };

// The processor state the burst keeps in locals.
struct classic_regs_t {
  digit_word_t a, b, c, d, e, f, m;
  uint32_t s;
  uint8_t p, carry, prev_carry, pc, rom, group, ret_pc, display_enable;
  uint8_t del_rom_flag, del_rom, del_group_flag, del_group;
  int32_t ram_addr;
};

void regs_load(classic_regs_t* r, const classic_state_t* cpu) {
  r->a = digit_word_pack(cpu->a);
  r->b = digit_word_pack(cpu->b);
  r->c = digit_word_pack(cpu->c);
  r->d = digit_word_pack(cpu->d);
  r->e = digit_word_pack(cpu->e);
  r->f = digit_word_pack(cpu->f);
  r->m = digit_word_pack(cpu->m);
  r->s = 0;
  for (int i = 0; i < CLASSIC_STATUS_BITS; i++) r->s |= (uint32_t)(cpu->s[i] & 1) << i;
  r->p = cpu->p;
  r->carry = cpu->carry;
  r->prev_carry = cpu->prev_carry;
  r->pc = cpu->pc;
  r->rom = cpu->rom;
  r->group = cpu->group;
  r->ret_pc = cpu->ret_pc;
  r->display_enable = cpu->display_enable;
  r->del_rom_flag = cpu->del_rom_flag;
  r->del_rom = cpu->del_rom;
  r->del_group_flag = cpu->del_group_flag;
  r->del_group = cpu->del_group;
  r->ram_addr = cpu->ram_addr;
}

void regs_store(const classic_regs_t* r, classic_state_t* cpu) {
  digit_word_unpack(cpu->a, r->a);
  digit_word_unpack(cpu->b, r->b);
  digit_word_unpack(cpu->c, r->c);
  digit_word_unpack(cpu->d, r->d);
  digit_word_unpack(cpu->e, r->e);
  digit_word_unpack(cpu->f, r->f);
  digit_word_unpack(cpu->m, r->m);
  for (int i = 0; i < CLASSIC_STATUS_BITS; i++) cpu->s[i] = (uint8_t)((r->s >> i) & 1);
  cpu->p = r->p;
  cpu->carry = r->carry;
  cpu->prev_carry = r->prev_carry;
  cpu->pc = r->pc;
  cpu->rom = r->rom;
  cpu->group = r->group;
  cpu->ret_pc = r->ret_pc;
  cpu->display_enable = r->display_enable;
  cpu->del_rom_flag = r->del_rom_flag;
  cpu->del_rom = r->del_rom;
  cpu->del_group_flag = r->del_group_flag;
  cpu->del_group = r->del_group;
  cpu->ram_addr = r->ram_addr;
}

// Type-10 arithmetic on the field m; false when the word needs its handler
// (a decimal operand digit above 9).
[[gnu::always_inline]] inline bool run_arith(classic_regs_t* r, unsigned op, digit_word_t m) {
  uint8_t* cy = &r->carry;
  switch (op) {
    case 0: *cy = (r->b & m) != 0; return true;                          // if b[f] = 0
    case 1: r->b &= ~m; return true;                                      // 0 -> b
    case 2: *cy = digit_word_less(r->a, r->c, m); return true;            // if a >= c
    case 3: *cy = (r->c & m) == 0; return true;                           // if c[f] >= 1
    case 4: r->c = digit_word_copy(r->c, r->b, m); return true;           // b -> c
    case 5: return digit_word_sub_dec(&r->c, 0, r->c, m, cy);             // 0 - c -> c
    case 6: r->c &= ~m; return true;                                      // 0 -> c
    case 7: *cy = 1; return digit_word_sub_dec(&r->c, 0, r->c, m, cy);    // 0 - c - 1 -> c
    case 8: r->a = digit_word_shift_left(r->a, m); return true;           // shift left a
    case 9: r->b = digit_word_copy(r->b, r->a, m); return true;           // a -> b
    case 10: return digit_word_sub_dec(&r->c, r->a, r->c, m, cy);         // a - c -> c
    case 11: *cy = 1; return digit_word_sub_dec(&r->c, r->c, 0, m, cy);   // c - 1 -> c
    case 12: r->a = digit_word_copy(r->a, r->c, m); return true;          // c -> a
    case 13: *cy = (r->c & m) != 0; return true;                          // if c[f] = 0
    case 14: return digit_word_add_dec(&r->c, r->a, r->c, m, cy);         // a + c -> c
    case 15: *cy = 1; return digit_word_add_dec(&r->c, r->c, 0, m, cy);   // c + 1 -> c
    case 16: *cy = digit_word_less(r->a, r->b, m); return true;           // if a >= b
    case 17: digit_word_exchange(&r->b, &r->c, m); return true;           // b exchange c
    case 18: r->c = digit_word_shift_right(r->c, m); return true;         // shift right c
    case 19: *cy = (r->a & m) == 0; return true;                          // if a[f] >= 1
    case 20: r->b = digit_word_shift_right(r->b, m); return true;         // shift right b
    case 21: return digit_word_add_dec(&r->c, r->c, r->c, m, cy);         // c + c -> c
    case 22: r->a = digit_word_shift_right(r->a, m); return true;         // shift right a
    case 23: r->a &= ~m; return true;                                     // 0 -> a
    case 24: return digit_word_sub_dec(&r->a, r->a, r->b, m, cy);         // a - b -> a
    case 25: digit_word_exchange(&r->a, &r->b, m); return true;           // a exchange b
    case 26: return digit_word_sub_dec(&r->a, r->a, r->c, m, cy);         // a - c -> a
    case 27: *cy = 1; return digit_word_sub_dec(&r->a, r->a, 0, m, cy);   // a - 1 -> a
    case 28: return digit_word_add_dec(&r->a, r->a, r->b, m, cy);         // a + b -> a
    case 29: digit_word_exchange(&r->a, &r->c, m); return true;           // a exchange c
    case 30: return digit_word_add_dec(&r->a, r->a, r->c, m, cy);         // a + c -> a
    default: *cy = 1; return digit_word_add_dec(&r->a, r->a, 0, m, cy);   // a + 1 -> a
  }
}

// A type-00 word the burst runs itself (the selects and the display switch
// are in the burst loop); false when it needs its handler.
[[gnu::always_inline]] inline bool run_other(classic_regs_t* r, const classic_state_t* cpu, unsigned kind,
                                             unsigned opcode) {
  const unsigned n = opcode >> 6;
  switch (kind) {
    case CLASSIC_KIND_JSB:
      r->ret_pc = r->pc;
      r->pc = (uint8_t)(opcode >> 2);
      return true;
    case CLASSIC_KIND_GOTO:
      if (!r->prev_carry) r->pc = (uint8_t)(opcode >> 2);
      return true;
    case CLASSIC_KIND_NOP: return true;
    case CLASSIC_KIND_SET_S:
      if (n >= CLASSIC_STATUS_BITS) return false;
      r->s |= 1u << n;
      return true;
    case CLASSIC_KIND_CLEAR_S:
      if (n >= CLASSIC_STATUS_BITS) return false;
      r->s &= ~(1u << n);
      return true;
    case CLASSIC_KIND_TEST_S:
      if (n >= CLASSIC_STATUS_BITS) return false;
      r->carry = (uint8_t)((r->s >> n) & 1);
      return true;
    case CLASSIC_KIND_SET_P: r->p = (uint8_t)n; return true;
    case CLASSIC_KIND_TEST_P: r->carry = r->p == n; return true;
    case CLASSIC_KIND_LOAD_CONSTANT:
      if (r->p < DIGIT_REG_DIGITS) r->c = (r->c & ~digit_word_field(r->p, r->p)) | ((digit_word_t)n << (4 * r->p));
      r->p = (uint8_t)((r->p - 1) & 15);
      return true;
    case CLASSIC_KIND_DEC_P: r->p = (uint8_t)((r->p - 1) & 15); return true;
    case CLASSIC_KIND_INC_P: r->p = (uint8_t)((r->p + 1) & 15); return true;
    case CLASSIC_KIND_CLEAR_STATUS: r->s = 0; return true;
    case CLASSIC_KIND_RETURN: r->pc = r->ret_pc; return true;
    case CLASSIC_KIND_KEYS_TO_ROM:
      if (cpu->key_buf < 0 || cpu->key_buf >= CLASSIC_NO_KEY) return false;
      r->pc = (uint8_t)cpu->key_buf;
      return true;
    case CLASSIC_KIND_C_EXCHANGE_M: digit_word_exchange(&r->c, &r->m, DIGIT_WORD_ALL); return true;
    case CLASSIC_KIND_M_TO_C: r->c = r->m; return true;
    case CLASSIC_KIND_C_TO_STACK:
      r->f = r->e;
      r->e = r->d;
      r->d = r->c;
      return true;
    case CLASSIC_KIND_STACK_TO_A:
      r->a = r->d;
      r->d = r->e;
      r->e = r->f;
      return true;
    case CLASSIC_KIND_DOWN_ROTATE: {
      digit_word_t t = r->c;
      r->c = r->d;
      r->d = r->e;
      r->e = r->f;
      r->f = t;
      return true;
    }
    case CLASSIC_KIND_CLEAR_REGISTERS:
      r->a = r->b = r->c = r->d = r->e = r->f = r->m = 0;
      return true;
    case CLASSIC_KIND_DATA_ADDRESS: {
      int addr = (int)digit_word_digit(r->c, 12);
      if ((cpu->variant & CLASSIC_VARIANT_RAM100) && digit_word_digit(r->c, 0) != 0)
        addr = 16 * addr + (int)digit_word_digit(r->c, 11);
      if (addr >= cpu->ram_count) return false;  // the handler reports it
      r->ram_addr = addr;
      return true;
    }
    case CLASSIC_KIND_C_TO_DATA:
      if (r->ram_addr < 0 || r->ram_addr >= cpu->ram_count) return false;
      digit_word_unpack(cpu->ram[r->ram_addr], r->c);
      return true;
    case CLASSIC_KIND_DATA_TO_C:
      if (r->ram_addr < 0 || r->ram_addr >= cpu->ram_count) return false;
      r->c = digit_word_pack(cpu->ram[r->ram_addr]);
      return true;
    default: return false;
  }
}

// The display scan as the burst keeps it. The word of a digit comes from a
// table by position kind (the sign positions 2 and 13 show a minus for
// values above 7, the others the digit), display switch (off: blank), B digit
// (above 7: blank) and A digit. The words go to a local buffer with room past
// the 15 display words (a digit with its decimal point takes two words), so
// that no store needs a bounds test; it is copied to the simulator's words
// at each hand-over and at the end of the burst.
enum { SCAN_ON = 256, SCAN_KIND = 512 };

}  // namespace

const uint64_t* classic_scan_glyphs(classic_state_t* cpu, const uint64_t* cg) {
  if (cpu->scan_glyphs && cpu->scan_glyphs_of == cg) return cpu->scan_glyphs;
  if (!cpu->scan_glyphs) cpu->scan_glyphs = (uint64_t*)alloc_zeroed(sizeof(uint64_t) * 2 * SCAN_KIND);
  for (int kind = 0; kind < 2; kind++) {
    uint64_t* t = cpu->scan_glyphs + kind * SCAN_KIND;
    for (int b = 0; b < 16; b++) {
      for (int d = 0; d < 16; d++) {
        uint64_t w = 0;
        if (b <= 7) w = kind ? (d > 7 ? cg[CHAR_MINUS] : 0) : cg[CHAR_ZERO + d];
        t[b * 16 + d] = 0;
        t[SCAN_ON + b * 16 + d] = w;
      }
    }
  }
  cpu->scan_glyphs_of = cg;
  return cpu->scan_glyphs;
}

namespace {

// The breakpoint marks of the predecoded ROM made to match the stop map:
// the old marks cleared through their list, the new ones set from the map.
void sync_marks(sim_t* sim, classic_state_t* cpu, const uint8_t* stop_map) {
  if (!stop_map && !cpu->decoded_marked) return;
  if (stop_map && cpu->decoded_marked && cpu->decoded_marks_version == sim->breakpoint_map_version) return;
  if (!cpu->decoded_marks) cpu->decoded_marks = (uint16_t*)alloc_zeroed(sizeof(uint16_t) * CLASSIC_ROM_WORDS);
  for (int k = 0; k < cpu->decoded_mark_count; k++) cpu->decoded[cpu->decoded_marks[k]].field &= CLASSIC_DECODED_FIELD;
  cpu->decoded_mark_count = 0;
  for (int byte = 0; stop_map && byte < CLASSIC_ROM_WORDS / 8; byte++) {
    if (!stop_map[byte]) continue;
    for (int bit = 0; bit < 8; bit++) {
      if (!((stop_map[byte] >> bit) & 1)) continue;
      const int a = byte * 8 + bit;
      cpu->decoded[a].field |= CLASSIC_DECODED_STOP;
      cpu->decoded_marks[cpu->decoded_mark_count++] = (uint16_t)a;
    }
  }
  cpu->decoded_marked = stop_map != nullptr;
  cpu->decoded_marks_version = sim->breakpoint_map_version;
}

struct classic_scan_t {
  uint64_t words[CLASSIC_DISPLAY_WORDS + 2 * DIGIT_REG_DIGITS + 2];
  const uint64_t* glyphs[DIGIT_REG_DIGITS];  // the table of each position
};

template <bool Forced>
int64_t fast_burst(sim_t* sim, classic_state_t* cpu, int64_t n) {
  classic_regs_t r;
  regs_load(&r, cpu);
  const uint32_t forced = (cpu->key_down ? 1u << 0 : 0) | (cpu->ext_flag[0] ? 1u << 3 : 0) |
                          (cpu->ext_flag[1] ? 1u << 11 : 0);
  const classic_decoded_t* decoded = cpu->decoded;
  uint64_t* words = sim->display_words;
  const uint64_t* cg = sim->char_gen ? sim->char_gen : blank_char_gen;
  const uint64_t point = cg[CHAR_POINT];
  classic_scan_t scan;
  {
    const uint64_t* t = classic_scan_glyphs(cpu, cg);
    for (int d = 0; d < DIGIT_REG_DIGITS; d++) scan.glyphs[d] = (d == 2 || d == 13) ? t + SCAN_KIND : t;
    memcpy(scan.words, words, sizeof(uint64_t) * CLASSIC_DISPLAY_WORDS);
  }
  const int scan_start = cpu->scan_start, scan_end = cpu->scan_end;
  int digit = cpu->scan_digit;
  // Past the last display word the stores land in the spare room; a scan
  // position beyond it (a restored state) counts from the end of that room.
  int word = cpu->scan_word < CLASSIC_DISPLAY_WORDS ? cpu->scan_word : CLASSIC_DISPLAY_WORDS;
  int word_excess = cpu->scan_word - word;
  unsigned on = r.display_enable ? SCAN_ON : 0;
  // The delayed selects pending: bit 0 rom, bit 1 group (their values in r).
  unsigned pending = r.del_rom_flag | (r.del_group_flag << 1);
  const uint64_t first_cycle = sim->cycle_count;
  unsigned bank = r.group * 2048u + r.rom * 256u;
  unsigned address = cpu->inst_address;
  int64_t i = 0;
  for (; i < n; i++) {
    const unsigned at = bank + r.pc;
    const classic_decoded_t e = decoded[at];
    if (e.field & CLASSIC_DECODED_STOP) [[unlikely]] break;
    address = at;

    r.prev_carry = r.carry;
    r.carry = 0;
    // A delayed select of the previous instruction takes effect after this one.
    const unsigned delayed = pending;
    pending = 0;
    if (Forced) r.s |= forced;
    r.pc++;

    bool done = true;
    switch (e.kind) {
      case CLASSIC_KIND_DELAYED_ROM:
        r.del_rom = (uint8_t)(e.opcode >> 7);
        pending |= 1;
        break;
      case CLASSIC_KIND_DELAYED_GROUP:
        r.del_group = (uint8_t)((e.opcode >> 7) & 1);
        pending |= 2;
        break;
      case CLASSIC_KIND_SELECT_ROM:
        r.rom = (uint8_t)(e.opcode >> 7);
        bank = r.group * 2048u + r.rom * 256u;
        break;
      case CLASSIC_KIND_DISPLAY_TOGGLE:
        r.display_enable ^= 1;
        on = r.display_enable ? SCAN_ON : 0;
        break;
      case CLASSIC_KIND_DISPLAY_OFF:
        r.display_enable = 0;
        on = 0;
        break;
      // Every kind has its own label, so that one jump reaches its code.
#define CLASSIC_ARITH_CASE(k)                                              \
  case k: {                                                                \
    const digit_word_t m = field_masks.m[e.field & CLASSIC_DECODED_FIELD][r.p]; \
    done = m && run_arith(&r, k, m);                                       \
    break;                                                                 \
  }
#define CLASSIC_ARITH_CASES(k) \
  CLASSIC_ARITH_CASE(k) CLASSIC_ARITH_CASE(k + 1) CLASSIC_ARITH_CASE(k + 2) CLASSIC_ARITH_CASE(k + 3)
#define CLASSIC_OTHER_CASE(k) \
  case k: done = run_other(&r, cpu, k, e.opcode); break;
      CLASSIC_ARITH_CASES(0)
      CLASSIC_ARITH_CASES(4)
      CLASSIC_ARITH_CASES(8)
      CLASSIC_ARITH_CASES(12)
      CLASSIC_ARITH_CASES(16)
      CLASSIC_ARITH_CASES(20)
      CLASSIC_ARITH_CASES(24)
      CLASSIC_ARITH_CASES(28)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_JSB)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_GOTO)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_NOP)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_SET_S)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_CLEAR_S)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_TEST_S)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_SET_P)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_TEST_P)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_LOAD_CONSTANT)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_DEC_P)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_INC_P)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_CLEAR_STATUS)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_RETURN)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_KEYS_TO_ROM)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_C_EXCHANGE_M)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_M_TO_C)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_C_TO_STACK)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_STACK_TO_A)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_DOWN_ROTATE)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_CLEAR_REGISTERS)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_DATA_ADDRESS)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_C_TO_DATA)
      CLASSIC_OTHER_CASE(CLASSIC_KIND_DATA_TO_C)
#undef CLASSIC_OTHER_CASE
#undef CLASSIC_ARITH_CASES
#undef CLASSIC_ARITH_CASE
      default: done = false; break;
    }
    if (!done) [[unlikely]] {
      r.carry = 0;  // as the handler finds it
      r.del_rom_flag = pending & 1;
      r.del_group_flag = (uint8_t)(pending >> 1);
      regs_store(&r, cpu);
      cpu->inst_address = (uint16_t)at;
      sim->cycle_count = first_cycle + (uint64_t)i;
      cpu->op_table[e.opcode](cpu, e.opcode);
      regs_load(&r, cpu);
      pending = r.del_rom_flag | (r.del_group_flag << 1);
      bank = r.group * 2048u + r.rom * 256u;
      on = r.display_enable ? SCAN_ON : 0;
    }
    if (delayed) [[unlikely]] {
      if (delayed & 2) r.group = r.del_group;
      if (delayed & 1) r.rom = r.del_rom;
      bank = r.group * 2048u + r.rom * 256u;
    }

    // The display scan: one digit per instruction. The decimal point goes
    // into the next word every time, and the word count steps over it only
    // when the digit shows one; otherwise the next digit's word replaces it.
    const unsigned shift = 4u * (unsigned)digit;
    const unsigned high = on | ((unsigned)(r.b >> shift) & 15u) << 4;
    scan.words[word] = scan.glyphs[digit][high | ((unsigned)(r.a >> shift) & 15u)];
    scan.words[word + 1] = point;
    word += 1 + (high == (SCAN_ON | 2u << 4));
    if (--digit < scan_end) [[unlikely]] {
      for (int k = word; k < CLASSIC_DISPLAY_WORDS; k++) scan.words[k] = 0;
      memcpy(words, scan.words, sizeof(uint64_t) * CLASSIC_DISPLAY_WORDS);
      sim->display_word_count = CLASSIC_DISPLAY_WORDS;
      sim->cycle_count = first_cycle + (uint64_t)i + 1;
      sim_send_display(sim);
      digit = scan_start;
      word = 0;
      word_excess = 0;
    }
  }
  r.del_rom_flag = pending & 1;
  r.del_group_flag = (uint8_t)(pending >> 1);
  regs_store(&r, cpu);
  cpu->inst_address = (uint16_t)address;
  // The word after the last one made holds a decimal point put there ahead
  // of time; it keeps what the display words hold until the scan reaches it.
  if (word < CLASSIC_DISPLAY_WORDS) scan.words[word] = words[word];
  memcpy(words, scan.words, sizeof(uint64_t) * CLASSIC_DISPLAY_WORDS);
  cpu->scan_digit = digit;
  cpu->scan_word = word + (word >= CLASSIC_DISPLAY_WORDS ? word_excess : 0);
  sim->cycle_count = first_cycle + (uint64_t)i;
  return i;
}

}  // namespace

classic_decoded_t classic_decode(const classic_state_t* cpu, unsigned opcode) {
  opcode &= CLASSIC_OPCODES - 1;
  return {(uint16_t)opcode, cpu->op_kind[opcode], (uint8_t)((opcode >> 2) & 7)};
}

int64_t classic_fast_burst(sim_t* sim, classic_state_t* cpu, int64_t n, const uint8_t* stop_map) {
  sync_marks(sim, cpu, stop_map);
  const bool forced = cpu->key_down || cpu->ext_flag[0] || cpu->ext_flag[1];
  return forced ? fast_burst<true>(sim, cpu, n) : fast_burst<false>(sim, cpu, n);
}
