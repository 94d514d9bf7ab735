// The execute loop of the ACT: one ROM word per step.
#include <cstdio>
#include <cstring>

#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/woodstock/woodstock.h"
#include "core/woodstock/woodstock_pick.h"
#include "core/woodstock/woodstock_scan.h"
#include "core/woodstock/woodstock_state.h"

// Feeds the ten bits of a word, lowest first, into the checksum.
static int32_t checksum_word(int32_t crc, unsigned word) {
  for (int i = 0; i < 10; i++) {
    unsigned x = ((word >> i) ^ (unsigned)crc) & 1u;
    crc >>= 1;
    if (x) crc ^= 0x331;
  }
  return crc;
}

static void checksum_step(sim_t* sim, woodstock_state_t* st, unsigned word) {
  st->crc = checksum_word(st->crc, word);
  if (word == 01060) st->bank ^= 1;
  if ((st->pc & (WOODSTOCK_PAGE_WORDS - 1)) == 0) {
    if (st->crc != 0x78) st->s[5] = 1;
    st->inst_state = 0;
    woodstock_return(sim, st);
  }
}

// The instruction hook's side of a word, and the trace switches of the debug flags.
static void debug_before_word(sim_t* sim, woodstock_state_t* st, int bank, unsigned word) {
  if (sim->instruction_hook)
    sim->instruction_hook->begin(sim, sim->instruction_hook_data, st->inst_state == 0, (uint8_t)bank, st->pc,
                                 (uint16_t)word);
  if ((sim->debug_flags & 4) && st->inst_state == 0 && word == 01320) {
    if (pick_key_none(sim))
      sim->debug_flags &= ~1;
    else
      sim->debug_flags |= 1;
  }
  if ((sim->debug_flags & 1) && st->inst_state != 2) woodstock_print_state(sim);
}

// Keys read as flags: the lines of key group 1, and of group 2 while s0 is set.
static void keys_from_flags(woodstock_state_t* st) {
  static const uint8_t line_codes[5] = {4, 3, 2, 1, 0};
  int code = 0;
  unsigned groups = st->key_group1 | (st->s[0] ? st->key_group2 : 0);
  for (int line = 0; line < 5; line++)
    if (groups & (1u << line)) code |= line_codes[line];
  st->key_buf = code;
  st->key_flag = groups != 0;
}

// External flags as the status bits see them. These only set bits; the
// firmware clears them. Flags 0 to 7 are read as one word: byte n is flag n.
static inline void sense_flags(woodstock_state_t* st) {
  uint64_t e;
  memcpy(&e, st->ext_flag, sizeof e);
  if (!e && !st->key_flag) [[likely]] {
    // No flag and no key: only the sensing of s5 (all its flags clear) acts.
    if (st->sense_s5) st->s[5] = 1;
    return;
  }
  const uint64_t s0 = st->s[0] ? ~0ull : 0;
  if (st->sense_s5 && !(e & (0x0000000001000100ull | (s0 & 0x0000000000010000ull)))) st->s[5] = 1;
  if (e & (0x0001000100000000ull | (s0 & 0x0000010000000000ull))) st->s[3] = 1;
  // Flags 3 and 6 are pulses; flag 3 only counts where s5 is sensed.
  if (st->sense_s5) st->ext_flag[3] = 0;
  st->ext_flag[6] = 0;
  if (st->sense_s15 && st->key_flag) st->s[15] = 1;
}

// The end of every word: the keys read as flags, the display scan and the
// flag sensing.
[[gnu::always_inline]] static inline void word_tail(sim_t* sim, woodstock_state_t* st) {
  if (st->as_flags) keys_from_flags(st);
  woodstock_scan_step(sim, st);
  sense_flags(st);
}

void woodstock_word_tail(sim_t* sim, woodstock_state_t* st) { word_tail(sim, st); }

// What the chips other than the ACT need of each word: nothing (the ACT
// alone, or with a CRC, which keeps no time), the PICK's countdowns while they
// run, or the cycle event of every chip.
enum word_bus_t { BUS_QUIET, BUS_PICK, BUS_EVENTS };

