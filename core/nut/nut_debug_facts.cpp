// What the debugger reads of the Nut processor chip.
#include "core/nut/nut_debug_facts.h"

namespace {

// Supplies the debugger with constant facts about the Nut: register names for its panel, in a list
// that ends at the null entry.
const char* const nut_panel_registers[] = {"a", "b",   "c",        "m",  "n",        "g",       "p",
                                           "q", "q_sel", "s",      "carry", "decimal", "fo",    "ext_flag",
                                           "pc", "ram_addr", "key_buf", "pf_addr", nullptr};

}  // namespace

// The sleep register holds the awake state, so its sense flag is true.
const debug_facts_t nut_debug_facts = {
    .cpu_report = CPU_REPORT_NUT,
    .return_register = "stack",
    .sleep_register = "awake",
    .sleep_register_is_awake = true,
    .nut_code_lines = true,
    .data_memory = DATA_MEMORY_PRESENT,
    .panel_registers = nut_panel_registers,
    .nut_ram_labels = true,
};
