// What the Nut's two display drivers (Coconut and Voyager LCD) share: the
// announcement of their enable state, the refresh countdown and the carry
// they leave at power-off.
#pragma once
#include <cstdint>

#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"

// The private state of the processor's display chip, none without one.
inline void* nut_display_state(const nut_cpu_t* cpu) {
  return cpu && cpu->lcd_chip ? cpu->lcd_chip->data : nullptr;
}

// Event 258 with the enable state to every chip (the processor keeps it).
void nut_display_announce(sim_t* sim, uint8_t enable);
// At power-off, after the refresh: a display that is off sets the carry.
void nut_display_sleep_carry(sim_t* sim, uint8_t enable);
// One step of the refresh countdown; true when the display words are due.
inline bool nut_display_countdown(int32_t* count) {
  if (*count > 0) {
    (*count)--;
    return false;
  }
  return true;
}
