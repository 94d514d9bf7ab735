// Placeholder until the cricket processor family is built: the family has no table yet.
#include "core/sim/processor_ops.h"

const processor_ops_t* cricket_processor_ops() { return nullptr; }
