// What the debugger reads of the Classic processor chip.
#include "core/classic/classic_debug_facts.h"

const debug_facts_t classic_debug_facts = {
    .cpu_report = CPU_REPORT_CLASSIC,
    .return_register = "ret_pc",
    .return_address_bits = 8,
};
