// What the machine-level commands ask of the program debugger's stepping
// by program steps.
#pragma once
#include <cstdint>

#include "debugger/debug_target.h"

// Whether the model offers program stepping.
bool program_stepping_available(const debug_target_t* target);
// Whether the program debugger can step out now.
bool program_stepping_can_step_out(const debug_target_t* target);
// Hands a step command (0 run, 1 into, 2 over, 3 out, 4 to cursor) with the
// program-step key to the program debugger; true when it was performed.
bool program_stepping_command(const debug_target_t* target, int step_mode, uint64_t key);
// Toggles the program-step breakpoint of the key; true when performed.
bool program_stepping_toggle(const debug_target_t* target, uint64_t key);
