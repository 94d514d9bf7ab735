#include "core/modules/plugged_module.h"

#include <cstdlib>

#include "core/sim/sim.h"

void plugged_module_free(plugged_module_t* module) {
  if (!module) return;
  for (module_page_t* p = module->pages; p;) {
    module_page_t* next = p->next;
    free(p);
    p = next;
  }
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

int module_hardware(const plugged_module_t* module) { return module ? module->hardware : 0; }

int module_bank_setting(const plugged_module_t* module) {
  return module && module->hardware == 8 ? module->bank_setting : 0;
}

bool module_set_bank_setting(plugged_module_t* module, int value) {
  if (!module || module->hardware != 8 || value < 0 || value > 3) return false;
  module->bank_setting = value;
  return true;
}

plugged_module_t* module_at_port(sim_t* sim, int port) {
  for (plugged_module_t* m = sim->first_module; m; m = m->next)
    if (m->port == port && port >= 1 && port <= 4) return m;
  return nullptr;
}

const char* module_path(const plugged_module_t* module) { return module ? module->path : nullptr; }
const char* module_digest(const plugged_module_t* module) { return module ? module->digest : nullptr; }
