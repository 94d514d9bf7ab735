// Idle-loop tests: whether the firmware sits in its key-wait loop, so that
// fast modes slow down to normal speed there.
#pragma once
#include "core/sim/sim.h"

// Steps between two waiting tests of sim_advance while the run loop watches
// for the idle loop of a family whose bursts do not end at the idle address.
constexpr int64_t SIM_WAIT_TEST_STEPS = 32;

// The model has an idle row (an idle address with a window, or the HP-41C
// second idle address).
bool sim_has_idle_rows(const sim_t* sim);
// The program counter reached the idle address within the idle window.
bool sim_in_idle_window(const sim_t* sim);
// In the idle window, within the waiting-until count, or (Nut) with the
// Phineas interval timer at a terminal count of 1.
bool sim_is_waiting(sim_t* sim);
// Runs the steps due since the time record at the instruction rate (at most
// 5000), stopping early off an instruction boundary; stores the time.
void sim_run_realtime(sim_t* sim);
