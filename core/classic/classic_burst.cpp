// The Classic burst: instructions run from the predecoded ROM with the
// processor's registers in locals (the working registers packed one digit
// per nibble), exactly as classic_execute runs them one at a time. Words
// that the burst does not run itself (illegal words, the ones that print a
// message) go to their handler with the state written back around the call.
//
// The display scan is recorded, not drawn: the burst keeps the digits of A
// and B that the scan read only when a word changes digits already scanned
// (the others it reads from A and B as they are), and makes the display
// words at the scan's end and the burst's, exactly as the scan after every
// instruction makes them: for a whole scan only the words of the digits
// that differ from the scan before, none when nothing does.
#include <cstring>
#include <utility>

#include "core/classic/classic_scan.h"
#include "core/classic/classic_state.h"
#include "core/digit_packed.h"
#include "core/sim/sim.h"
#include "core/sim/sim_display_change.h"
#include "core/util/diagnostics.h"

namespace {

// The field masks in one row per field code (p, m, x, w, wp, ms, xs, s),
// 16 entries by p; a predecoded arithmetic word holds its row's first index.
struct classic_field_rows_t {
  digit_word_t m[8 * 16];
};

constexpr classic_field_rows_t classic_field_rows(const digit_field_masks_t& t) {
  classic_field_rows_t rows{};
  for (int f = 0; f < 8; f++)
    for (int p = 0; p < 16; p++) rows.m[f * 16 + p] = t.m[f][p];
  return rows;
}

constexpr classic_field_rows_t field_rows = classic_field_rows(digit_field_masks(
    {{DIGIT_FIELD_P, DIGIT_FIELD_P}, {3, 12}, {0, 2}, {0, 13}, {0, DIGIT_FIELD_P}, {3, 13}, {2, 2}, {13, 13}}));

// The processor state of a burst in memory: what the loop reads rarely, and
// the registers around a handler call.
struct classic_regs_t {
  digit_word_t a, b, c, d, e, f, m;
  uint32_t s;
  uint8_t p, carry, prev_carry, pc, rom, group, ret_pc, display_enable;
  uint8_t del_rom_flag, del_rom, del_group_flag, del_group;
  int32_t ram_addr;
  // The last "c -> data" of the burst, not yet unpacked into its register
  // (ram_held: the register, or -1): a program that stores C on every pass
  // unpacks it once.
  int32_t ram_held;
  digit_word_t ram_value;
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
  r->p = cpu->p & 15;
  r->carry = cpu->carry & 1;
  r->prev_carry = cpu->prev_carry & 1;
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
  r->ram_held = -1;
}

// The held data register written into the RAM.
inline void ram_release(classic_regs_t* r, classic_state_t* cpu) {
  if (r->ram_held < 0) return;
  digit_word_unpack(cpu->ram[r->ram_held], r->ram_value);
  r->ram_held = -1;
}

void regs_store(classic_regs_t* r, classic_state_t* cpu) {
  ram_release(r, cpu);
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

// D leaves the stack, which moves down: D = E, E = F (F stays).
inline digit_word_t stack_pop(classic_regs_t* r) {
  const digit_word_t top = r->d;
  r->d = r->e;
  r->e = r->f;
  return top;
}

// The predecoded row of a ROM.
inline const classic_decoded_t* bank_row(const classic_state_t* cpu, unsigned group, unsigned rom) {
  return cpu->decoded + ((group & 1) * 8 + (rom & 7)) * CLASSIC_DECODED_ROW;
}

// Whether a type-10 operation writes A or B, which the display scans.
constexpr bool arith_writes_ab(unsigned op) {
  switch (op) {
    case 1: case 8: case 9: case 12: case 17: case 20: case 22: case 23:
    case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31: return true;
    default: return false;
  }
}

// Type-10 arithmetic on the field m; false when the word needs its handler
// (a decimal operand digit above 9). The carry out goes into bit 0 of *cy.
template <unsigned Op>
[[gnu::always_inline]] inline bool run_arith(digit_word_t& a, digit_word_t& b, digit_word_t& c, unsigned& cy,
                                             digit_word_t m) {
  uint8_t k = 0;
  bool ok = true;
  switch (Op) {
    case 0: k = (b & m) != 0; break;                                   // if b[f] = 0
    case 1: b &= ~m; break;                                            // 0 -> b
    case 2: k = digit_word_less(a, c, m); break;                       // if a >= c
    case 3: k = (c & m) == 0; break;                                   // if c[f] >= 1
    case 4: c = digit_word_copy(c, b, m); break;                       // b -> c
    case 5: ok = digit_word_sub_dec(&c, 0, c, m, &k); break;           // 0 - c -> c
    case 6: c &= ~m; break;                                            // 0 -> c
    case 7: k = 1; ok = digit_word_sub_dec(&c, 0, c, m, &k); break;    // 0 - c - 1 -> c
    case 8: a = digit_word_shift_left(a, m); break;                    // shift left a
    case 9: b = digit_word_copy(b, a, m); break;                       // a -> b
    case 10: ok = digit_word_sub_dec(&c, a, c, m, &k); break;          // a - c -> c
    case 11: k = 1; ok = digit_word_sub_dec(&c, c, 0, m, &k); break;   // c - 1 -> c
    case 12: a = digit_word_copy(a, c, m); break;                      // c -> a
    case 13: k = (c & m) != 0; break;                                  // if c[f] = 0
    case 14: ok = digit_word_add_dec(&c, a, c, m, &k); break;          // a + c -> c
    case 15: k = 1; ok = digit_word_add_dec(&c, c, 0, m, &k); break;   // c + 1 -> c
    case 16: k = digit_word_less(a, b, m); break;                      // if a >= b
    case 17: digit_word_exchange(&b, &c, m); break;                    // b exchange c
    case 18: c = digit_word_shift_right(c, m); break;                  // shift right c
    case 19: k = (a & m) == 0; break;                                  // if a[f] >= 1
    case 20: b = digit_word_shift_right(b, m); break;                  // shift right b
    case 21: ok = digit_word_add_dec(&c, c, c, m, &k); break;          // c + c -> c
    case 22: a = digit_word_shift_right(a, m); break;                  // shift right a
    case 23: a &= ~m; break;                                           // 0 -> a
    case 24: ok = digit_word_sub_dec(&a, a, b, m, &k); break;          // a - b -> a
    case 25: digit_word_exchange(&a, &b, m); break;                    // a exchange b
    case 26: ok = digit_word_sub_dec(&a, a, c, m, &k); break;          // a - c -> a
    case 27: k = 1; ok = digit_word_sub_dec(&a, a, 0, m, &k); break;   // a - 1 -> a
    case 28: ok = digit_word_add_dec(&a, a, b, m, &k); break;          // a + b -> a
    case 29: digit_word_exchange(&a, &c, m); break;                    // a exchange c
    case 30: ok = digit_word_add_dec(&a, a, c, m, &k); break;          // a + c -> a
    default: k = 1; ok = digit_word_add_dec(&a, a, 0, m, &k); break;   // a + 1 -> a
  }
  if (ok) cy |= k;
  return ok;
}

// The breakpoint marks of the predecoded ROM made to match the stop map:
// the old marks cleared through their list, the new ones set from the map.
void sync_marks(sim_t* sim, classic_state_t* cpu, const uint8_t* stop_map) {
  if (!stop_map && !cpu->decoded_marked) return;
  if (stop_map && cpu->decoded_marked && cpu->decoded_marks_version == sim->breakpoint_map_version) return;
  if (!cpu->decoded_marks) cpu->decoded_marks = (uint16_t*)alloc_zeroed(sizeof(uint16_t) * CLASSIC_ROM_WORDS);
  const int old_count = cpu->decoded_mark_count;
  cpu->decoded_mark_count = 0;
  for (int k = 0; k < old_count; k++) {
    const unsigned a = cpu->decoded_marks[k];
    *classic_decoded_at(cpu, a) = classic_decode(cpu, cpu->rom_words[a]);
  }
  for (int byte = 0; stop_map && byte < CLASSIC_ROM_WORDS / 8; byte++) {
    if (!stop_map[byte]) continue;
    for (int bit = 0; bit < 8; bit++) {
      if (!((stop_map[byte] >> bit) & 1)) continue;
      const int a = byte * 8 + bit;
      classic_decoded_at(cpu, a)->kind = CLASSIC_KIND_STOP;
      cpu->decoded_marks[cpu->decoded_mark_count++] = (uint16_t)a;
    }
  }
  cpu->decoded_marked = stop_map != nullptr;
  cpu->decoded_marks_version = sim->breakpoint_map_version;
}

// What the display scan of a burst has read: the digits of A and B kept as
// they were when they were scanned, for the digits that a later write
// changed; the digits in `live` are read from A and B as they are now
// (they are still to be scanned, or no write changed them since). Only a
// word that changes digits already scanned keeps digits, so a scan costs
// nothing per word.
struct scan_read_t {
  digit_word_t a, b, live;
};

// Before a write of A or B by the word that scans `digit`: the digits
// scanned before it kept as A and B hold them now.
[[gnu::always_inline]] inline void scan_keep(scan_read_t* sr, digit_word_t a, digit_word_t b, int64_t digit) {
  const digit_word_t rest = digits_below.m[digit + 1];
  const digit_word_t m = sr->live & ~rest;
  sr->a ^= (sr->a ^ a) & m;
  sr->b ^= (sr->b ^ b) & m;
  sr->live &= rest;
}

// Whether a write by the word that scans `digit` changed (by da and db)
// digits scanned before it that are not kept yet: only then must they be
// kept, as they were before the write.
inline bool scan_changed(const scan_read_t& sr, digit_word_t da, digit_word_t db, int64_t digit) {
  return ((da | db) & sr.live & ~digits_below.m[digit + 1]) != 0;
}

// The digits the scan reads (or read) of a register now holding `now`.
inline digit_word_t scan_digits(digit_word_t kept, digit_word_t now, digit_word_t live) {
  return kept ^ ((kept ^ now) & live);
}

// The words of the digits from..to (downwards) from *word on, as the step
// path makes them.
void scan_replay(uint64_t* words, const uint64_t* cg, digit_word_t a, digit_word_t b, int from, int to, bool on,
                 int* word) {
  for (int i = from; i >= to; i--)
    classic_scan_one(words, cg, i, digit_word_digit(a, i), digit_word_digit(b, i), on, word);
}

// Where the part of the scan not yet made into words began: its first
// digit and word.
struct scan_segment_t {
  int digit, word;
};

// The scanned digits down to digit + 1 (of a and b as the scan read them)
// made into words; the segment then begins at digit. The display words no longer
// hold the words of one whole scan.
[[gnu::noinline]] void scan_flush(sim_t* sim, classic_state_t* cpu, digit_word_t a, digit_word_t b,
                                  scan_segment_t* seg, int digit, bool on) {
  if (seg->digit <= digit) return;
  scan_replay(sim->display_words, classic_char_gen(sim), a, b, seg->digit, digit + 1, on, &seg->word);
  seg->digit = digit;
  cpu->shown_valid = false;
}

// The words a digit takes by B digit x 16 + A digit: two with its decimal
// point (B digit 2), else one.
struct scan_advance_t {
  uint8_t words[256];
};
constexpr scan_advance_t scan_advance_table() {
  scan_advance_t t{};
  for (int i = 0; i < 256; i++) t.words[i] = (uint8_t)(i >> 4 == 2 ? 2 : 1);
  return t;
}
constexpr scan_advance_t scan_advance = scan_advance_table();

// One digit of a whole scan that began at word 0 with the display on: its
// word from the glyph table of its position, and a decimal point ahead in
// the next word, which the next digit's word replaces unless this one shows
// a point. The buffer has room past the 15 display words for every store.
// The table's index is B's digit x 16 + A's digit, taken from the bytes of
// the registers that hold digit I (for an odd I, B's byte masked to its
// high nibble is the B part as it stands).
template <int I>
[[gnu::always_inline]] inline void scan_build_digit(uint64_t*& out, digit_word_t a, digit_word_t b,
                                                    const uint64_t* glyphs, uint64_t point) {
  const unsigned ab = (unsigned)(a >> (8 * (I / 2))) & 0xFFu, bb = (unsigned)(b >> (8 * (I / 2))) & 0xFFu;
  const unsigned row = I % 2 ? bb & 0xF0u : (bb << 4) & 0xF0u;
  const unsigned digit = I % 2 ? ab >> 4 : ab & 15u;
  out[0] = glyphs[(I == 2 || I == 13 ? CLASSIC_SCAN_SIGN : 0) + (row | digit)];
  out[1] = point;
  out += scan_advance.words[row | digit];
}

template <int... I>
[[gnu::always_inline]] inline uint64_t* scan_build_digits(uint64_t* out, digit_word_t a, digit_word_t b,
                                                          const uint64_t* glyphs, uint64_t point,
                                                          std::integer_sequence<int, I...>) {
  (scan_build_digit<DIGIT_REG_DIGITS - 1 - I>(out, a, b, glyphs, point), ...);
  return out;
}

// The words of a whole scan of digits 13..0 that read a and b into the
// display words, from the glyph table of the burst's character generator.
[[gnu::noinline]] void scan_build(sim_t* sim, const uint64_t* glyphs, uint64_t point, digit_word_t a,
                                  digit_word_t b, bool on) {
  if (!on) {
    memset(sim->display_words, 0, sizeof(uint64_t) * CLASSIC_DISPLAY_WORDS);
    return;
  }
  uint64_t out[2 * CLASSIC_DISPLAY_WORDS + 2];
  // 14 digits reach word 14 at least: only that word can be left over, holding
  // a decimal point put there ahead.
  const uint64_t* end = scan_build_digits(out, a, b, glyphs, point, std::make_integer_sequence<int, DIGIT_REG_DIGITS>());
  if (end == out + DIGIT_REG_DIGITS) out[DIGIT_REG_DIGITS] = 0;
  memcpy(sim->display_words, out, sizeof(uint64_t) * CLASSIC_DISPLAY_WORDS);
}

// Where a digit's words start in the glyph table: the sign positions 2 and
// 13 have their own.
struct sign_offset_t {
  uint16_t at[DIGIT_REG_DIGITS];
};
constexpr sign_offset_t sign_offset_table() {
  sign_offset_t t{};
  for (int i = 0; i < DIGIT_REG_DIGITS; i++) t.at[i] = i == 2 || i == 13 ? CLASSIC_SCAN_SIGN : 0;
  return t;
}
constexpr sign_offset_t sign_offset = sign_offset_table();

// The digits of B that are 2 (a digit with its decimal point, which takes
// two words), as a one in the low bit of each such digit.
inline digit_word_t point_digits(digit_word_t b) {
  const digit_word_t x = b ^ (DIGIT_WORD_ONES * 2);
  return ~(x | x >> 1 | x >> 2 | x >> 3) & DIGIT_WORD_ONES;
}

// The words of a whole scan that read a and b with the display switch `on`,
// made only as far as they differ from the ones the display words hold:
// nothing when the scan read what the last one did; when only digits
// changed whose decimal points stay where they were, those digits' words;
// else all of them. Returns what it knows of the words against the ones
// already there (SIM_DISPLAY_SAME, UNKNOWN or NEW).
[[gnu::always_inline]] inline uint8_t scan_whole(sim_t* sim, classic_state_t* cpu, const uint64_t* glyphs, uint64_t point, digit_word_t a,
                digit_word_t b, bool on) {
  const uint64_t* cg = classic_char_gen(sim);
  if (!on) a = b = 0;  // what a dark display shows does not depend on them
  if (cpu->shown_valid && cpu->shown_on == on && cpu->shown_cg == cg) {
    const digit_word_t db = b ^ cpu->shown_b;
    digit_word_t changed = (a ^ cpu->shown_a) | db;
    if (!changed) return SIM_DISPLAY_SAME;
    if (!db || point_digits(b) == point_digits(cpu->shown_b)) {
      uint64_t* words = sim->display_words;
      cpu->shown_a = a;
      cpu->shown_b = b;
      uint64_t differ = 0;
      do {
        const unsigned at = (unsigned)__builtin_ctzll(changed) & ~3u;  // 4 x the digit
        changed &= ~((digit_word_t)15 << at);
        const unsigned w = cpu->shown_word[at / 4];
        const unsigned row = (unsigned)(b >> at) & 15, digit = (unsigned)(a >> at) & 15;
        if (w < CLASSIC_DISPLAY_WORDS) {
          const uint64_t g = glyphs[sign_offset.at[at / 4] + row * 16 + digit];
          differ |= words[w] ^ g;
          words[w] = g;
        }
      } while (changed);
      return differ ? SIM_DISPLAY_NEW : SIM_DISPLAY_SAME;
    }
  }
  scan_build(sim, glyphs, point, a, b, on);
  int w = 0;
  for (int i = DIGIT_REG_DIGITS - 1; i >= 0; i--) {
    cpu->shown_word[i] = (uint8_t)w;
    w += digit_word_digit(b, i) == 2 ? 2 : 1;
  }
  cpu->shown_a = a;
  cpu->shown_b = b;
  cpu->shown_on = on;
  cpu->shown_cg = cg;
  cpu->shown_valid = true;
  return SIM_DISPLAY_UNKNOWN;
}

// Where the program counter went by a jump: the word that jumped and the
// entry it went to. While the entry in use is still the one jumped to, the
// last word run is the jump; otherwise the word before the entry in use.
struct last_jump_t {
  const classic_decoded_t* from;
  const classic_decoded_t* to;
};

inline const classic_decoded_t* last_word(const last_jump_t& j, const classic_decoded_t* ep) {
  return ep == j.to ? j.from : ep - 1;
}

// A word run by its handler: the state written back around the call. ep is
// the entry after the word; returns the entry of the next word.
[[gnu::noinline]] const classic_decoded_t* run_handler(sim_t* sim, classic_state_t* cpu, classic_regs_t* r,
                                                       const classic_decoded_t* ep,
                                                       const classic_decoded_t* bank, uint64_t cycle,
                                                       unsigned opcode) {
  r->pc = (uint8_t)(ep - bank);
  r->del_rom_flag = r->del_group_flag = 0;
  regs_store(r, cpu);
  cpu->inst_address = (uint16_t)classic_decoded_address(cpu, ep - 1);
  sim->cycle_count = cycle;
  cpu->op_table[opcode](cpu, (int)opcode);
  regs_load(r, cpu);
  return bank_row(cpu, r->group, r->rom) + r->pc;
}

// Every word ends with its own copy of the dispatch; GCC would otherwise
// merge them into one shared jump, a jump more per word.
#if defined(__clang__)
#define CLASSIC_OWN_DISPATCH
#else
#define CLASSIC_OWN_DISPATCH [[gnu::optimize("no-crossjumping")]]
#endif

template <bool Forced>
CLASSIC_OWN_DISPATCH int64_t fast_burst(sim_t* sim, classic_state_t* cpu, int64_t n) {
  classic_regs_t r;
  regs_load(&r, cpu);
  const uint32_t forced = (cpu->key_down ? 1u << 0 : 0) | (cpu->ext_flag[0] ? 1u << 3 : 0) |
                          (cpu->ext_flag[1] ? 1u << 11 : 0);
  // The working registers, status, pointer and carries in locals; the carry
  // of each instruction in bit 0 of cy, shifted up at every word, so that
  // bit 1 is the previous instruction's.
  digit_word_t a = r.a, b = r.b, c = r.c;
  uint32_t s = r.s;
  unsigned p = r.p;
  unsigned cy = (unsigned)r.prev_carry << 1 | r.carry;
  const classic_decoded_t* bank = bank_row(cpu, r.group, r.rom);
  const classic_decoded_t* ep = bank + r.pc;  // the entry of the next word
  last_jump_t jump = {classic_decoded_at(cpu, cpu->inst_address & (CLASSIC_ROM_WORDS - 1)), ep};
  // The delayed selects pending: bit 0 rom, bit 1 group (their values in r).
  unsigned pending = r.del_rom_flag | (r.del_group_flag << 1);

  const int scan_start = cpu->scan_start, scan_end = cpu->scan_end;
  const bool whole_scans = scan_start == DIGIT_REG_DIGITS - 1 && scan_end == 0;
  int64_t digit = cpu->scan_digit;
  scan_segment_t seg = {cpu->scan_digit, cpu->scan_word};
  scan_read_t sr = {0, 0, digits_below.m[cpu->scan_digit + 1]};
  const digit_word_t scan_all = digits_below.m[scan_start + 1];  // the digits of a whole scan
  const uint64_t* const glyphs = classic_scan_glyphs(cpu, classic_char_gen(sim));
  const uint64_t point = classic_char_gen(sim)[CLASSIC_CHAR_POINT];

  // The dispatch: one entry per kind, in the order of classic_kind_t.
  static const void* const kinds[] = {
      &&k0, &&k1, &&k2, &&k3, &&k4, &&k5, &&k6, &&k7, &&k8, &&k9, &&k10, &&k11, &&k12, &&k13, &&k14, &&k15,
      &&k16, &&k17, &&k18, &&k19, &&k20, &&k21, &&k22, &&k23, &&k24, &&k25, &&k26, &&k27, &&k28, &&k29, &&k30,
      &&k31, &&jsb, &&go_to, &&nop, &&set_s, &&clear_s, &&test_s, &&set_p, &&test_p, &&load_constant, &&dec_p,
      &&inc_p, &&clear_status, &&select_rom, &&delayed_rom, &&delayed_group, &&return_, &&keys_to_rom,
      &&display_toggle, &&display_off, &&c_exchange_m, &&m_to_c, &&c_to_stack, &&stack_to_a, &&down_rotate,
      &&clear_registers, &&data_address, &&c_to_data, &&data_to_c, &&exact, &&stop_here, &&wrap};
  static_assert(sizeof kinds / sizeof kinds[0] == CLASSIC_KIND_WRAP + 1, "one entry per kind");

  uint64_t cycle = sim->cycle_count;
  int64_t left = n;
  bool halted = false;
  // Passes of words, each up to the end of the scan or of the burst; the
  // digit counts the words. A delayed select ends its pass, and the next
  // pass runs the one word after which the select takes effect.
  while (left > 0) {
    const unsigned delayed = pending;
    pending = 0;
    // The selects taken at the pass's end, as they were before its word (which
    // may be a delayed select itself).
    uint8_t del_rom = 0, del_group = 0;
    const int64_t first = digit;
    int64_t stop = scan_end;
    if (delayed) {
      stop = digit;
      del_rom = r.del_rom;
      del_group = r.del_group;
    } else if (left < digit - scan_end + 1) stop = digit - left + 1;

#define CLASSIC_DISPATCH \
  cy <<= 1;              \
  goto* kinds[(ep++)->kind]
#define CLASSIC_NEXT                 \
  if (--digit < stop) goto pass_end; \
  CLASSIC_DISPATCH
// Before a word writes A or B: what the scan read of them so far kept.
#define CLASSIC_AB_WRITE scan_keep(&sr, a, b, digit)
#define CLASSIC_WORD_START \
  if (Forced) s |= forced
#define CLASSIC_JUMP(target) \
  jump.from = ep - 1;        \
  ep = bank + (target);      \
  jump.to = ep
#define CLASSIC_ARITH(n)                                                  \
  k##n : {                                                                \
    CLASSIC_WORD_START;                                                   \
    const digit_word_t m = field_rows.m[ep[-1].operand + p];              \
    [[maybe_unused]] const digit_word_t a0 = a, b0 = b;                   \
    if (!m || !run_arith<n>(a, b, c, cy, m)) [[unlikely]] goto handler;   \
    if constexpr (arith_writes_ab(n))                                     \
      if (scan_changed(sr, a0 ^ a, b0 ^ b, digit)) [[unlikely]]            \
        scan_keep(&sr, a0, b0, digit);                                    \
    CLASSIC_NEXT;                                                         \
  }

    CLASSIC_DISPATCH;
    // clang-format off
    CLASSIC_ARITH(0) CLASSIC_ARITH(1) CLASSIC_ARITH(2) CLASSIC_ARITH(3)
    CLASSIC_ARITH(4) CLASSIC_ARITH(5) CLASSIC_ARITH(6) CLASSIC_ARITH(7)
    CLASSIC_ARITH(8) CLASSIC_ARITH(9) CLASSIC_ARITH(10) CLASSIC_ARITH(11)
    CLASSIC_ARITH(12) CLASSIC_ARITH(13) CLASSIC_ARITH(14) CLASSIC_ARITH(15)
    CLASSIC_ARITH(16) CLASSIC_ARITH(17) CLASSIC_ARITH(18) CLASSIC_ARITH(19)
    CLASSIC_ARITH(20) CLASSIC_ARITH(21) CLASSIC_ARITH(22) CLASSIC_ARITH(23)
    CLASSIC_ARITH(24) CLASSIC_ARITH(25) CLASSIC_ARITH(26) CLASSIC_ARITH(27)
    CLASSIC_ARITH(28) CLASSIC_ARITH(29) CLASSIC_ARITH(30) CLASSIC_ARITH(31)
    // clang-format on
  jsb:
    CLASSIC_WORD_START;
    r.ret_pc = (uint8_t)(ep - bank);
    CLASSIC_JUMP(ep[-1].operand);
    CLASSIC_NEXT;
  go_to:
    CLASSIC_WORD_START;
    if (!(cy & 2)) {
      CLASSIC_JUMP(ep[-1].operand);
    }
    CLASSIC_NEXT;
  nop:
    CLASSIC_WORD_START;
    CLASSIC_NEXT;
  set_s:
    CLASSIC_WORD_START;
    s |= 1u << ep[-1].operand;
    CLASSIC_NEXT;
  clear_s:
    CLASSIC_WORD_START;
    s &= ~(1u << ep[-1].operand);
    CLASSIC_NEXT;
  test_s:
    CLASSIC_WORD_START;
    cy |= (s >> ep[-1].operand) & 1;
    CLASSIC_NEXT;
  set_p:
    CLASSIC_WORD_START;
    p = ep[-1].operand;
    CLASSIC_NEXT;
  test_p:
    CLASSIC_WORD_START;
    cy |= p == ep[-1].operand;
    CLASSIC_NEXT;
  load_constant:
    CLASSIC_WORD_START;
    if (p < DIGIT_REG_DIGITS) c = (c & ~((digit_word_t)15 << (4 * p))) | ((digit_word_t)ep[-1].operand << (4 * p));
    p = (p - 1) & 15;
    CLASSIC_NEXT;
  dec_p:
    CLASSIC_WORD_START;
    p = (p - 1) & 15;
    CLASSIC_NEXT;
  inc_p:
    CLASSIC_WORD_START;
    p = (p + 1) & 15;
    CLASSIC_NEXT;
  clear_status:
    s = 0;
    CLASSIC_NEXT;
  select_rom : {
    CLASSIC_WORD_START;
    r.rom = ep[-1].operand;
    const classic_decoded_t* row = bank_row(cpu, r.group, r.rom);
    jump.from = ep - 1;
    ep = row + (ep - bank);
    jump.to = ep;
    bank = row;
    CLASSIC_NEXT;
  }
  delayed_rom:
    CLASSIC_WORD_START;
    r.del_rom = ep[-1].operand;
    pending |= 1;
    stop = digit;
    CLASSIC_NEXT;
  delayed_group:
    CLASSIC_WORD_START;
    r.del_group = ep[-1].operand;
    pending |= 2;
    stop = digit;
    CLASSIC_NEXT;
  return_:
    CLASSIC_WORD_START;
    CLASSIC_JUMP(r.ret_pc);
    CLASSIC_NEXT;
  keys_to_rom:
    CLASSIC_WORD_START;
    if (cpu->key_buf < 0 || cpu->key_buf >= CLASSIC_NO_KEY) [[unlikely]] goto handler;
    CLASSIC_JUMP(cpu->key_buf);
    CLASSIC_NEXT;
  display_toggle:
    CLASSIC_WORD_START;
    scan_flush(sim, cpu, scan_digits(sr.a, a, sr.live), scan_digits(sr.b, b, sr.live), &seg, (int)digit,
               r.display_enable);
    r.display_enable ^= 1;
    CLASSIC_NEXT;
  display_off:
    CLASSIC_WORD_START;
    if (r.display_enable)
      scan_flush(sim, cpu, scan_digits(sr.a, a, sr.live), scan_digits(sr.b, b, sr.live), &seg, (int)digit, true);
    r.display_enable = 0;
    CLASSIC_NEXT;
  c_exchange_m:
    CLASSIC_WORD_START;
    digit_word_exchange(&c, &r.m, DIGIT_WORD_ALL);
    CLASSIC_NEXT;
  m_to_c:
    CLASSIC_WORD_START;
    c = r.m;
    CLASSIC_NEXT;
  c_to_stack:
    CLASSIC_WORD_START;
    r.f = r.e;
    r.e = r.d;
    r.d = c;
    CLASSIC_NEXT;
  stack_to_a:
    CLASSIC_WORD_START;
    CLASSIC_AB_WRITE;
    a = stack_pop(&r);
    CLASSIC_NEXT;
  down_rotate : {
    CLASSIC_WORD_START;
    const digit_word_t t = c;
    c = stack_pop(&r);
    r.f = t;
    CLASSIC_NEXT;
  }
  clear_registers:
    CLASSIC_WORD_START;
    CLASSIC_AB_WRITE;
    a = b = c = r.d = r.e = r.f = r.m = 0;
    CLASSIC_NEXT;
  data_address : {
    CLASSIC_WORD_START;
    int addr = (int)digit_word_digit(c, 12);
    if ((cpu->variant & CLASSIC_VARIANT_RAM100) && digit_word_digit(c, 0) != 0)
      addr = 16 * addr + (int)digit_word_digit(c, 11);
    if (addr >= cpu->ram_count) [[unlikely]] goto handler;  // the handler reports it
    r.ram_addr = addr;
    CLASSIC_NEXT;
  }
  c_to_data:
    CLASSIC_WORD_START;
    if (r.ram_addr < 0 || r.ram_addr >= cpu->ram_count) [[unlikely]] goto handler;
    if (r.ram_held != r.ram_addr) ram_release(&r, cpu);
    r.ram_held = r.ram_addr;
    r.ram_value = c;
    CLASSIC_NEXT;
  data_to_c:
    CLASSIC_WORD_START;
    if (r.ram_addr < 0 || r.ram_addr >= cpu->ram_count) [[unlikely]] goto handler;
    c = r.ram_held == r.ram_addr ? r.ram_value : digit_word_pack(cpu->ram[r.ram_addr]);
    CLASSIC_NEXT;
  exact:
    CLASSIC_WORD_START;
    goto handler;
  stop_here:
    // Stopped before the word: nothing of it has run.
    ep--;
    cy >>= 1;
    halted = true;
    goto pass_end;
  wrap:
    // Past the ROM's last word: the program counter wraps to 0.
    jump.from = last_word(jump, ep - 1);
    ep = bank;
    jump.to = ep;
    cy >>= 1;
    CLASSIC_DISPATCH;
  handler : {
    CLASSIC_AB_WRITE;  // the handler may write them
    r.a = a;
    r.b = b;
    r.c = c;
    r.s = s;
    r.p = (uint8_t)p;
    r.carry = 0;  // as the handler finds it
    r.prev_carry = (cy >> 1) & 1;
    jump.from = ep - 1;
    ep = run_handler(sim, cpu, &r, ep, bank, cycle + (uint64_t)(first - digit), ep[-1].opcode);
    jump.to = ep;
    bank = bank_row(cpu, r.group, r.rom);
    a = r.a;
    b = r.b;
    c = r.c;
    s = r.s;
    p = r.p;
    cy = (cy & ~1u) | r.carry;
    CLASSIC_NEXT;
  }
#undef CLASSIC_ARITH
#undef CLASSIC_JUMP
#undef CLASSIC_WORD_START
#undef CLASSIC_NEXT
#undef CLASSIC_AB_WRITE
#undef CLASSIC_DISPATCH

  pass_end:
    left -= first - digit;
    cycle += (uint64_t)(first - digit);
    if (delayed) {
      if (halted) {
        pending = delayed;  // the word after the select did not run
      } else {
        if (delayed & 2) r.group = del_group;
        if (delayed & 1) r.rom = del_rom;
        const classic_decoded_t* row = bank_row(cpu, r.group, r.rom);
        jump.from = last_word(jump, ep);
        ep = row + (ep - bank);
        jump.to = ep;
        bank = row;
      }
    }
    if (digit < scan_end) {
      const digit_word_t sa = scan_digits(sr.a, a, sr.live), sb = scan_digits(sr.b, b, sr.live);
      if (whole_scans && seg.digit == scan_start && seg.word == 0) {
        sim->display_changed = scan_whole(sim, cpu, glyphs, point, sa, sb, r.display_enable);
      } else {
        int w = seg.word;
        scan_replay(sim->display_words, classic_char_gen(sim), sa, sb, seg.digit, scan_end, r.display_enable, &w);
        for (int k = w; k < CLASSIC_DISPLAY_WORDS; k++) sim->display_words[k] = 0;
        cpu->shown_valid = false;
      }
      sim->display_word_count = CLASSIC_DISPLAY_WORDS;
      sim->cycle_count = cycle;
      sim_send_display(sim);
      sim->display_changed = SIM_DISPLAY_UNKNOWN;
      digit = seg.digit = scan_start;
      seg.word = 0;
      sr.live = scan_all;
    }
    if (halted) break;
  }

  r.a = a;
  r.b = b;
  r.c = c;
  r.s = s;
  r.p = (uint8_t)p;
  r.carry = cy & 1;
  r.prev_carry = (cy >> 1) & 1;
  r.pc = (uint8_t)(ep - bank);
  r.del_rom_flag = pending & 1;
  r.del_group_flag = (uint8_t)(pending >> 1);
  regs_store(&r, cpu);
  cpu->inst_address = (uint16_t)classic_decoded_address(cpu, last_word(jump, ep));
  scan_flush(sim, cpu, scan_digits(sr.a, a, sr.live), scan_digits(sr.b, b, sr.live), &seg, (int)digit,
               r.display_enable);
  cpu->scan_digit = digit;
  cpu->scan_word = seg.word;
  sim->cycle_count = cycle;
  return n - left;
}

}  // namespace

