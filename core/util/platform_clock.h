// Platform seam for the clocks: a monotonic tick counter with its frequency,
// the wall clock and the local calendar.
#pragma once
#include <cstdint>

// Ticks per second of platform_clock_ticks (never 0).
uint64_t platform_clock_frequency();
// Monotonic tick count.
uint64_t platform_clock_ticks();
// Wall-clock seconds since 1970-01-01 00:00 UTC.
double platform_unix_time_seconds();

// A calendar date and time of day (month 1 to 12, day 1 to 31).
struct civil_time_t {
  int64_t year;
  int month, day, hour, minute, second;
};
// The local date and time at Unix time t (whole seconds); false when the
// platform cannot convert it.
bool platform_local_time(int64_t t, civil_time_t* out);
