// Placeholder until the HP-75's Capricorn processor is built: no table yet.
#include "core/sim/processor_ops.h"

const processor_ops_t* capricorn_processor_ops() { return nullptr; }
