// Placeholder until the program debugger maps code addresses to program
// steps: no address is the start of a program step, so none stops here.
#include "core/debug/breakpoint.h"

uint32_t sim_usercode_step_point(sim_t* sim, uint32_t address) { return 0; }
