// What the run loop asks of the HP-41's Phineas clock chip (descriptor
// "Phineas clock") and of the host-time services of the HP-41 clock.
#pragma once
#include <cstdint>

struct sim_t;
struct calc_t;

// Moves the clock by a number of processor steps at once; true when a service
// request is pending.
bool phineas_advance(sim_t* sim, uint64_t steps);
// The clock follows host time instead of the steps.
void phineas_set_frozen(sim_t* sim, bool on);
// The interval timer runs with a terminal count of exactly 1.
bool phineas_fast_timer(sim_t* sim);
// Sets clock A from the host's local time and starts it; false without a
// Phineas clock or host time.
bool phineas_set_from_host(calc_t* calc);
// Local date and time in hundredths of a second since 1900-01-01 00:00.
bool host_time_hundredths(uint64_t* out);
// The "HostClock" setting: the HP-41 clock follows the computer's clock.
bool hp41_host_clock();
void hp41_set_host_clock(bool on);
