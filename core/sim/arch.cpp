#include "core/sim/arch.h"

static const arch_info_t arch_table[ARCH_COUNT] = {
    {.name = "unknown", .cycles_per_word = 0},
    {.name = "classic", .cycles_per_word = 56},
    {.name = "woodstock", .cycles_per_word = 56},
    {.name = "cricket", .cycles_per_word = 48},
    {.name = "nut", .cycles_per_word = 56},
    // The HP-75 reads its system ROM from its own ROM folder.
    {.name = "capricorn", .cycles_per_word = 8, .firmware_in_rom_folder = true},
    {.name = "saturn", .cycles_per_word = 4},
};

const arch_info_t* get_arch_info(uint32_t arch) { return &arch_table[arch]; }