const uint64_t* classic_scan_glyphs(classic_state_t* cpu, const uint64_t* cg) {
  if (cpu->scan_glyphs && cpu->scan_glyphs_of == cg) return cpu->scan_glyphs;
  if (!cpu->scan_glyphs) cpu->scan_glyphs = (uint64_t*)alloc_zeroed(sizeof(uint64_t) * 2 * CLASSIC_SCAN_SIGN);
  for (int sign = 0; sign < 2; sign++) {
    uint64_t* t = cpu->scan_glyphs + sign * CLASSIC_SCAN_SIGN;
    for (unsigned mask = 0; mask < 16; mask++)
      for (unsigned digit = 0; digit < 16; digit++) {
        uint64_t w = 0;
        if (mask <= 7) w = sign ? (digit > 7 ? cg[CLASSIC_CHAR_MINUS] : 0) : cg[CLASSIC_CHAR_ZERO + digit];
        t[mask * 16 + digit] = w;
      }
  }
  cpu->scan_glyphs_of = cg;
  return cpu->scan_glyphs;
}

classic_decoded_t classic_decode(const classic_state_t* cpu, unsigned opcode) {
  opcode &= CLASSIC_OPCODES - 1;
  uint8_t kind = cpu->op_kind[opcode];
  unsigned operand = opcode >> 6;  // n of a type-00 word
  switch (kind) {
    case CLASSIC_KIND_JSB:
    case CLASSIC_KIND_GOTO: operand = opcode >> 2; break;
    case CLASSIC_KIND_SELECT_ROM:
    case CLASSIC_KIND_DELAYED_ROM: operand = opcode >> 7; break;
    case CLASSIC_KIND_DELAYED_GROUP: operand = (opcode >> 7) & 1; break;
    case CLASSIC_KIND_SET_S:
    case CLASSIC_KIND_CLEAR_S:
    case CLASSIC_KIND_TEST_S:
      if (operand >= CLASSIC_STATUS_BITS) kind = CLASSIC_KIND_EXACT;  // the handler warns
      break;
    default:
      if (kind <= CLASSIC_KIND_ARITH_LAST) operand = ((opcode >> 2) & 7) * 16;
      break;
  }
  return {(uint16_t)opcode, kind, (uint8_t)operand};
}

