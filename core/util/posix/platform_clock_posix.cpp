/*
 * Ticks are nanoseconds of CLOCK_MONOTONIC, matching the frequency of 10^9, while wall time comes
 * from CLOCK_REALTIME.
 */
#include <time.h>

#include "core/util/platform_clock.h"

uint64_t platform_clock_frequency() { return 1000000000ull; }

uint64_t platform_clock_ticks() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

double platform_unix_time_seconds() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

bool platform_local_time(int64_t t, local_time_t* out) {
  time_t tt = (time_t)t;
  struct tm tm;
  // The comparison catches a t that time_t cannot hold; tm counts years from 1900 and months from
  // 0.
  if ((int64_t)tt != t || !localtime_r(&tt, &tm)) return false;
  *out = local_time_t{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
  return true;
}
