// What the debugger reads of the Nut processor chip.
#include "core/nut/nut_debug_facts.h"

const debug_facts_t nut_debug_facts = {
    .cpu_report = CPU_REPORT_NUT,
    .return_register = "stack",
    .sleep_register = "awake",
    .sleep_register_is_awake = true,
    .nut_code_lines = true,
};
