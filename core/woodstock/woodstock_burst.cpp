// The Woodstock burst: words run from the predecoded ROM of the bank in
// effect with the ACT's registers in locals (the digit registers packed one
// digit per nibble), exactly as the step function runs them one at a time.
//
// The words run in an inner loop that does per word only what the word
// itself needs: one fetch, one jump to the kind's code, the program counter,
// the carries and the word count. Everything else happens at a boundary
// between words, where the inner loop stops only when it must: a display
// scan complete, a bank select or a page change, a delayed ROM select, the
// PICK counting down, a word that goes to its handler, the end of the burst.
// - The bank in effect is found again at those boundaries and at the first
//   word of a 1K page (a mark of the predecoded word).
// - Breakpoints and the idle address are marks of the predecoded words too.
// - The display scan is made up later from the cycle count: a write of A or
//   B keeps the digits scanned before it only when it changed them, and the
//   steps are run only before a word changes the display switch, before a
//   handler, at the end of a scan and at the end of the burst. A scan during
//   which nothing the display shows changed, after a scan that was just as
//   quiet, gives the words already there; a scan that ran whole after one
//   that did too remakes only the words of the digits that changed.
// - The sensed status bits only set bits that no word of the burst clears
//   but the status-clearing words, which set them again at once.
// - The changes of p are kept with the word count at which they were made.
// - The PICK's countdowns are made up from the word count too; the inner
//   loop stops at the word whose countdown prints a line. The PICK's tests
//   and the CRC's flag words (without a card in the reader) run in the burst.
// A word the burst does not run itself goes to its handler with the state
// written back, and ends as the step function ends it. The boundaries (the
// scan's end, the bank and the PICK) and the handler are functions of their
// own; the burst itself is the dispatch loop.
#include <cstring>
#include <utility>

#include "core/digit_packed.h"
#include "core/sim/sim.h"
#include "core/sim/sim_display_change.h"
#include "core/woodstock/woodstock.h"
#include "core/woodstock/woodstock_crc.h"
#include "core/woodstock/woodstock_pick.h"
#include "core/woodstock/woodstock_scan.h"
#include "core/woodstock/woodstock_state.h"

namespace {

// The fields by code: p, wp, xs, x, s, m, w, ms.
constexpr digit_field_masks_t field_masks = digit_field_masks(
    {{DIGIT_FIELD_P, DIGIT_FIELD_P}, {0, DIGIT_FIELD_P}, {2, 2}, {0, 2}, {13, 13}, {3, 12}, {0, 13}, {3, 13}});

// The same as one table indexed by field x 16 + p.
struct flat_masks_t {
  digit_word_t m[128];
};
constexpr flat_masks_t flatten(const digit_field_masks_t& t) {
  flat_masks_t f{};
  for (int i = 0; i < 128; i++) f.m[i] = t.m[i / 16][i % 16];
  return f;
}
constexpr flat_masks_t flat_field_masks = flatten(field_masks);
constexpr const digit_word_t* field_mask = flat_field_masks.m;

// Test values of "if p = n" and "if p # n", and values of "p <- n", by n.
const uint8_t p_test_values[16] = {4, 8, 12, 2, 9, 1, 6, 3, 1, 13, 5, 0, 11, 10, 7, 4};
const uint8_t p_set_values[16] = {14, 4, 7, 8, 11, 2, 10, 12, 1, 3, 13, 6, 0, 9, 5, 14};

// The operand byte of an opcode in its predecoded word.
uint8_t decoded_operand(unsigned opcode) {
  switch (opcode & 3) {
    case 2: return (uint8_t)(((opcode >> 2) & 7) << 4);  // field x 16
    case 0: return (uint8_t)(opcode >> 6);
    default: return (uint8_t)(opcode >> 2);  // jsb, go to
  }
}

woodstock_decoded_t decoded_word(const woodstock_state_t* st, unsigned opcode) {
  return {(uint16_t)opcode, st->op_kind[opcode], decoded_operand(opcode)};
}

}  // namespace

void woodstock_decode_word(woodstock_state_t* st, int i) {
  const unsigned opcode = i < WOODSTOCK_BANKS * WOODSTOCK_ROM_WORDS ? st->rom_words[i] : 0;
  st->decoded[i] = decoded_word(st, opcode);
  if (st->decoded_marks[i]) st->decoded[i].kind = WS_KIND_MARKED;
}

void woodstock_decode_all(woodstock_state_t* st) {
  for (int i = 0; i <= WOODSTOCK_BANKS * WOODSTOCK_ROM_WORDS; i += WOODSTOCK_PAGE_WORDS)
    st->decoded_marks[i] |= WS_DECODED_PAGE;
  for (int i = 0; i <= WOODSTOCK_BANKS * WOODSTOCK_ROM_WORDS; i++) woodstock_decode_word(st, i);
}

