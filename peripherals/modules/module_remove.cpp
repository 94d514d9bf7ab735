// Taking a module out of a running HP-41 without rebuilding it: only a module
// that brought neither memory nor a chip can go this way.
#include <cstdint>

#include "core/chips/chip.h"
#include "core/debug/sim_recorder.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "peripherals/modules/module_load.h"

namespace {

bool module_owns_chip(sim_t* sim, const plugged_module_t* module) {
  for (chip_t* c = sim_get_next_chip(sim, nullptr); c; c = sim_get_next_chip(sim, c))
    if (chip_get_module(c) == module) return true;
  return false;
}

// Compares pointers only, so module_remove can test its argument before reading through it.
bool module_listed(sim_t* sim, const plugged_module_t* module) {
  for (plugged_module_t* m = sim_get_next_module(sim, nullptr); m; m = sim_get_next_module(sim, m))
    if (m == module) return true;
  return false;
}

// Follows the whole chain of records below the top one, so a module covered by another in the same
// page is found too.
bool module_fills(const nut_cpu_t* cpu, const plugged_module_t* module, int slot, int page) {
  for (const nut_page_t* r = cpu->pages[slot][page]; r; r = r->below)
    if (r->module == module) return true;
  return false;
}

}  // namespace

// Compacts the breakpoint list in place, keeping its order. A position from 0x10000 up holds the
// slot plus one above bit 16 and the page in bits 12 to 15: 0x2A123 gives slot 1, page 0xA. Lower
// positions name no ROM page and are kept.
void module_drop_rom_breakpoints(sim_t* sim, const plugged_module_t* module) {
  sim_recorder_t* rec = sim_recorder_get(sim);
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!rec || !cpu || !module) return;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < rec->program_breakpoint_count && i < PROGRAM_BREAKPOINT_MAX; i++) {
    const program_breakpoint_t b = rec->program_breakpoints[i];
    const uint32_t key = b.position;
    bool drop = false;
    if (key >= 0x10000) {
      const uint32_t slot = (key >> 16) - 1, page = (key >> 12) & 0xF;
      drop = slot < NUT_BANKS && module_fills(cpu, module, (int)slot, (int)page);
    }
    if (!drop) rec->program_breakpoints[kept++] = b;
  }
  rec->program_breakpoint_count = kept;
}

void module_remove_pages(sim_t* sim, const plugged_module_t* module) { nut_remove_module_pages(sim, module); }

// A refusal comes before any change to the simulator. On success the module is freed, so the
// caller's pointer is dead.
bool module_remove(sim_t* sim, plugged_module_t* module) {
  if (!sim || !module || !module_listed(sim, module)) return false;
  if (module->header.mem_modules || module->header.xmem_modules) return false;
  if (module_owns_chip(sim, module)) return false;
  // This must precede the removal of the pages: module_fills recognises the module's breakpoints
  // by its page records, which are gone afterwards.
  module_drop_rom_breakpoints(sim, module);
  module_remove_pages(sim, module);
  sim_recorder_touch(sim, "Module removed");
  sim_unlink_module(sim, module);
  plugged_module_free(module);
  return true;
}
