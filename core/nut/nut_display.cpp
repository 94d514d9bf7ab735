/*
 * Reports a display's enable state through a chip event or the processor's carry.
 */
#include "core/nut/nut_display.h"

#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"

void nut_display_announce(sim_t* sim, uint8_t enable) {
  chip_event(sim, nullptr, EVENT_DISPLAY_ENABLE, enable, 0, nullptr);
}

void nut_display_sleep_carry(sim_t* sim, uint8_t enable) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  // An enabled display leaves the carry untouched.
  if (!enable && cpu) cpu->carry = 1;
}
