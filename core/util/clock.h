// Microsecond clock of the emulation and the wall clock.
#pragma once
#include <cstdint>

// Reads and keeps the tick frequency; get_microseconds calls it when needed.
void timer_init();
// Monotonic time in microseconds.
uint64_t get_microseconds();
// Ticks of a counter at `frequency` per second as microseconds, computed
// without overflowing for any tick count.
uint64_t ticks_to_microseconds(uint64_t ticks, uint64_t frequency);
// Wall-clock seconds since 1970-01-01.
double unix_time_seconds();
