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

// A local calendar time.
struct local_time_t {
  int32_t year;
  int32_t month;  // 1..12
  int32_t day;    // 1..31
  int32_t hour, minute, second;
  int32_t microsecond;
};
// The local date and time now; false when the host cannot tell.
bool platform_local_time(local_time_t* out);
