// The run loop: one timer tick of real time turned into instructions at the
// calculator's speed, the clock chips kept on real time, and the runners that
// the keys and the paste use.
#pragma once
#include <cstdint>

#include "instance/calc.h"

struct paste_context_t;

// Longest stretch of real time one tick catches up, and the longest burst at
// maximum speed.
#define CALC_TICK_CAP_SECONDS 0.1
#define CALC_BURST_SECONDS 0.016

// One timer tick: `seconds` of real time since the previous one.
void calc_run_for(calc_t* calc, double seconds);
// n instructions, releasing the printer key on its 400th instruction.
void sim_run_cycles_holding_key(calc_t* calc, int64_t n);
// 0 (as fast as possible) or a finite factor from 0.1 to 16; false leaves the
// factor as it was.
bool set_speed_factor(calc_t* calc, double factor);
// The speed factor for the shell's chosen multiplier: 16 while a turbo key
// is held, but a chosen 0 (as fast as possible) stays 0.
double calc_speed_for(double chosen, bool turbo);
void calc_advance_clocks(calc_t* calc, double seconds);
// Sets the HP-41 clock A from the host's local time and starts it; false
// without a Phineas clock or host time.
bool phineas_set_from_host(calc_t* calc);
void clocks_set_scaled(calc_t* calc, bool scaled);
bool calc_sync_clock_mode(calc_t* calc);
uint32_t calc_device_break_mask(calc_t* calc);

// Runs n instructions in chunks, calling the progress callback after each
// while the simulator runs; marks the paste stopped when the machine stopped.
typedef void (*run_progress_fn)(paste_context_t* context, void* data);
void run_progress_setup(run_progress_fn callback, void* data, int chunk);
void run_with_progress(paste_context_t* context, int64_t n);

// Microseconds on the calculator's clock.
uint64_t calc_now_us(calc_t* calc);
