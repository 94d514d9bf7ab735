// Platform seam for the clocks: a monotonic tick counter with its frequency,
// and the wall clock.
#pragma once
#include <cstdint>

// Ticks per second of platform_clock_ticks (never 0).
uint64_t platform_clock_frequency();
// Monotonic tick count.
uint64_t platform_clock_ticks();
// Wall-clock seconds since 1970-01-01 00:00 UTC.
double platform_unix_time_seconds();
