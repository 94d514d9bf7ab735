// Placeholder until the Woodstock family is built: every address runs in bank 0.
#include "core/sim/processor_ops.h"

int woodstock_effective_bank(sim_t* sim, uint32_t address) { return 0; }
