/*
 * Derives the phase from whole half-seconds of the clock: 1,700,000 microseconds give 3, so phase
 * 1.
 */
#include "render/hp75/hp75_blink.h"

#include "core/util/clock.h"

namespace {
int32_t override_phase = -1;
}

uint8_t hp75_blink_phase() {
  if (override_phase >= 0) return (uint8_t)override_phase;
  return (uint8_t)((get_microseconds() / 500000) % 2);
}

void hp75_blink_override(int32_t value) { override_phase = value < 0 ? -1 : value & 1; }
