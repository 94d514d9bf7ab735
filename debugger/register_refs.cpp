/*
 * Finds chips and single register elements by number, and folds the layout of the simulator into
 * one hash. Both follow the simulator's chip list, so an index is a position in that order. The
 * hash takes in the simulator, model, chips and register shapes but no register contents, so
 * running a program leaves it unchanged.
 */
#include "debugger/register_refs.h"

#include "core/chips/chip.h"
#include "core/sim/sim.h"

chip_t* chip_by_index(const debug_target_t* target, int n) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || n < 0) return nullptr;
  // Passing null asks for the head of the list; a list that ends early gives null.
  chip_t* chip = sim_get_next_chip(sim, nullptr);
  for (int i = 0; chip && i < n; i++) chip = sim_get_next_chip(sim, chip);
  return chip;
}

bool register_ref_read(const debug_target_t* target, const register_ref_t* ref, uint64_t* value) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || !ref) return false;
  if (ref->kind == REGISTER_REF_RAM) return sim_read_ram(sim, ref->element, value);
  // Display references end here, as they have no element to read.
  if (ref->kind != REGISTER_REF_CHIP) return false;
  chip_t* chip = chip_by_index(target, ref->chip_index);
  return chip && sim_read_register(sim, chip, ref->register_index, ref->element, value);
}

uint64_t fnv1a_mix(uint64_t hash, uint64_t value) {
  for (int i = 0; i < 8; i++) {
    hash ^= (value >> (8 * i)) & 0xFF;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Addresses are mixed in, so hashes can be compared only within one run of the debugger.
uint64_t chip_layout_hash(const debug_target_t* target) {
  sim_t* sim = debug_target_sim(target);
  if (!sim) return 0;
  uint64_t h = 0xcbf29ce484222325ull;
  h = fnv1a_mix(h, (uint64_t)(uintptr_t)sim);
  for (const char* p = target->skin_model; p && *p; p++) h = fnv1a_mix(h, (unsigned char)*p);
  for (chip_t* chip = sim_get_next_chip(sim, nullptr); chip; chip = sim_get_next_chip(sim, chip)) {
    const chip_descriptor_t* d = sim_get_chip_descriptor(sim, chip);
    int count = sim_get_register_count(sim, chip);
    h = fnv1a_mix(h, (uint64_t)(uintptr_t)chip);
    h = fnv1a_mix(h, d ? (uint64_t)d->kind : 0);
    h = fnv1a_mix(h, (uint64_t)count);
    for (int i = 0; i < count; i++) {
      const register_descriptor_t* info = sim_get_register_info(sim, chip, i);
      // A register without a description adds nothing, though the count above still includes it.
      if (!info) continue;
      h = fnv1a_mix(h, (uint64_t)info->width);
      h = fnv1a_mix(h, (uint64_t)info->element_count);
      for (const char* p = info->name; p && *p; p++) h = fnv1a_mix(h, (unsigned char)*p);
    }
  }
  return h;
}
