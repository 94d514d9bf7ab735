/*
 * Looks up processor registers by name on the first chip of the simulator's list, on every call.
 */
#include "instance/calc_registers.h"

#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "instance/calc.h"

uint64_t cpu_register_value(const calc_t* calc, const char* name, int element) {
  if (!calc || !calc->sim || !calc->sim->first_chip) return 0;
  sim_t* sim = calc->sim;
  int reg = sim_find_chip_register(sim, sim->first_chip, name);
  uint64_t value = 0;
  // Zero is also a valid content, so a caller that must tell a missing register from a zero one
  // asks cpu_register_index, which gives -1.
  if (reg < 0 || !sim_read_register(sim, sim->first_chip, reg, element, &value)) return 0;
  return value;
}

int cpu_register_index(const calc_t* calc, const char* name) {
  if (!calc || !calc->sim || !calc->sim->first_chip) return -1;
  return sim_find_chip_register(calc->sim, calc->sim->first_chip, name);
}

bool cpu_is_awake(const calc_t* calc) {
  return cpu_register_index(calc, "awake") >= 0 && cpu_register_value(calc, "awake", 0) != 0;
}

nut_cpu_t* nut_cpu_of_calc(const calc_t* calc) { return calc ? nut_cpu_of_sim(calc->sim) : nullptr; }
