/*
 * Resets the new machine first, then applies the switches if a calculator is given.
 */
#include "instance/port_modules.h"

#include "instance/calc.h"
#include "instance/calc_open.h"

bool port_modules_reapply_cb(sim_t* new_sim, void* calc) {
  sim_reset(new_sim);
  if (calc) calc_skin_apply_switches((const calc_t*)calc, new_sim);
  return true;
}
