// Private state of the Cricket processor and the operations its parts share:
// the instruction set, the watch (clock, stopwatch, alarm), the display and
// the host time the watch follows.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/chips/chip.h"
#include "core/cricket/cricket.h"
#include "core/sim/sim.h"

// What the family's definitions may hold (its processor table points here).
extern const struct definition_rules_t cricket_definition_rules;

enum {
  CRICKET_ROM_WORDS = 4096,
  CRICKET_PAGE_WORDS = 256,
  CRICKET_PAGES = 16,
  CRICKET_PC_MASK = 07777,
  CRICKET_WORD_MASK = 01777,
  CRICKET_DIGITS = 12,      // digits of a register
  CRICKET_SLOT_DIGITS = 16,  // storage of a register
  CRICKET_POSITIONS = 9,    // display positions
  CRICKET_KEY_CODES = 64,   // key_buf is six bits
  CRICKET_TIMED_WAKEUP = 63,  // key_buf after a timed wake-up
  CRICKET_STARTUP_STEPS = 200000,
  CRICKET_FROZEN_RATE = 3200,  // instructions per watch second in frozen mode
};

// Days from 1 January 1900 (the watch's day 0) to 1 January 1970.
enum : int64_t { CRICKET_DAY_1970 = 25567 };

// Words with a meaning of their own: sleep runs as no operation when this
// word follows it; return and keys -> rom address have transfer targets.
enum : uint16_t { CRICKET_OP_SLEEP_GUARD = 00414, CRICKET_OP_RETURN = 00520, CRICKET_OP_KEYS = 00220 };

typedef uint8_t cricket_reg_t[CRICKET_SLOT_DIGITS];

// Bit 0 of the definition's architecture variant: the patent ROM, where a
// held key also sets status bit 0.
enum : uint32_t { CRICKET_VARIANT_PATENT = 0x01 };

struct cricket_state_t {
  // --- the registers of the chip's table, in its order ---
  cricket_reg_t a, b, c, d, m;
  cricket_reg_t dsp;  // position i of the display shows digit 11 - i
  cricket_reg_t cl;   // seconds, minutes, hours (pairs units first), day number in 6..11
  cricket_reg_t sw;   // hundredths, seconds, minutes, hours
  cricket_reg_t al;   // alarm, laid out like cl
  uint16_t s;         // status bits
  uint8_t p;          // 0..11
  uint8_t f;
  uint16_t pc;
  uint8_t key_buf;
  uint8_t carry, prev_carry;
  uint8_t sleeping;
  uint8_t display_on, blink;
  uint8_t stopwatch_keeps_display;
  uint8_t alarm_active;
  uint8_t sw_started, sw_decrement;
  uint8_t scwp;  // wake up every second
  uint8_t wakeup_pending;
  uint8_t rom_page;
  uint8_t sp;
  uint8_t key_down;  // kept for state files
  int64_t clock_offset_us;  // watch time minus host wall-clock time
  int64_t last_second, last_hour;  // -1: none
  int64_t sw_base;                 // stopwatch value at its start, hundredths
  int64_t sw_saved_at_us;          // watch time of the last state save
  uint8_t frozen_time;
  int64_t frozen_start_us;  // frozen watch time of the last whole second
  int32_t beep_count;       // -1: not counted
  uint8_t patent_rom;
  uint16_t stack[2];

  // --- derived and host-side state ---
  double frozen_base;     // watch seconds at frozen_start
  uint64_t frozen_start;  // instruction count
  double sw_start;        // watch seconds, -1 while stopped
  double display_timeout; // host monotonic seconds
  uint8_t clock_running;
  // The clock tick may pass while the instruction count is below this: the
  // watch second cannot change before (0: test at the next step).
  uint64_t tick_quiet_until;
  uint64_t tick_checked_at;  // the instruction count of that test
  // CL as "cl -> dsp" last made it from the watch second (INT64_MIN: none).
  uint8_t cl_made[CRICKET_DIGITS];
  int64_t cl_made_second;
  uint8_t dsp_dirty;      // dsp changed since the display was last shown
  int8_t lit_shown;       // whether the shown display was lit (-1 none yet)
  uint8_t display_handed;  // the display words were handed over once
  uint16_t opcode, inst_address;

  // Host time, read once per run slice.
  const cricket_host_clock_t* clock;
  uint64_t host_slice;
  double host_wall, host_monotonic;

