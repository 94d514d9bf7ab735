// What the debugger reads of the Woodstock and Spice processor chip (ACT).
#include "core/woodstock/woodstock_debug_facts.h"

namespace {

// Names for the debugger the ACT registers its panel lists, the return stack and its pointer, and
// the data register holding Last X on some models.
const char* const act_panel_registers[] = {"a", "b", "c", "y",     "z",       "t",  "m1",       "m2",           "p",
                                           "f", "s", "carry", "decimal", "pc", "ram_addr", "display_enable", nullptr};

// Rows go by model name; the null row ends the table.
const ram_register_label_t last_x_registers[] = {
    {"25", 8, "Last X"}, {"25c", 8, "Last X"}, {"27", 15, "Last X"}, {nullptr, 0, nullptr}};

}  // namespace

const debug_facts_t woodstock_debug_facts = {
    .cpu_report = CPU_REPORT_ACT,
    .return_register = "stack",
    .return_pointer = "sp",
    .panel_registers = act_panel_registers,
    .ram_register_labels = last_x_registers,
};