// One ROM word; watched: the instruction hook and the trace bits may be set.
template <bool Watched, word_bus_t Bus>
[[gnu::always_inline]] static inline bool execute_word(sim_t* sim, woodstock_state_t* st, chip_t* pick = nullptr) {
  if (st->ext_flag[WS_EXT_POWER_OFF]) return false;

  // Only the peripheral chips count words; the ACT itself ignores the event.
  if (Bus == BUS_EVENTS) {
    if (sim->first_chip != sim->last_chip) chip_event(sim, nullptr, EVENT_CYCLE, 0, 0, nullptr);
  } else if (Bus == BUS_PICK) {
    const pick_state_t* ps = (const pick_state_t*)pick->data;
    if (ps->cr_timer | ps->home_timer) [[unlikely]]
      pick_cycle(sim, pick);
  }

  st->p_change[2] = st->p_change[1];
  st->p_change[1] = st->p_change[0];
  st->p_change[0] = 0;

  // Bank 1 (and the upper banks) reach only part of the ROM.
  if (st->pc < st->bank_low || st->pc >= st->bank_high) st->bank = 0;
  st->inst_address = st->pc;

  int bank = woodstock_bank_at(st, st->pc);
  unsigned word = st->rom_words[bank * WOODSTOCK_ROM_WORDS + st->pc];

  if ((int32_t)st->pc == sim->idle_address && st->inst_state == 0 && bank == sim->idle_bank)
    sim->idle_seen_at = (int64_t)sim->cycle_count;

  if (Watched && ((uintptr_t)sim->instruction_hook | (uint32_t)sim->debug_flags))
    debug_before_word(sim, st, bank, word);

  int state = st->inst_state;
  if (state == 1) st->inst_state = 0;
  st->prev_carry = st->carry;
  st->carry = 0;
  bool delayed = st->del_rom_flag;
  st->del_rom_flag = 0;
  st->pc = (st->pc + 1) & WOODSTOCK_PC_MASK;

  if (state == 0) [[likely]] {
    st->op_table[word](sim, st, (int)word);
  } else if (state == 1) {
    // The word after a test is its target: a jump within the target's 1K block.
    if (!st->prev_carry) st->pc = (uint16_t)(word + (st->inst_address & 0xC00));
  } else if (state == 2) {
    checksum_step(sim, st, word);
  } else {
    diag_trace("woodstock: bad inst_state %d!\n", state);
    st->inst_state = 0;
  }

  if (delayed) st->pc = (uint16_t)(((st->del_rom << 8) | (st->pc & 0xFF)) & WOODSTOCK_PC_MASK);

  sim->cycle_count++;
  if (Watched && sim->instruction_hook && st->inst_state == 0)
    sim->instruction_hook->end(sim, sim->instruction_hook_data, st->pc);

  word_tail(sim, st);
  return true;
}

bool woodstock_execute_cycle(sim_t* sim) {
  woodstock_state_t* st = woodstock_state_of(sim);
  return st && execute_word<true, BUS_EVENTS>(sim, st);
}

template <word_bus_t Bus>
static int64_t run_words(sim_t* sim, woodstock_state_t* st, int64_t n, const uint8_t* stop_map, chip_t* pick) {
  int64_t i = 0;
  while (i < n && !stop_map_marked(stop_map, st->pc) && execute_word<false, Bus>(sim, st, pick)) {
    i++;
    if (sim->stop_at_idle && sim_idle_just_seen(sim)) break;
  }
  return i;
}

// A burst: the words as slot 4 runs them while no hook or trace bit is set.
// The bus is looked at once: a burst changes no chip list. Without chips
// that count words (other than the PICK), the fast burst runs the words it
// can, and the step function the ones it leaves (the ROM checksum, a pulse
// to sense).
int64_t woodstock_run_burst(sim_t* sim, int64_t n, const uint8_t* stop_map) {
  woodstock_state_t* st = woodstock_state_of(sim);
  if (!st || sim->instruction_hook || sim->debug_flags) return 0;
  chip_t* pick = nullptr;
  bool quiet = true;
  for (chip_t* c = sim->first_chip; c; c = c->next) {
    if (c == st->chip || (c->descriptor && c->descriptor->kind == CHIP_KIND_CRC)) continue;
    if (c->descriptor && c->descriptor->kind == CHIP_KIND_PICK && !pick && c == st->pick_chip) {
      pick = c;
      continue;
    }
    quiet = false;
  }
  if (!quiet) return run_words<BUS_EVENTS>(sim, st, n, stop_map, nullptr);
  // Keys read as flags and the other displays stay with the step function.
  if (st->as_flags || st->scan_kind != WS_SCAN_WOODSTOCK)
    return pick ? run_words<BUS_PICK>(sim, st, n, stop_map, pick) : run_words<BUS_QUIET>(sim, st, n, stop_map, nullptr);
  int64_t done = 0;
  while (done < n) {
    if (woodstock_fast_ready(sim, st)) {
      bool stopped = false;
      done += woodstock_fast_burst(sim, st, n - done, stop_map, pick, &stopped);
      if (stopped || done >= n || (sim->stop_at_idle && sim_idle_just_seen(sim))) break;
    }
    int64_t one = pick ? run_words<BUS_PICK>(sim, st, 1, stop_map, pick) : run_words<BUS_QUIET>(sim, st, 1, stop_map, nullptr);
    if (one == 0) break;
    done++;
    if (sim->stop_at_idle && sim_idle_just_seen(sim)) break;
  }
  return done;
}

bool woodstock_execute_instruction(sim_t* sim) {
  woodstock_state_t* st = woodstock_state_of(sim);
  if (!st) return false;
  bool ok;
  do ok = execute_word<true, BUS_EVENTS>(sim, st);
  while (ok && st->inst_state != 0);
  return ok;
}
