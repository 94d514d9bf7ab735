#include "core/util/clock.h"

#include "core/util/platform_clock.h"

static uint64_t clock_frequency;

void timer_init() { clock_frequency = platform_clock_frequency(); }

uint64_t get_microseconds() {
  if (!clock_frequency) timer_init();
  uint64_t ticks = platform_clock_ticks();
  // Whole seconds and the remainder apart, so the product never overflows.
  return ticks / clock_frequency * 1000000ull + ticks % clock_frequency * 1000000ull / clock_frequency;
}

double unix_time_seconds() { return platform_unix_time_seconds(); }