void classic_predecode_word(classic_state_t* cpu, unsigned address) {
  classic_decoded_t* e = classic_decoded_at(cpu, address);
  const bool marked = e->kind == CLASSIC_KIND_STOP;
  *e = classic_decode(cpu, cpu->rom_words[address]);
  if (marked) e->kind = CLASSIC_KIND_STOP;
}

void classic_predecode(classic_state_t* cpu) {
  for (unsigned a = 0; a < CLASSIC_ROM_WORDS; a++) *classic_decoded_at(cpu, a) = classic_decode(cpu, cpu->rom_words[a]);
  for (unsigned row = 0; row < CLASSIC_ROM_WORDS / 256; row++)
    cpu->decoded[row * CLASSIC_DECODED_ROW + 256] = {0, CLASSIC_KIND_WRAP, 0};
  cpu->decoded_mark_count = 0;
  cpu->decoded_marked = false;
}

int64_t classic_fast_burst(sim_t* sim, classic_state_t* cpu, int64_t n, const uint8_t* stop_map) {
  sync_marks(sim, cpu, stop_map);
  const bool forced = cpu->key_down || cpu->ext_flag[0] || cpu->ext_flag[1];
  return forced ? fast_burst<true>(sim, cpu, n) : fast_burst<false>(sim, cpu, n);
}
