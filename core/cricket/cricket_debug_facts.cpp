// What the debugger reads of the Cricket processor chip.
#include "core/cricket/cricket_debug_facts.h"

const debug_facts_t cricket_debug_facts = {
    .cpu_report = CPU_REPORT_CRICKET,
    .return_register = "stack",
    .return_pointer = "sp",
    .sleep_register = "sleeping",
    .step_stops_asleep = true,
};
