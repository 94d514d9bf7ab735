// Placeholder until the HP-75 automation, Large Screen and loop devices are
// built: the services answer as for a machine without them.
#include "hp75/hp75_data.h"
#include "hp75/hp75_services.h"

const hp75_data_t* hp75_initial_data() {
  static const hp75_data_t data = {};
  return &data;
}

void hp75_auto_setup_step(calc_t* calc, double seconds) {}
bool hp75_clock_prompt_shown(calc_t* calc) { return false; }
bool hp75_host_clock_allowed() { return false; }
void hp75_apply_loop_devices(calc_t* calc) {}
