// The line number of the HP-41 user-code program pointer inside the module
// ROM routine that holds it, numbered as the routine's listing is.
#pragma once
#include <cstdint>

struct sim_t;

// The line (1 for the first instruction) and the key of the routine's first
// address ((bank + 1) << 16 | address); 0 when the pointer is not on an
// instruction of a ROM routine. Without exact, a pointer inside an
// instruction counts for that instruction.
uint32_t hp41_rom_pc_line(sim_t* sim, uint32_t* out_routine, bool exact);
