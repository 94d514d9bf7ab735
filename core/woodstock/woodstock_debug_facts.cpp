// What the debugger reads of the Woodstock and Spice processor chip (ACT).
#include "core/woodstock/woodstock_debug_facts.h"

const debug_facts_t woodstock_debug_facts = {
    .cpu_report = CPU_REPORT_ACT,
    .return_register = "stack",
    .return_pointer = "sp",
};
