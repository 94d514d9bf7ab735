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

// A local calendar date and time (month 1 to 12, day 1 to 31).
struct local_time_t {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour, minute, second;
  int32_t microsecond;
};
// The local date and time at Unix time t (whole seconds; microsecond 0);
// false when the platform cannot convert it.
bool platform_local_time(int64_t t, local_time_t* out);
