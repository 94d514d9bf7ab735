// Chip registers by name, read and written through the request dispatcher.
#include "core/chips/chip.h"
#include "core/sim/sim.h"

// Turns a register name into its number with sim_find_chip_register, then reads or writes through
// the numbered calls. A negative number means the name was not found, and nothing is read or
// written. The readers use element 0; the writer takes its element from the caller.
bool write_chip_register_by_name(sim_t* sim, chip_t* chip, const char* name, int element, uint64_t value) {
  int reg = sim_find_chip_register(sim, chip, name);
  if (reg < 0) return false;
  return sim_write_register(sim, chip, reg, element, &value);
}

uint64_t cpu_get_register(sim_chip_pair_t pair, const char* name) {
  uint64_t value = 0;
  if (!pair.chip) return 0;
  int reg = sim_find_chip_register(pair.sim, pair.chip, name);
  // The 0 returned here looks the same as a register that holds 0.
  if (reg < 0 || !sim_read_register(pair.sim, pair.chip, reg, 0, &value)) return 0;
  return value;
}

bool cpu_get_nut_register(sim_t* sim, const char* name, uint64_t* value) {
  chip_t* chip = sim_find_chip(sim, "Nut");
  if (!chip) return false;
  int reg = sim_find_chip_register(sim, chip, name);
  if (reg < 0) return false;
  return sim_read_register(sim, chip, reg, 0, value);
}

uint64_t cpu_register_value_by_name(sim_t* sim, const char* name) {
  return cpu_get_register(sim_chip_pair_t{sim, sim->first_chip}, name);
}
