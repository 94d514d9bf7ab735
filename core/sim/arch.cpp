#include "core/sim/arch.h"

#include "core/sim/processor_ops.h"

static const arch_info_t arch_table[ARCH_COUNT] = {
    {"unknown", 0}, {"classic", 56}, {"woodstock", 56}, {"cricket", 48},
    {"nut", 56},    {"capricorn", 8}, {"saturn", 4},
};

const arch_info_t* get_arch_info(uint32_t arch) { return &arch_table[arch]; }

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