  chip_t* chip;
  uint16_t rom[CRICKET_ROM_WORDS];
  uint8_t rom_present[CRICKET_ROM_WORDS];
  // The ROM as the burst reads it (once decoded_ready): each word (bits
  // 25..16) with its handler's number (bits 7..0), the stop number where the stop map of
  // breakpoint_map_version decoded_marks_version marks the address
  // (decoded_marked: marks were set from a map; decoded_marks lists them).
  uint32_t decoded[CRICKET_ROM_WORDS];
  uint32_t decoded_marks_version;
  uint8_t decoded_marked;
  uint8_t decoded_ready;
  // The addresses whose entries hold the stop number.
  uint16_t decoded_marks[CRICKET_ROM_WORDS];
  uint32_t decoded_mark_count;
};

// The burst's entry for the word at an address, made again after a ROM write.
void cricket_decode_at(cricket_state_t* st, uint32_t address);

int cricket_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data);
// Processor table slot 0: the processor chip with its state.
bool cricket_new(sim_t* sim);

// The processor state, none without the Cricket processor. It is the first
// chip: the family's new operation makes it before any other.
inline cricket_state_t* cricket_state_of(sim_t* sim) {
  chip_t* chip = sim ? sim->first_chip : nullptr;
  if (chip && chip->descriptor && chip->descriptor->event == cricket_event) [[likely]]
    return (cricket_state_t*)chip->data;
  return nullptr;
}

// --- execution (cricket_execute.cpp) ---
bool cricket_execute(sim_t* sim);
// The instruction part of a step (cricket_execute's step 7 before the
// display): the word's handler, with pc already past the word and the carry
// cleared.
void cricket_run_word(sim_t* sim, cricket_state_t* st, int word);

// --- the burst (cricket_burst.cpp) ---
// Up to n steps of cricket_execute without the run loop's tests around each:
// it stops before a step at a marked address (the program counter) and when
// the run flag drops; returns the steps run.
int64_t cricket_run_burst(sim_t* sim, int64_t n, const uint8_t* stop_map);
// The pointer value of n in "n -> p", -1 for none.
extern const int8_t cricket_n_to_p[16];

// --- host time and watch time (cricket_time.cpp) ---
// Reads the host clocks into the state.
void cricket_host_refresh(sim_t* sim, cricket_state_t* st);
inline void cricket_host_follow(sim_t* sim, cricket_state_t* st) {
  if (st->host_slice != sim->run_slices) cricket_host_refresh(sim, st);
}
double cricket_watch_time(const sim_t* sim, const cricket_state_t* st);
// Microseconds of a time in seconds, held within the 64-bit range.
int64_t cricket_seconds_to_us(double seconds);

// --- the watch (cricket_watch.cpp) ---
// CL from whole seconds since 1970; returns hour of day + 24 x day number.
int64_t cricket_time_to_clock(uint8_t* cl, int64_t t);
// SW in hundredths of a second.
int64_t cricket_sw_hundredths(const uint8_t* sw);
// Brings SW up to date while the stopwatch runs.
void cricket_stopwatch_update(sim_t* sim, cricket_state_t* st);
void cricket_sw_to_display(cricket_state_t* st);
// The clock tick of each step (passed while tick_quiet_until says the
// second cannot have changed): a new watch second updates CL, wakes the
// processor on the hour (every second with scwp) and rings the alarm.
void cricket_clock_tick(sim_t* sim, cricket_state_t* st);
inline bool cricket_tick_due(const sim_t* sim, const cricket_state_t* st) {
  return sim->cycle_count >= st->tick_quiet_until || sim->cycle_count < st->tick_checked_at;
}
// Sets the watch time from CL (keep_fraction: "a -> cl").
void cricket_set_time_from_clock(sim_t* sim, cricket_state_t* st, bool keep_fraction);
void cricket_beep(cricket_state_t* st);
// Watch operation n (the word n 074).
void cricket_watch_op(sim_t* sim, cricket_state_t* st, int n);

// --- display (cricket_display.cpp) ---
// Whether the display shows: switched on, within its time-out (or showing
// the stopwatch after a stopwatch key), and in the lit half of a blink.
inline bool cricket_display_lit(const cricket_state_t* st) {
  if (!st->display_on) return false;
  double now = st->host_monotonic;
  if (!(st->display_timeout > now) && !(st->stopwatch_keeps_display && st->c[11] == 2)) return false;
  return !st->blink || (((int64_t)(now * 4)) & 1) == 0;
}
// Hands the nine display words over when they changed.
void cricket_display_show(sim_t* sim, cricket_state_t* st, bool lit);
// Shows the display when dsp or its lighting changed; force: in any case.
inline void cricket_display(sim_t* sim, cricket_state_t* st, bool force = false) {
  bool lit = cricket_display_lit(st);
  if (force || st->dsp_dirty || (int8_t)lit != st->lit_shown) cricket_display_show(sim, st, lit);
}
