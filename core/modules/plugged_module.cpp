/*
 * Keeps the simulator's doubly linked list of modules and answers questions about single records,
 * with 0 or null for a missing module. The list's two ends live in the simulator and are both null
 * when it is empty. Freeing a record does not touch its neighbours, so a listed module must be
 * unlinked first.
 */
#include "core/modules/plugged_module.h"

#include <cstdlib>

#include "core/sim/sim.h"

void plugged_module_free(plugged_module_t* module) {
  if (!module) return;
  free(module->symbols);
  free(module->path);
  free(module->name);
  free(module);
}

void sim_append_module(sim_t* sim, plugged_module_t* module) {
  module->next = nullptr;
  module->prev = sim->last_module;
  if (sim->last_module)
    sim->last_module->next = module;
  else
    sim->first_module = module;
  sim->last_module = module;
}

// The module must be on the list: one with both links null is taken for the sole entry, and both
// ends of the list become null.
void sim_unlink_module(sim_t* sim, plugged_module_t* module) {
  if (module->prev)
    module->prev->next = module->next;
  else
    sim->first_module = module->next;
  if (module->next)
    module->next->prev = module->prev;
  else
    sim->last_module = module->prev;
  module->next = module->prev = nullptr;
}

int module_hardware(const plugged_module_t* module) { return module ? module->header.hardware : 0; }

int module_bank_setting(const plugged_module_t* module) {
  // A result of 0 means either setting 0 or a module of another hardware type.
  return module && module->header.hardware == MODULE_HARDWARE_BANKED ? module->header.custom[0] : 0;
}

bool module_set_bank_setting(plugged_module_t* module, int value) {
  if (!module || module->header.hardware != MODULE_HARDWARE_BANKED || value < 0 || value > 3) return false;
  module->header.custom[0] = (uint8_t)value;
  return true;
}

plugged_module_t* module_at_port(sim_t* sim, int port) {
  // Port 0 marks modules outside the ports, so asking for 0 finds nothing even when such modules
  // are listed.
  for (plugged_module_t* m = sim->first_module; m; m = m->next)
    if (m->port == port && port >= 1 && port <= 4) return m;
  return nullptr;
}

const char* module_path(const plugged_module_t* module) { return module ? module->path : nullptr; }
const char* module_digest(const plugged_module_t* module) { return module ? module->digest : nullptr; }
const char* module_name(const plugged_module_t* module) { return module ? module->name : nullptr; }
int module_port(const plugged_module_t* module) { return module ? module->port : 0; }
uint32_t module_memory_mask(const plugged_module_t* module) { return module ? module->memory_mask : 0; }

const module_symbol_t* module_symbols(const plugged_module_t* module, int* count) {
  if (count) *count = module ? module->symbol_count : 0;
  return module ? module->symbols : nullptr;
}
