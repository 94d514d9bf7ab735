// Placeholder until program-step stepping is built: no model offers it, so
// no program-mode command is performed.
#include "debugger/program_stepping.h"

bool program_stepping_available(const debug_target_t* target) { return false; }
bool program_stepping_can_step_out(const debug_target_t* target) { return false; }
bool program_stepping_command(const debug_target_t* target, int step_mode, uint64_t key) { return false; }
bool program_stepping_toggle(const debug_target_t* target, uint64_t key) { return false; }
