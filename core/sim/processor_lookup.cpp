// The processor table of each family, by architecture. Only the making of a
// simulator asks for it; everything else reaches a family through sim->ops.
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"

const processor_ops_t* sim_lookup_processor(uint32_t arch) {
  switch (arch) {
    case ARCH_CLASSIC: return classic_processor_ops();
    case ARCH_WOODSTOCK: return woodstock_processor_ops();
    case ARCH_CRICKET: return cricket_processor_ops();
    case ARCH_NUT: return nut_processor_ops();
    case ARCH_CAPRICORN: return capricorn_processor_ops();
    default: return nullptr;
  }
}
