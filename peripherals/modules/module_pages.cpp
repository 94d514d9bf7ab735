// Questions about the module pages plugged into a Nut simulator.
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "peripherals/modules/plugged_module.h"

bool page_is_type8(sim_t* sim, int bank, int page) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || sim->arch != ARCH_NUT || bank < 0 || bank > 4 || page < 0 || page > 15) return false;
  const nut_page_t* top = cpu->pages[bank][page];
  return top && module_hardware(top->module) == MODULE_HARDWARE_BANKED;
}
