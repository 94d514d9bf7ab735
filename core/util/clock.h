// Microsecond clock of the emulation and the wall clock.
#pragma once
#include <cstdint>

// Reads and keeps the tick frequency; get_microseconds calls it when needed.
void timer_init();
// Monotonic time in microseconds.
uint64_t get_microseconds();
// Wall-clock seconds since 1970-01-01.
double unix_time_seconds();
