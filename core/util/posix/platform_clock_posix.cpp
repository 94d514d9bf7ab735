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

bool platform_local_time(local_time_t* out) {
  struct timespec ts;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
  time_t seconds = ts.tv_sec;
  struct tm tm;
  if (!localtime_r(&seconds, &tm)) return false;
  *out = local_time_t{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                      (int32_t)(ts.tv_nsec / 1000)};
  return true;
}
