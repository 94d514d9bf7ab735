// Placeholder until the Phineas clock chip is built: no simulator has one,
// so nothing moves, and the host-time services answer as without a clock.
#include "core/nut/phineas_clock.h"

static bool host_clock_off;  // kept inverted: the zeroed default means on

bool phineas_advance(sim_t* sim, uint64_t steps) { return false; }
void phineas_set_frozen(sim_t* sim, bool on) {}
bool phineas_fast_timer(sim_t* sim) { return false; }
bool phineas_set_from_host(calc_t* calc) { return false; }
bool host_time_hundredths(uint64_t* out) { return false; }
bool hp41_host_clock() { return !host_clock_off; }
void hp41_set_host_clock(bool on) { host_clock_off = !on; }
