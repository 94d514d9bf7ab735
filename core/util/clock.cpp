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
