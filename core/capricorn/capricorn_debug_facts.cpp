// What the debugger reads of the HP-75's Capricorn processor: its code,
// registers and stack have views of their own; its data memory is the
// whole 64K address space.
#include "core/capricorn/capricorn_debug_facts.h"

const debug_facts_t capricorn_debug_facts = {
    .data_memory = DATA_MEMORY_FIXED,
    .data_memory_fixed_size = 65536,
    .watch_range_limit = 256,
};
