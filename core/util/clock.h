// Microsecond clock of the emulation, the wall clock and the local calendar.
#pragma once
#include <cstdint>

#include "core/util/platform_clock.h"

// Reads and keeps the tick frequency; get_microseconds calls it when needed.
void timer_init();
// Monotonic time in microseconds.
uint64_t get_microseconds();
// Ticks of a counter at `frequency` per second as microseconds, computed
// without overflowing for any tick count.
uint64_t ticks_to_microseconds(uint64_t ticks, uint64_t frequency);
// Wall-clock seconds since 1970-01-01.
double unix_time_seconds();

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar
// (month 1 to 12, day 1 to 31); negative before 1970.
int64_t days_from_civil(int64_t year, int month, int day);
// The local date and time at Unix time t, counted as seconds since
// 1970-01-01 00:00 as if local time were UTC; false when the platform
// cannot convert t.
bool local_time_seconds(int64_t t, int64_t* local);
// The local date and time now, to the microsecond; false when the
// platform cannot tell.
bool local_time_now(local_time_t* out);
