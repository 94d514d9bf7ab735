// References to single register elements for the debugger's register
// panels, and a hash of the simulator's chip and register layout by which
// the panels notice that they must be rebuilt.
#pragma once
#include <cstdint>

#include "debugger/debug_target.h"

struct chip_t;

enum register_ref_kind_t : int32_t { REGISTER_REF_CHIP = 0, REGISTER_REF_RAM = 1, REGISTER_REF_DISPLAY = 2 };

struct register_ref_t {
  char label[160];
  int32_t chip_index;
  int32_t register_index;
  int32_t element;  // the element, or the RAM register number
  int32_t width;    // bits; 56 for RAM registers
  int32_t kind;     // register_ref_kind_t
  uint8_t unavailable;
  uint8_t show_text;
  uint8_t text_mode;
};

// The n-th chip of the simulator (0 the first), none beyond the list.
chip_t* chip_by_index(const debug_target_t* target, int n);
// True when the element could be read; never for the display.
bool register_ref_read(const debug_target_t* target, const register_ref_t* ref, uint64_t* value);
// The layout hash; 0 without a calculator.
uint64_t chip_layout_hash(const debug_target_t* target);
// One FNV-1a step over the eight bytes of value, least significant first.
uint64_t fnv1a_mix(uint64_t hash, uint64_t value);
