// What the run loop asks of the program debugger's stepping by user-program
// steps. The debugger installs its functions when it attaches a model's
// program-memory map to a record; until then no program step exists.
#pragma once
#include <cstdint>

struct sim_t;

struct usercode_step_ops_t {
  // Before an instruction at the code address: whether to stop there.
  bool (*step_check)(sim_t* sim, uint32_t address);
  // The step number when the firmware begins a program step at the address
  // and that step has an enabled program-step breakpoint; else 0.
  uint32_t (*step_point)(sim_t* sim, uint32_t address);
};

void usercode_set_step_ops(const usercode_step_ops_t* ops);
