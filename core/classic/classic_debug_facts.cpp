// What the debugger reads of the Classic processor chip.
#include "core/classic/classic_debug_facts.h"

namespace {

// Constant tables that tell the debugger how to show the Classic chip; the register name list ends
// in a null entry.
const char* const classic_panel_registers[] = {"a", "b", "c", "d", "e", "f", "m", "p", "s", "carry", "group", "rom",
                                               "pc", "display_enable", "ram_addr", nullptr};

}  // namespace

// The ROM select mask covers the three address bits directly above the 8-bit return address.
const debug_facts_t classic_debug_facts = {
    .cpu_report = CPU_REPORT_CLASSIC,
    .return_register = "ret_pc",
    .return_address_bits = 8,
    .rom_select_mask = 0x700,
    .code_address_from_group_rom = true,
    .data_memory = DATA_MEMORY_CALCDEF,
    .panel_registers = classic_panel_registers,
    .stack_registers = {"f", "e", "d"},
};
