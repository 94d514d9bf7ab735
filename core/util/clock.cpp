#include "core/util/clock.h"

#include "core/util/platform_clock.h"

static uint64_t clock_frequency;

void timer_init() { clock_frequency = platform_clock_frequency(); }

uint64_t get_microseconds() {
  if (!clock_frequency) timer_init();
  return ticks_to_microseconds(platform_clock_ticks(), clock_frequency);
}

uint64_t ticks_to_microseconds(uint64_t ticks, uint64_t frequency) {
  // Whole seconds and the remainder apart, so the product never overflows
  // (the remainder times 10^6 fits for any frequency below 1.8 * 10^13).
  return ticks / frequency * 1000000ull + ticks % frequency * 1000000ull / frequency;
}

double unix_time_seconds() { return platform_unix_time_seconds(); }

int64_t days_from_civil(int64_t year, int month, int day) {
  // Years counted from March, so that the leap day ends a year; eras of 400
  // years repeat the calendar exactly.
  year -= month <= 2;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t year_of_era = year - era * 400;
  int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

bool local_time_seconds(int64_t t, int64_t* local) {
  local_time_t c;
  if (!platform_local_time(t, &c)) return false;
  *local = days_from_civil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
  return true;
}

bool local_time_now(local_time_t* out) {
  double now = platform_unix_time_seconds();
  int64_t seconds = (int64_t)now;
  if ((double)seconds > now) seconds--;  // whole seconds toward the past
  int32_t micro = (int32_t)((now - (double)seconds) * 1e6);
  if (micro > 999999) micro = 999999;
  if (!platform_local_time(seconds, out)) return false;
  out->microsecond = micro;
  return true;
}