namespace {

// The processor state of a burst in memory: the registers few words touch,
// and all of them around a handler call (the step function's view: p's
// changes as of word count p_changes_made).
struct ws_regs_t {
  digit_word_t a, b, c, y, z, t, m1, m2;
  uint32_t s, p, carry, prev_carry, pc;
  uint32_t p_changes;
  uint64_t p_changes_made;
  uint32_t inst_address;  // the address of the word that runs, or ran last
  uint64_t carry_before;  // the burst's word count of the carry before the last (see the burst)
  uint16_t stack[2];
  int32_t sp, ram_addr;
  int state;
  uint8_t f, decimal, del_rom_flag, del_rom, bank, display_enable;
};

// Data register access through the plain operations only.
inline bool ram_plain_load(const woodstock_state_t* st, int address) {
  return st->ram_present[address] && st->ram_read[address] == woodstock_ram_load_plain;
}
inline bool ram_plain_store(const woodstock_state_t* st, int address) {
  return st->ram_present[address] && st->ram_write[address] == woodstock_ram_store_plain;
}

// Sets or clears one mark of a predecoded word.
void set_mark(woodstock_state_t* st, int i, uint8_t mark, bool on) {
  const uint8_t before = st->decoded_marks[i];
  st->decoded_marks[i] = on ? (uint8_t)(before | mark) : (uint8_t)(before & ~mark);
  if (st->decoded_marks[i] != before) woodstock_decode_word(st, i);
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
        set_mark(st, bank * WOODSTOCK_ROM_WORDS + st->decoded_stop_list[k], WS_DECODED_STOP, false);
    st->decoded_stop_count = 0;
    for (int byte = 0; stop_map && byte < WOODSTOCK_ROM_WORDS / 8; byte++) {
      for (int bit = 0; stop_map[byte] && bit < 8; bit++) {
        if (!((stop_map[byte] >> bit) & 1)) continue;
        const int address = byte * 8 + bit;
        for (int bank = 0; bank < WOODSTOCK_BANKS; bank++)
          set_mark(st, bank * WOODSTOCK_ROM_WORDS + address, WS_DECODED_STOP, true);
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
    if (st->decoded_idle >= 0) set_mark(st, st->decoded_idle, WS_DECODED_IDLE, false);
    if (idle >= 0) set_mark(st, idle, WS_DECODED_IDLE, true);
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

// The display scan of a burst: its position as of word count `made` (the
// steps of the words before it are done), the count at which the running
// scan ends, and what tells whether a scan may keep the words it finds.
// Steps from `made` on are not made yet, but the digits of those up to the
// last record are kept as they were at their steps (in ra and rb, at their
// own places; `unrecorded` marks the digits of the scan not recorded yet):
// a write of A or B during a scan records the digits scanned since the last
// one instead of making their words, and the words are made at the scan's
// end, or before anything that may look at them.
enum : uint64_t { SCAN_UNKNOWN = ~0ull };
struct scan_t {
  uint64_t made;
  uint64_t past;  // digit + made: the step at word count k scans digit past - k
  digit_word_t unrecorded;
  digit_word_t ra, rb;
  uint64_t ends_at;   // the word count after the scan's last step
  uint64_t began_at;  // the word count at the running scan's first step (or unknown)
  uint64_t previous_began_at;  // the same for the scan before it
  uint64_t changed_at;  // the word count of the last change of what the display shows
  // What the last scan read (its digits of A and B and the display switch)
  // while the display words hold the words of that scan, made whole at its
  // end in this burst.
  digit_word_t shown_a, shown_b;
  bool shown_valid, shown_on;
  digit_word_t visible;  // the digits the scan reads
  digit_word_t watched;  // the same while the display is on, else none
  digit_word_t all;      // the digits from start down (unrecorded at a scan's start)
  int digit, word, start, end;
  uint64_t steps;  // steps of a whole scan
  bool d14;
  const uint64_t* glyphs;
  uint64_t g_minus, g_point;
  const uint64_t* char_gen;
};

void scan_load(scan_t* sc, const woodstock_state_t* st, uint64_t cycles) {
  sc->made = cycles;
  sc->past = cycles + (uint64_t)st->scan_digit;
  const int k = st->scan_digit + 1;
  sc->unrecorded = digits_below.m[k < 0 ? 0 : k > 16 ? 16 : k];
  sc->ra = sc->rb = 0;
  sc->digit = st->scan_digit;
  sc->word = st->scan_word;
  sc->start = st->scan_start;
  sc->end = st->scan_end;
  sc->d14 = st->display_14_digit != 0;
  sc->ends_at = cycles + (uint64_t)(sc->digit - sc->end + 1);
  // The running scan began before the burst.
  sc->began_at = sc->previous_began_at = SCAN_UNKNOWN;
  sc->changed_at = cycles;
  sc->shown_valid = false;
  sc->all = digits_below.m[sc->start + 1];
  sc->visible = sc->all & ~digits_below.m[sc->end];
  sc->steps = (uint64_t)(sc->start - sc->end + 1);
  sc->watched = st->display_enable ? sc->visible : 0;
  sc->char_gen = st->char_gen;
  sc->g_minus = st->char_gen[WS_CHAR_MINUS];
  sc->g_point = st->char_gen[WS_CHAR_POINT];
}

// The scan's last step done: the words after the last one stored cleared
// (unless they are known to be clear), handed over at word count `cycles`
// (`changed`: what is known of them against the last hand-off's, see
// sim_display_change.h), and the next scan begun.
[[gnu::always_inline]] inline void scan_hand_over(sim_t* sim, scan_t* sc, uint64_t cycles, bool clear = true,
                                                  uint8_t changed = SIM_DISPLAY_UNKNOWN) {
  for (int k = sc->word; clear && k < SIM_DISPLAY_WORDS; k++) sim->display_words[k] = 0;
  sim->display_word_count = SIM_DISPLAY_WORDS;
  sim->display_changed = changed;
  sim->cycle_count = cycles;
  sim_send_display(sim);
  sim->display_changed = SIM_DISPLAY_UNKNOWN;
  sc->word = 0;
  sc->digit = sc->start;
  sc->past = cycles + (uint64_t)sc->start;
  sc->unrecorded = sc->all;
  sc->previous_began_at = sc->began_at;
  sc->began_at = cycles;
  sc->ends_at = cycles + sc->steps;
}

// The digits of the steps up to `to` (within the running scan) not recorded
// yet kept as A and B hold them now: the steps before `to` scan the digits
// down to past - (to - 1).
inline void scan_record(scan_t* sc, digit_word_t a, digit_word_t b, uint64_t to) {
  const digit_word_t rest = digits_below.m[sc->past - to + 1];
  const digit_word_t m = sc->unrecorded & ~rest;
  sc->ra ^= (sc->ra ^ a) & m;
  sc->rb ^= (sc->rb ^ b) & m;
  sc->unrecorded &= rest;
}

// The scan steps of the words from sc->made up to `to`: the recorded digits
// as they were at their steps, the others as A and B hold them now.
[[gnu::noinline]] void scan_catch_up(sim_t* sim, scan_t* sc, digit_word_t a_now, digit_word_t b_now,
                                     unsigned shown, uint64_t to) {
  uint64_t* words = sim->display_words;
  const uint64_t* glyphs = sc->glyphs + (shown << 8);
  const bool d14 = sc->d14;
  while (sc->made < to) {
    // The steps up to the scan's end or to `to`, whichever comes first.
    int digit = sc->digit, word = sc->word;
    const uint64_t left = (uint64_t)(digit - sc->end + 1);
    const int steps = (int)(to - sc->made < left ? to - sc->made : left);
    scan_record(sc, a_now, b_now, sc->made + (uint64_t)steps);
    const digit_word_t a = sc->ra, b = sc->rb;
    if (d14 && word == 0) {
      words[0] = 0;
      word = 1;
    }
    // The digits from `digit` down, each at the top of its word in turn.
    digit_word_t at = a << (4 * (15 - digit)), bt = b << (4 * (15 - digit));
    const int stop = word + steps;
    if (d14 && shown && word <= 12 && stop > 12) {
      for (; word < 12; word++, at <<= 4, bt <<= 4) words[word] = glyphs[(bt >> 60) << 4 | (at >> 60)];
      // The exponent sign's place lends its minus to the sign word.
      const unsigned ad = (unsigned)(at >> 60), fd = (unsigned)(bt >> 60);
      const uint64_t g = (fd & 2) ? ((ad >= 2 && (ad & 7) != 7) ? sc->g_minus : 0) : sc->char_gen[ad];
      if (g & 0x10) words[0] = sc->g_minus;
      words[word++] = (g & sc->g_minus) | ((fd & 1) ? sc->g_point : 0);
      at <<= 4;
      bt <<= 4;
    }
    for (; word < stop; word++, at <<= 4, bt <<= 4) words[word] = glyphs[(bt >> 60) << 4 | (at >> 60)];
    sc->made += (uint64_t)steps;
    sc->digit = digit - steps;
    sc->word = word;
    if (sc->digit < sc->end) scan_hand_over(sim, sc, sc->made);
  }
}

// A write of A or B by the word run at word count `cycles` that changed
// the digits in `d` (a0 and b0 their values before): what the display shows
// changed, and the digits scanned before the word that the write changed
// are kept as they were, unless kept already.
[[gnu::always_inline]] inline void scan_written(scan_t* sc, digit_word_t a0, digit_word_t b0, digit_word_t d,
                                                uint64_t cycles) {
  sc->changed_at = cycles;
  const digit_word_t rest = digits_below.m[sc->past - cycles + 2];  // unsigned: the offset folds into the load
  if (d & sc->unrecorded & ~rest) [[unlikely]]
    scan_record(sc, a0, b0, cycles - 1);
}

// The end of a scan at word count `cycles`: the words already there when
// nothing the display shows changed since the previous scan began (that
// scan ran whole in this burst and gave the same words); the words of the
// digits that changed when this scan ran whole in this burst after one
// that did too; else the steps. (In the burst's boundary: a call would
// cost more than the scan's end itself on a quiet display.)
[[gnu::always_inline]] inline void scan_end(sim_t* sim, scan_t* sc, digit_word_t a, digit_word_t b, unsigned shown,
                                            uint64_t cycles) {
  if (sc->previous_began_at != SCAN_UNKNOWN && sc->changed_at <= sc->previous_began_at) {
    sc->made = cycles;
    scan_hand_over(sim, sc, cycles, false, SIM_DISPLAY_SAME);  // the scan before cleared them
    return;
  }
  // Only a scan of one word per digit from word 0 (no sign word) is made
  // again in part. (A word count is never unknown, so made == began_at says
  // that the scan began in this burst; shown_valid holds only for such a
  // scan, so it says there is no sign word.)
  const bool whole = sc->made == sc->began_at;
  if (whole && sc->shown_valid && sc->shown_on == (shown != 0)) {
    // The digits not recorded yet as A and B hold them now (those below the
    // scan's end are not looked at).
    sc->ra ^= (sc->ra ^ a) & sc->unrecorded;
    sc->rb ^= (sc->rb ^ b) & sc->unrecorded;
    digit_word_t changed = ((sc->ra ^ sc->shown_a) | (sc->rb ^ sc->shown_b)) & sc->visible;
    const uint64_t* glyphs = sc->glyphs + (shown << 8);
    uint64_t differ = 0;
    while (changed) {
      const unsigned at = (unsigned)__builtin_ctzll(changed) & ~3u;  // 4 x the digit
      changed &= ~((digit_word_t)15 << at);
      uint64_t& word = sim->display_words[sc->start - (int)(at / 4)];
      const uint64_t g = glyphs[((unsigned)(sc->rb >> at) & 15) << 4 | ((unsigned)(sc->ra >> at) & 15)];
      differ |= word ^ g;
      word = g;
    }
    sc->made = cycles;
    sc->shown_a = sc->ra;
    sc->shown_b = sc->rb;
    scan_hand_over(sim, sc, cycles, false, differ ? SIM_DISPLAY_NEW : SIM_DISPLAY_SAME);  // the scan before cleared them
    return;
  }
  scan_catch_up(sim, sc, a, b, shown, cycles);
  // The digits the scan read are all recorded now.
  sc->shown_valid = whole && !sc->d14;
  sc->shown_on = shown != 0;
  sc->shown_a = sc->ra;
  sc->shown_b = sc->rb;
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

uint32_t sense_mask(const woodstock_state_t* st, uint32_t s) {
  uint32_t m[2];
  sense_masks(st, &m[0], &m[1]);
  return m[s & 1];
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

// The predecoded ROM of the bank in effect for a word at pc (< 4096), the
// bank bit cleared first where bank 1 does not reach.
inline const woodstock_decoded_t* bank_rom(const woodstock_state_t* st, uint32_t pc, uint8_t* bank, uint32_t s) {
  if (pc < st->bank_low || pc >= st->bank_high) *bank = 0;
  return st->decoded + bank_in_effect(st, *bank, (int)(s & 1), pc >> 10) * WOODSTOCK_ROM_WORDS;
}

// The changes of p as the step function keeps them (newest in the low
// byte), at word count `at`, from the ones at count `made`: every word
// between makes them one place older.
inline uint32_t p_change_at(uint32_t changes, uint64_t made, uint64_t at) {
  const uint64_t d = at - made;
  return d >= 3 ? 0 : (changes << (8 * d)) & 0xFFFFFFu;
}

uint32_t p_change_pack(const woodstock_state_t* st) {
  uint32_t v = 0;
  for (int i = 0; i < 3; i++) v |= (uint32_t)(uint8_t)st->p_change[i] << (8 * i);
  return v;
}

// The PICK's countdowns, which run at the start of every word while it
// prints, made up from the word count: `from` is the first word whose
// countdown has not run yet. No line prints in a stretch made up: the burst
// runs the countdown of the word that prints one itself.
struct pick_clock_t {
  pick_state_t* ps;
  uint64_t from;
};

void pick_catch_up(pick_clock_t* pk, uint64_t to) {
  pick_state_t* ps = pk->ps;
  if (!ps) return;
  const uint64_t d = to - pk->from;
  ps->cr_timer = ps->cr_timer > d ? (uint16_t)(ps->cr_timer - d) : 0;
  if (ps->home_timer) ps->home_timer = (uint16_t)(ps->home_timer - d);  // d < home_timer
  pk->from = to;
}

// The registers from the state, with p's changes as of word count `at`.
void regs_load(ws_regs_t* r, const woodstock_state_t* st, uint64_t at) {
  r->a = digit_word_pack(st->a);
  r->b = digit_word_pack(st->b);
  r->c = digit_word_pack(st->c);
  r->y = digit_word_pack(st->y);
  r->z = digit_word_pack(st->z);
  r->t = digit_word_pack(st->t);
  r->m1 = digit_word_pack(st->m1);
  r->m2 = digit_word_pack(st->m2);
  r->s = 0;
  for (int k = 0; k < WOODSTOCK_STATUS_BITS; k++) r->s |= (uint32_t)(st->s[k] & 1) << k;
  r->p_changes = p_change_pack(st);
  r->p_changes_made = at;
  r->pc = st->pc;
  r->stack[0] = st->stack[0];
  r->stack[1] = st->stack[1];
  r->sp = st->sp;
  r->ram_addr = st->ram_addr;
  r->state = st->inst_state;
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

// The registers into the state as of word count `at`.
void regs_store(const ws_regs_t* r, woodstock_state_t* st, uint64_t at) {
  digit_word_unpack(st->a, r->a);
  digit_word_unpack(st->b, r->b);
  digit_word_unpack(st->c, r->c);
  digit_word_unpack(st->y, r->y);
  digit_word_unpack(st->z, r->z);
  digit_word_unpack(st->t, r->t);
  digit_word_unpack(st->m1, r->m1);
  digit_word_unpack(st->m2, r->m2);
  for (int k = 0; k < WOODSTOCK_STATUS_BITS; k++) st->s[k] = (uint8_t)((r->s >> k) & 1);
  const uint32_t changes = p_change_at(r->p_changes, r->p_changes_made, at);
  for (int k = 0; k < 3; k++) st->p_change[k] = (int8_t)(uint8_t)(changes >> (8 * k));
  st->pc = (uint16_t)(r->pc & WOODSTOCK_PC_MASK);
  st->stack[0] = r->stack[0];
  st->stack[1] = r->stack[1];
  st->sp = r->sp;
  st->ram_addr = r->ram_addr;
  st->inst_state = r->state;
  st->p = (uint8_t)r->p;
  st->f = r->f;
  st->carry = (uint8_t)r->carry;
  st->prev_carry = (uint8_t)r->prev_carry;
  st->decimal = r->decimal;
  st->del_rom_flag = r->del_rom_flag;
  st->del_rom = r->del_rom;
  st->bank = r->bank;
  st->display_enable = r->display_enable;
}

// The state a burst leaves: the registers, the address of the last word
// run and the scan's position, at word count `cycles`.
void burst_leave(sim_t* sim, woodstock_state_t* st, const ws_regs_t* r, const scan_t* sc, unsigned inst_address,
                 uint64_t cycles) {
  regs_store(r, st, cycles);
  st->inst_address = (uint16_t)inst_address;
  st->scan_digit = sc->digit;
  st->scan_word = sc->word;
  sim->cycle_count = cycles;
}

// A word run by its handler (the word at count `cycles` - 1): the state
// written back, the handler, the end the step function gives every word,
// and the registers read back.
[[gnu::noinline]] void run_handler(sim_t* sim, woodstock_state_t* st, ws_regs_t* r, scan_t* sc, unsigned opcode,
                                   unsigned inst_address, uint64_t cycles) {
  r->carry = 0;
  r->state = 0;
  burst_leave(sim, st, r, sc, inst_address, cycles);
  sim->cycle_count = cycles - 1;
  st->op_table[opcode](sim, st, (int)opcode);
  sim->cycle_count = cycles;
  woodstock_word_tail(sim, st);
  regs_load(r, st, cycles);
  scan_load(sc, st, cycles);
  sc->glyphs = scan_glyphs(st);
}

// The bank boundary: the delayed ROM select the word just run took, and
// the predecoded ROM of the bank in effect for the next word when a word
// may have changed it.
struct bank_state_t {
  bool rebank;   // find the bank in effect before the next word
  bool delayed;  // the word just run took a delayed ROM select
};

inline void take_delayed_select(bank_state_t* bk, const ws_regs_t* r, uint32_t* pc) {
  if (!bk->delayed) return;
  *pc = ((uint32_t)r->del_rom << 8 | (*pc & 0xFF)) & WOODSTOCK_PC_MASK;
  bk->delayed = false;
  bk->rebank = true;
}

inline void bank_boundary(const woodstock_state_t* st, bank_state_t* bk, ws_regs_t* r, uint32_t pc, uint32_t s,
                          uint64_t cycles, uint64_t* limit, const woodstock_decoded_t** rom) {
  if (r->del_rom_flag) {
    // The next word takes the select; it applies after that word.
    r->del_rom_flag = 0;
    bk->delayed = true;
    *limit = cycles + 1;
  }
  if (bk->rebank) {
    *rom = bank_rom(st, pc, &r->bank, s);
    bk->rebank = false;
  }
}

// The PICK boundary: its countdowns made up to word count `cycles`; when
// the next word's countdown prints the line, the PICK runs it; the inner
// loop then stops before the word whose countdown prints the next one.
inline void pick_boundary(sim_t* sim, chip_t* pick, pick_clock_t* pk, uint64_t cycles, uint64_t* limit) {
  if (!pk->ps || !(pk->ps->cr_timer | pk->ps->home_timer)) return;
  pick_catch_up(pk, cycles);
  if (pk->ps->home_timer == 1) {
    sim->cycle_count = cycles;
    pick_cycle(sim, pick);
    pk->from = cycles + 1;
  }
  if (pk->ps->home_timer && pk->from + pk->ps->home_timer - 1 < *limit) *limit = pk->from + pk->ps->home_timer - 1;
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

// Every word ends with its own copy of the dispatch; GCC would otherwise
// merge them into one shared jump, a jump more per word.
#if defined(__clang__)
#define WS_OWN_DISPATCH
#else
#define WS_OWN_DISPATCH [[gnu::optimize("no-crossjumping")]]
#endif

WS_OWN_DISPATCH int64_t woodstock_fast_burst(sim_t* sim, woodstock_state_t* st, int64_t n, const uint8_t* stop_map, chip_t* pick,
                             bool* stopped) {
  *stopped = false;
  sync_marks(sim, st, stop_map);

  const uint64_t first = sim->cycle_count;
  // The word count at which the burst ends (made the next boundary's when
  // it ends early: a stop, the idle word, a handler that leaves the fast form).
  uint64_t end = first + (uint64_t)n;
  uint64_t cycles = first;
  ws_regs_t r;
  regs_load(&r, st, cycles);
  r.inst_address = st->inst_address;

  // The registers most words touch in locals, read from r and written back
  // to it around a handler and at the end. The others (the status bits, the
  // address of the word that runs) stay in r: every local competes for a
  // register in every word.
  digit_word_t a, b, c;
  uint32_t p, pc, p_changes, sensed;
  uint64_t p_changes_made;
  // The word count of the last word that set the carry: a word's own carry
  // is set when it is its count, the previous word's when it is one less.
  // Words that leave the carry clear then do nothing to it. What carry_at
  // was before its last change tells the carry of the word before a word
  // that set it (which the state keeps).
  // (carry_before stays in r: few words set the carry.)
  uint64_t carry_at;
  int state;
  // (Macros: with lambdas that take the locals by reference GCC keeps more
  // of them in memory, and every word pays for it.)
#define REGS_IN()                                                  \
  do {                                                             \
    a = r.a;                                                       \
    b = r.b;                                                       \
    c = r.c;                                                       \
    p = r.p;                                                       \
    r.carry_before = (r.prev_carry & 1) ? cycles - 1 : cycles - 2; \
    carry_at = (r.carry & 1) ? cycles : r.carry_before;            \
    pc = r.pc;                                                     \
    p_changes = r.p_changes;                                       \
    p_changes_made = r.p_changes_made;                             \
    state = r.state;                                               \
    sensed = sense_mask(st, r.s);                                  \
  } while (0)
#define REGS_OUT()                                                                                 \
  do {                                                                                             \
    r.a = a;                                                                                       \
    r.b = b;                                                                                       \
    r.c = c;                                                                                       \
    r.p = p;                                                                                       \
    r.carry = carry_at == cycles;                                                                  \
    r.prev_carry = carry_at == cycles - 1 || (carry_at == cycles && r.carry_before == cycles - 1); \
    r.pc = pc;                                                                                     \
    r.p_changes = p_changes;                                                                       \
    r.p_changes_made = p_changes_made;                                                             \
    r.state = state;                                                                               \
  } while (0)
  REGS_IN();

  scan_t sc;
  scan_load(&sc, st, cycles);
  sc.glyphs = scan_glyphs(st);

  pick_clock_t pk = {pick ? (pick_state_t*)pick->data : nullptr, cycles};
  const woodstock_decoded_t* rom = st->decoded;
  bank_state_t bk = {true, false};
  uint64_t limit = cycles;
  // The operand of the word that runs (its opcode is read again from the
  // predecoded ROM where a rare word needs it).
  unsigned operand = 0;

  // A word's own display change: the steps of the words before it first
  // (made, when the display switch changes; their digits recorded, when A or
  // B do).
#define SHOWN_CHANGE()                                                                      \
  do {                                                                                      \
    if (sc.made != cycles - 1) scan_catch_up(sim, &sc, a, b, r.display_enable, cycles - 1); \
    sc.changed_at = cycles;                                                                 \
  } while (0)
#define AB_CHANGE()                               \
  do {                                            \
    if (r.display_enable) {                       \
      scan_record(&sc, a, b, cycles - 1);         \
      sc.changed_at = cycles;                     \
    }                                             \
  } while (0)
// After a write of A or B (a0 and b0 their values before): a change of
// digits the scan reads.
#define AB_WRITTEN(a0, b0)                                                        \
  do {                                                                            \
    const digit_word_t d_ = (((a0) ^ a) | ((b0) ^ b)) & sc.watched;               \
    if (d_) scan_written(&sc, a0, b0, d_, cycles);                                \
  } while (0)

  static const void* const labels[] = {
      &&op_0,  &&op_1,  &&op_2,  &&op_3,  &&op_4,  &&op_5,  &&op_6,  &&op_7,  &&op_8,  &&op_9,  &&op_10,
      &&op_11, &&op_12, &&op_13, &&op_14, &&op_15, &&op_16, &&op_17, &&op_18, &&op_19, &&op_20, &&op_21,
      &&op_22, &&op_23, &&op_24, &&op_25, &&op_26, &&op_27, &&op_28, &&op_29, &&op_30, &&op_31,
      &&op_jsb, &&op_goto, &&op_nop, &&op_set_s, &&op_clear_s, &&op_if_s_set, &&op_if_s_clear,
      &&op_load_constant, &&op_select_rom, &&op_if_p_equal, &&op_if_p_not_equal, &&op_c_to_register,
      &&op_register_to_c, &&op_data_to_c, &&op_delayed_rom, &&op_set_p, &&op_clear_regs, &&op_clear_status,
      &&op_display_toggle, &&op_display_off, &&op_m1_exchange_c, &&op_m1_to_c, &&op_m2_exchange_c,
      &&op_m2_to_c, &&op_stack_to_a, &&op_down_rotate, &&op_y_to_a, &&op_c_to_stack, &&op_decimal,
      &&op_f_to_a, &&op_f_exchange_a, &&op_keys_to_rom, &&op_keys_to_a, &&op_a_to_rom, &&op_binary,
      &&op_rotate_left_a, &&op_p_minus_1, &&op_p_plus_1, &&op_return, &&op_bank_toggle,
      &&op_c_to_data_address, &&op_clear_data_regs, &&op_c_to_data, &&op_pick_home, &&op_pick_cr,
      &&op_pick_key, &&op_crc_flag, &&op_exact, &&op_marked};
  static_assert(sizeof labels / sizeof labels[0] == WS_KIND_MARKED + 1, "a label for every kind");

  for (;;) {
    // ---- a boundary between words ----
    take_delayed_select(&bk, &r, &pc);
    if (cycles != first) r.s |= sensed;
    if (cycles == sc.ends_at) scan_end(sim, &sc, a, b, r.display_enable, cycles);
    if (cycles >= end) break;
    // Nothing of the next word starts before its breakpoint (the marks are
    // on every bank).
    pc &= WOODSTOCK_PC_MASK;
    if (st->decoded_marks[pc] & WS_DECODED_STOP) {
      *stopped = true;
      break;
    }
    limit = end < sc.ends_at ? end : sc.ends_at;
    // The sensed bits are set from the end of the first word on; words read
    // them only after that. (Past the first word they are set already.)
    if (cycles == first && (r.s | sensed) != r.s) limit = cycles + 1;
    bank_boundary(st, &bk, &r, pc, r.s, cycles, &limit, &rom);
    pick_boundary(sim, pick, &pk, cycles, &limit);
    if (state == 1) goto target;

    // ---- the words ----
  word:
    if (cycles == limit) [[unlikely]] {
      state = 0;
      continue;
    }
    operand = rom[pc].operand;
    goto* labels[rom[pc].kind];

  target: {
    // The word after a test is its target: a jump within its 1K block.
    if (cycles == limit) [[unlikely]] {
      state = 1;
      continue;
    }
    const woodstock_decoded_t* t = &rom[pc];
    if (t->kind == WS_KIND_MARKED) [[unlikely]] {
      if (pc > WOODSTOCK_PC_MASK) {
        pc = 0;
        goto target;
      }
      const uint8_t marks = st->decoded_marks[(rom - st->decoded) + pc];
      if (marks & WS_DECODED_STOP) {
        *stopped = true;
        end = cycles;
        state = 1;
        continue;
      }
      if (marks & WS_DECODED_PAGE) {
        rom = bank_rom(st, pc, &r.bank, r.s);
        t = &rom[pc];
      }
    }
    r.inst_address = pc;
    pc++;
    cycles++;
    if (carry_at != cycles - 1) pc = t->opcode + (r.inst_address & 0xC00);
    goto word;
  }

  op_marked: {
    // Nothing of the word has run yet.
    if (pc > WOODSTOCK_PC_MASK) {
      pc = 0;
      goto word;
    }
    uint8_t marks = st->decoded_marks[(rom - st->decoded) + pc];
    if (marks & WS_DECODED_STOP) {
      *stopped = true;
      end = cycles;
      state = 0;
      continue;
    }
    if (marks & WS_DECODED_PAGE) {
      rom = bank_rom(st, pc, &r.bank, r.s);
      marks = st->decoded_marks[(rom - st->decoded) + pc];
    }
    if (marks & WS_DECODED_IDLE) {
      sim->idle_seen_at = (int64_t)cycles;
      if (sim->stop_at_idle) {
        // This word is the burst's last.
        limit = cycles + 1;
        end = cycles + 1;
      }
    }
    const woodstock_decoded_t w = decoded_word(st, rom[pc].opcode);
    operand = w.operand;
    goto* labels[w.kind];
  }

#define BEGIN()        \
  r.inst_address = pc; \
  pc++;                \
  cycles++
// Every word ends with its own copy of the dispatch (see WS_OWN_DISPATCH).
#define NEXT                                     \
  do {                                           \
    if (cycles == limit) [[unlikely]] goto word; \
    operand = rom[pc].operand;                   \
    goto* labels[rom[pc].kind];                  \
  } while (0)
#define OP(name) op_##name : BEGIN();

    // Type-10 arithmetic on the field in the operand and p.
#define ARITH(k, body)                              \
  op_##k : {                                        \
    BEGIN();                                        \
    const digit_word_t m = field_mask[operand | p]; \
    if (!m) goto run_handler;                       \
    body;                                           \
    NEXT;                                           \
  }
// The same for a word that writes A or B.
#define ARITH_AB(k, body)                           \
  op_##k : {                                        \
    BEGIN();                                        \
    const digit_word_t m = field_mask[operand | p]; \
    if (!m) goto run_handler;                       \
    const digit_word_t a0 = a, b0 = b;              \
    body;                                           \
    AB_WRITTEN(a0, b0);                             \
    NEXT;                                           \
  }
// dst = x + y or x - y over the field in the processor's base, with the
// carry in given; a decimal operand digit above 9 goes to the handler.
#define CARRY()                \
  do {                         \
    r.carry_before = carry_at; \
    carry_at = cycles;         \
  } while (0)
#define ADD_OR_SUB(op, dst, x, y, cin)                                     \
  do {                                                                     \
    uint8_t cy_ = (cin);                                                   \
    if (r.decimal) {                                                       \
      if (!digit_word_##op##_dec(&dst, x, y, m, &cy_)) goto run_handler;   \
    } else {                                                               \
      digit_word_##op##_bin(&dst, x, y, m, &cy_);                          \
    }                                                                      \
    if (cy_) CARRY();                                                      \
  } while (0)
#define ADD(dst, x, y, cin) ADD_OR_SUB(add, dst, x, y, cin)
#define SUB(dst, x, y, cin) ADD_OR_SUB(sub, dst, x, y, cin)
// A test: its carry, then its target word (the target path for a marked
// word or the inner loop's end).
#define TEST(cond)                                                   \
  do {                                                               \
    if (cond) CARRY();                                               \
    if (cycles == limit) goto target;                                \
    const woodstock_decoded_t t_ = rom[pc];                          \
    if (t_.kind == WS_KIND_MARKED) goto target;                      \
    r.inst_address = pc;                                             \
    cycles++;                                                        \
    pc = carry_at == cycles - 1 ? pc + 1 : t_.opcode + (pc & 0xC00); \
    NEXT;                                                            \
  } while (0)

    ARITH_AB(0, a &= ~m)
    ARITH_AB(1, b &= ~m)
    ARITH_AB(2, digit_word_exchange(&a, &b, m))
    ARITH_AB(3, b = digit_word_copy(b, a, m))
    ARITH_AB(4, digit_word_exchange(&a, &c, m))
    ARITH_AB(5, a = digit_word_copy(a, c, m))
    ARITH(6, c = digit_word_copy(c, b, m))
    ARITH_AB(7, digit_word_exchange(&b, &c, m))
    ARITH(8, c &= ~m)
    ARITH_AB(9, ADD(a, a, b, 0))
    ARITH_AB(10, ADD(a, a, c, 0))
    ARITH(11, ADD(c, c, c, 0))
    ARITH(12, ADD(c, a, c, 0))
    ARITH_AB(13, ADD(a, a, 0, 1))
    ARITH_AB(14, a = digit_word_shift_left(a, m))
    ARITH(15, ADD(c, c, 0, 1))
    ARITH_AB(16, SUB(a, a, b, 0))
    ARITH(17, SUB(c, a, c, 0))
    ARITH_AB(18, SUB(a, a, 0, 1))
    ARITH(19, SUB(c, c, 0, 1))
    ARITH(20, SUB(c, 0, c, 0))
    ARITH(21, SUB(c, 0, c, 1))
    ARITH(22, TEST((b & m) != 0))  // if b[f] = 0
    ARITH(23, TEST((c & m) != 0))  // if c[f] = 0
    ARITH(24, TEST(digit_word_less(a, c, m)))
    ARITH(25, TEST(digit_word_less(a, b, m)))
    ARITH(26, TEST((a & m) == 0))  // if a[f] # 0
    ARITH(27, TEST((c & m) == 0))  // if c[f] # 0
    ARITH_AB(28, SUB(a, a, c, 0))
    ARITH_AB(29, a = digit_word_shift_right(a, m))
    ARITH_AB(30, b = digit_word_shift_right(b, m))
    ARITH(31, c = digit_word_shift_right(c, m))

    // The type-00 words (and jsb, go to). A word that may leave the 1K page
    // ends the inner loop, so that the bank in effect is found again.
#define PAGE_LEFT()                      \
  do {                                   \
    if ((pc ^ r.inst_address) & 0xC00) { \
      bk.rebank = true;                  \
      limit = cycles;                    \
    }                                    \
  } while (0)

  OP(jsb) {
    r.stack[r.sp & 1] = (uint16_t)(pc & WOODSTOCK_PC_MASK);
    r.sp = 1 - (r.sp & 1);
    pc = (pc & 0xF00) | operand;
    NEXT;
  }
  OP(goto) { if (carry_at != cycles - 1) pc = (pc & 0xF00) | operand; NEXT; }
  OP(nop) { NEXT; }
  OP(set_s) {
    if (operand == 0 && !(r.s & 1)) goto run_handler;  // s0 changes: the chips hear of it
    r.s |= 1u << operand;
    NEXT;
  }
  OP(clear_s) {
    if (operand == 0 && (r.s & 1)) goto run_handler;
    r.s = (r.s & ~(1u << operand)) | sensed;
    NEXT;
  }
  OP(if_s_set) { TEST(!((r.s >> operand) & 1)); }
  OP(if_s_clear) { TEST((r.s >> operand) & 1); }
  OP(load_constant) {
    if (p >= DIGIT_REG_DIGITS) goto run_handler;
    c = (c & ~digit_word_field((int)p, (int)p)) | ((digit_word_t)operand << (4 * p));
    p = p == 0 ? 13 : p - 1;
    NEXT;
  }
  OP(select_rom) {
    pc = ((uint32_t)operand << 8) | (pc & 0xFF);
    PAGE_LEFT();
    NEXT;
  }
  OP(if_p_equal) {
    const unsigned v = p_test_values[operand];
    if (v == 0 && ((p_change_at(p_changes, p_changes_made, cycles) >> 8) & 0xFFFF) == 0x0101) goto run_handler;
    TEST(p != v);
  }
  OP(if_p_not_equal) {
    const unsigned v = p_test_values[operand];
    if (v == 0 && ((p_change_at(p_changes, p_changes_made, cycles) >> 8) & 0xFFFF) == 0x0101) goto run_handler;
    TEST(p == v);
  }
  OP(c_to_register) {
    const int address = (r.ram_addr & 0xF0) | (int)operand;
    if (!ram_plain_store(st, address)) goto run_handler;
    r.ram_addr = address;
    digit_word_unpack(st->ram[address], c);
    NEXT;
  }
  OP(register_to_c) {
    const int address = (r.ram_addr & 0xF0) | (int)operand;
    if (!ram_plain_load(st, address)) goto run_handler;
    r.ram_addr = address;
    c = digit_word_pack(st->ram[address]);
    NEXT;
  }
  OP(data_to_c) {
    if (!ram_plain_load(st, r.ram_addr)) goto run_handler;
    c = digit_word_pack(st->ram[r.ram_addr]);
    NEXT;
  }
  OP(c_to_data) {
    if (!ram_plain_store(st, r.ram_addr)) goto run_handler;
    digit_word_unpack(st->ram[r.ram_addr], c);
    NEXT;
  }
  OP(delayed_rom) {
    r.del_rom = operand;
    r.del_rom_flag = 1;
    limit = cycles;
    NEXT;
  }
  OP(set_p) {
    const unsigned v = p_set_values[operand];
    if (v > 13 && !(st->variant & WS_VARIANT_HP10)) goto run_handler;  // the handler reports it
    p = v;
    NEXT;
  }
  OP(clear_regs) {
    AB_CHANGE();
    a = b = c = r.y = r.z = r.t = 0;
    NEXT;
  }
  OP(clear_status) {
    if (r.s & 1) goto run_handler;
    r.s = (r.s & ~((1u << 3) | (1u << 4) | 0x7FC0u | ((st->variant & WS_VARIANT_HP10) ? 1u << 5 : 0))) | sensed;
    NEXT;
  }
  OP(display_toggle) {
    SHOWN_CHANGE();
    r.display_enable = !r.display_enable;
    sc.watched = r.display_enable ? sc.visible : 0;
    NEXT;
  }
  OP(display_off) {
    SHOWN_CHANGE();
    r.display_enable = 0;
    sc.watched = 0;
    NEXT;
  }
  OP(m1_exchange_c) { std::swap(r.m1, c); NEXT; }
  OP(m1_to_c) { c = r.m1; NEXT; }
  OP(m2_exchange_c) { std::swap(r.m2, c); NEXT; }
  OP(m2_to_c) { c = r.m2; NEXT; }
  OP(stack_to_a) {
    AB_CHANGE();
    a = r.y;
    r.y = r.z;
    r.z = r.t;
    NEXT;
  }
  OP(down_rotate) {
    const digit_word_t old_c = c;
    c = r.y;
    r.y = r.z;
    r.z = r.t;
    r.t = old_c;
    NEXT;
  }
  OP(y_to_a) {
    AB_CHANGE();
    a = r.y;
    NEXT;
  }
  OP(c_to_stack) {
    r.t = r.z;
    r.z = r.y;
    r.y = c;
    NEXT;
  }
  OP(decimal) { r.decimal = 1; NEXT; }
  OP(binary) { r.decimal = 0; NEXT; }
  OP(f_to_a) {
    AB_CHANGE();
    a = (a & ~(digit_word_t)15) | r.f;
    NEXT;
  }
  OP(f_exchange_a) {
    AB_CHANGE();
    const uint8_t old = (uint8_t)(a & 15);
    a = (a & ~(digit_word_t)15) | r.f;
    r.f = old;
    NEXT;
  }
  OP(keys_to_rom) {
    if (st->key_buf < 0) goto run_handler;
    pc = ((pc & 0xF00) + (uint32_t)st->key_buf) & WOODSTOCK_PC_MASK;
    PAGE_LEFT();
    NEXT;
  }
  OP(keys_to_a) {
    if (st->key_buf < 0) goto run_handler;
    AB_CHANGE();
    a = (a & ~digit_word_field(1, 2)) | ((digit_word_t)((st->key_buf >> 4) & 15) << 8) |
        ((digit_word_t)(st->key_buf & 15) << 4);
    NEXT;
  }
  OP(a_to_rom) {
    pc = ((pc & 0xF00) + 16 * digit_word_digit(a, 2) + digit_word_digit(a, 1)) & WOODSTOCK_PC_MASK;
    PAGE_LEFT();
    NEXT;
  }
  OP(rotate_left_a) {
    AB_CHANGE();
    a = ((a << 4) | (a >> 52)) & DIGIT_WORD_ALL;
    NEXT;
  }
  OP(p_minus_1) {
    p_changes = p_change_at(p_changes, p_changes_made, cycles) | 0xFFu;
    p_changes_made = cycles;
    p = p == 0 ? 13 : p - 1;
    NEXT;
  }
  OP(p_plus_1) {
    p_changes = p_change_at(p_changes, p_changes_made, cycles) | 1u;
    p_changes_made = cycles;
    p = p == 13 ? 0 : (p + 1) & 15;
    NEXT;
  }
  OP(return) {
    r.sp = r.sp <= 0 ? 1 : r.sp - 1;
    pc = r.stack[r.sp] & WOODSTOCK_PC_MASK;
    PAGE_LEFT();
    NEXT;
  }
  OP(bank_toggle) {
    r.bank ^= 1;
    bk.rebank = true;
    limit = cycles;
    NEXT;
  }
  OP(c_to_data_address) { r.ram_addr = (int32_t)((digit_word_digit(c, 1) << 4) | digit_word_digit(c, 0)); NEXT; }
  OP(clear_data_regs) {
    if (!(st->variant & WS_VARIANT_CMOS)) memset(st->ram[r.ram_addr & 0xF0], 0, 16 * sizeof(digit_reg_t));
    NEXT;
  }
  // The PICK's tests pulse external flag 6 when true, which the word's end
  // senses as s3 (and clears).
#define PICK_TEST(cond)           \
  do {                            \
    if (!pk.ps) goto run_handler; \
    pick_catch_up(&pk, cycles);   \
    if (cond) r.s |= 1u << 3;     \
    NEXT;                         \
  } while (0)
  OP(pick_home) { PICK_TEST(pk.ps->home_timer == 0); }
  OP(pick_cr) { PICK_TEST(pk.ps->cr_timer == 0); }
  OP(pick_key) { PICK_TEST(pk.ps->key_count != 0); }
#undef PICK_TEST
  OP(crc_flag) {
    // "crc fs?c n" (bit 6 set) pulses external flag 6 when flag n is set or
    // held, and clears it; "crc sf n" sets it. With a card in the reader the
    // handler moves the card.
    crc_state_t* cs = st->crc_chip ? (crc_state_t*)st->crc_chip->data : nullptr;
    if (!cs || cs->card) goto run_handler;
    const unsigned opcode = rom[r.inst_address].opcode;
    const int n = (int)(opcode / 128 + ((opcode & 020) ? 8 : 0));
    if ((opcode >> 6) & 1) {
      if (cs->flags[n] || cs->levels[n]) r.s |= 1u << 3;
      cs->flags[n] = 0;
    } else {
      cs->flags[n] = 1;
    }
    cs->flags[CRC_FLAG_MOVING] = 0;  // no card passes
    NEXT;
  }
  OP(exact) {
  run_handler:
    // The handler runs on the state, and the word ends as the step
    // function ends it; then the locals are read back.
    scan_catch_up(sim, &sc, a, b, r.display_enable, cycles - 1);
    pick_catch_up(&pk, cycles);
    REGS_OUT();
    run_handler(sim, st, &r, &sc, rom[r.inst_address].opcode, r.inst_address, cycles);
    REGS_IN();
    bk.rebank = true;
    if (!woodstock_fast_ready(sim, st)) end = cycles;
    continue;
  }
  }
#undef OP
#undef BEGIN
#undef NEXT
#undef ARITH
#undef ARITH_AB
#undef ADD
#undef SUB
#undef ADD_OR_SUB
#undef CARRY
#undef TEST
#undef PAGE_LEFT
#undef AB_CHANGE
#undef AB_WRITTEN
#undef SHOWN_CHANGE
#undef REGS_IN

  scan_catch_up(sim, &sc, a, b, r.display_enable, cycles);
  pick_catch_up(&pk, cycles);
  REGS_OUT();
#undef REGS_OUT
  burst_leave(sim, st, &r, &sc, r.inst_address, cycles);
  return (int64_t)(cycles - first);
}
