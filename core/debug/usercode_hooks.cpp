// The run loop's program-step questions, answered by the functions the
// program debugger installs (nothing stops before it does).
#include "core/debug/usercode_hooks.h"

#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"

static const usercode_step_ops_t* step_ops = nullptr;

void usercode_set_step_ops(const usercode_step_ops_t* ops) { step_ops = ops; }

bool sim_usercode_step_check(sim_t* sim, uint32_t address) {
  if (!step_ops || !step_ops->step_check || !sim->recorder || !sim->recorder->program_memory) return false;
  return step_ops->step_check(sim, address);
}

uint32_t sim_usercode_step_point(sim_t* sim, uint32_t address) {
  if (!step_ops || !step_ops->step_point || !sim->recorder || !sim->recorder->program_memory) return 0;
  return step_ops->step_point(sim, address);
}
