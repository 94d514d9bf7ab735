// The execution-control commands in program mode, on the user-program
// stepping.
#include "debugger/program_stepping.h"

#include "debugger/usercode.h"

bool program_stepping_available(const debug_target_t* target) {
  return usercode_desc_usable(debug_target_sim(target)) != 0;
}

bool program_stepping_can_step_out(const debug_target_t* target) {
  return usercode_can_step_out(debug_target_sim(target));
}

bool program_stepping_command(const debug_target_t* target, int step_mode, uint64_t key) {
  // A host that supplies program_step takes the command, and its answer is final even when false.
  // Without one, stepping starts directly on the target's simulator.
  if (target && target->host && target->host->program_step)
    return target->host->program_step(target->owner, step_mode, key);
  return usercode_step_start(debug_target_sim(target), step_mode, key);
}

bool program_stepping_toggle(const debug_target_t* target, uint64_t key) {
  // Breakpoints go straight to the simulator, bypassing the host's program_step.
  return program_breakpoint_toggle(debug_target_sim(target), key);
}
