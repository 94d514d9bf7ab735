// Placeholder until the woodstock processor family is built: the family has no table yet.
#include "core/sim/processor_ops.h"

const processor_ops_t* woodstock_processor_ops() { return nullptr; }
