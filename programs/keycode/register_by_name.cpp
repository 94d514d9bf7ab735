/*
 * Looks up a chip register's index by name, then reads one element; a negative index ends before
 * the read.
 */
#include "programs/keycode/register_by_name.h"

#include "core/chips/chip.h"
#include "core/sim/sim.h"

bool read_register_by_name(sim_t* sim, chip_t* chip, const char* name, int element, uint64_t* value) {
  if (!sim || !chip || !name || !value) return false;
  int reg = sim_find_chip_register(sim, chip, name);
  return reg >= 0 && sim_read_register(sim, chip, reg, element, value);
}
