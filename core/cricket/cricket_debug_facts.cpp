// What the debugger reads of the Cricket processor chip.
#include "core/cricket/cricket_debug_facts.h"

namespace {

// Hands the debugger constant facts about the chip: which register holds the return stack, which
// its pointer and which the sleep flag, and the panel's register names in order, closed by nullptr
// because no count is stored.
const char* const cricket_panel_registers[] = {"a", "b",  "c",        "d",          "m",        "dsp",
                                               "cl", "sw", "al",      "p",          "f",        "s",
                                               "carry", "pc", "rom_page", "display_on", "sleeping", nullptr};

}  // namespace

const debug_facts_t cricket_debug_facts = {
    .cpu_report = CPU_REPORT_CRICKET,
    .return_register = "stack",
    .return_pointer = "sp",
    .sleep_register = "sleeping",
    .step_stops_asleep = true,
    .panel_registers = cricket_panel_registers,
    .value_formats = 3,
};
