// Placeholder until the nut processor family is built: the family has no table yet.
#include "core/sim/processor_ops.h"

const processor_ops_t* nut_processor_ops() { return nullptr; }
