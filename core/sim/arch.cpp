#include "core/sim/arch.h"

static const arch_info_t arch_table[ARCH_COUNT] = {
    {"unknown", 0}, {"classic", 56}, {"woodstock", 56}, {"cricket", 48},
    {"nut", 56},    {"capricorn", 8}, {"saturn", 4},
};

const arch_info_t* get_arch_info(uint32_t arch) { return &arch_table[arch]; }
