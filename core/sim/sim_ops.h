// The processor table of a simulator; an empty table stands in while a
// simulator has none, so every optional-slot test also covers that case.
#pragma once
#include "core/sim/sim.h"

extern const processor_ops_t sim_no_ops;

inline const processor_ops_t* sim_ops(const sim_t* sim) { return sim->ops ? sim->ops : &sim_no_ops; }
