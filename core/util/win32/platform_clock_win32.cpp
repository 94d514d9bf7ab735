/*
 * Reads the Windows performance counter and system time, and breaks a Unix time into local
 * calendar fields. Ticks become seconds only when divided by the frequency, which falls back to 1
 * so that it is never zero.
 */
#include <windows.h>

#include <time.h>

#include "core/util/platform_clock.h"

uint64_t platform_clock_frequency() {
  LARGE_INTEGER f;
  if (!QueryPerformanceFrequency(&f) || f.QuadPart <= 0) return 1;
  return (uint64_t)f.QuadPart;
}

uint64_t platform_clock_ticks() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return (uint64_t)c.QuadPart;
}

double platform_unix_time_seconds() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  // 100 ns units since 1601-01-01; 11644473600 s lie between 1601 and 1970.
  uint64_t t = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  // Seconds and remainder are converted separately, because the full tick count exceeds what a
  // double holds exactly.
  return (double)(t / 10000000ull) - 11644473600.0 + (double)(t % 10000000ull) / 1e7;
}

bool platform_local_time(int64_t t, local_time_t* out) {
  __time64_t tt = (__time64_t)t;
  struct tm tm;
  if (_localtime64_s(&tm, &tt) != 0) return false;
  *out = local_time_t{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
  return true;
}
