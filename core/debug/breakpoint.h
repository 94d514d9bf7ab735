// Breakpoints of a simulator: kept in address order, then bank.
#pragma once
#include <cstdint>

enum { BREAKPOINT_MAX = 100 };

struct breakpoint_t {
  uint32_t address;
  int32_t bank;  // -1: every bank
  bool enabled;
};

struct sim_t;

// --- the list ---
int sim_breakpoint_count(sim_t* sim);
// Fields of entry i (each output may be none); false when i is out of range.
bool sim_breakpoint_get(sim_t* sim, int i, uint32_t* address, int32_t* bank, bool* enabled);
void sim_breakpoint_set_enabled(sim_t* sim, int i, bool enabled);
// Adds (address, bank) in order, or enables an existing entry. Out-of-range
// addresses and banks, and additions to a full list, change nothing.
void sim_set_breakpoint_bank(sim_t* sim, uint32_t address, int32_t bank);
void sim_set_breakpoint(sim_t* sim, uint32_t address);
void sim_clear_breakpoint(sim_t* sim, uint32_t address, int32_t bank);
void sim_clear_breakpoints_at(sim_t* sim, uint32_t address);
void sim_breakpoints_enable(sim_t* sim, bool on);
bool sim_breakpoints_enabled(sim_t* sim);

// --- the stop test ---
// Once per simulator: the indices of "pc", "inst_state", "group", "rom" and
// "active_bank" in the first chip's table; switches breakpoints on.
void breakpoint_find_registers(sim_t* sim);
// The code address for breakpoint tests, -1 when it cannot be read.
int32_t breakpoint_current_address(sim_t* sim);
// The step number of the program step whose code starts at the address when
// that step has an enabled program-step breakpoint; 0 otherwise.
uint32_t sim_usercode_step_point(sim_t* sim, uint32_t address);
// Whether execution must stop before the instruction at the program counter.
bool sim_breakpoint_hit(sim_t* sim);
// The enabled breakpoints' addresses as a bit map (bit a & 7 of byte a >> 3),
// none when there are none or they are switched off.
const uint8_t* sim_breakpoint_map(sim_t* sim);

// --- run-to and stops ---
void sim_run_to(sim_t* sim, int32_t bank, uint32_t address);
void sim_cancel_run_to(sim_t* sim);
// Cancels run-to, step-out and the program debugger's pending step or run.
void sim_cancel_stepping(sim_t* sim);
// Stops for the debugger with a reason (a fixed text, not copied).
void sim_debug_stop(sim_t* sim, const char* reason);
// As sim_debug_stop, making the debugger record first when needed.
void sim_halt(sim_t* sim, const char* reason);
uint64_t sim_halt_count(sim_t* sim);
// Device events of the chips (bits 1, 2: Phineas clock; 4, 8: HP-01 watch).
void sim_device_breakpoint(sim_t* sim, uint32_t bits);
// Moves the program counter of a stopped machine; true on success.
bool sim_set_pc_at(sim_t* sim, int32_t bank, uint32_t address);
