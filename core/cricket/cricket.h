// The Cricket processor family: the HP-01 wrist calculator and watch. The
// processor, its watch registers and its ROM are one chip, "Cricket CPU
// (HP-01)", made by the family's new operation; the family's table is
// cricket_processor_ops (core/sim/processor_ops.h).
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;

// Frozen mode: watch time follows executed instructions (3200 make a
// second) from t seconds since 1970; t < 0 returns to the host clock. False
// for a simulator without the Cricket processor, and for t NaN, infinite or
// above 8e10.
bool cricket_set_time_source(sim_t* sim, double t);

// The host clocks the watch follows: wall-clock seconds since 1970 and
// monotonic seconds (display time-outs). Tests put their own in; a new
// processor reads the computer's.
struct cricket_host_clock_t {
  double (*wall_seconds)(void* data);
  double (*monotonic_seconds)(void* data);
  void* data;
};
// Installs the clocks (none: the computer's); they are read again at once.
// False for a simulator without the Cricket processor.
bool cricket_set_host_clock(sim_t* sim, const cricket_host_clock_t* clock);

// Text of one instruction word at an address, as the debugger shows it;
// jumps and calls carry "%s" where their target goes. branch_hint 1 shows a
// type-11 word as an unconditional "go to". The transfer kind and target are
// written when the outputs are given. False only for a word above 1023.
bool cricket_instruction_text(uint32_t word, uint32_t address, int branch_hint, char* buf, size_t len,
                              int* transfer_kind, uint32_t* target);
