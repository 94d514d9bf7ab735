// Stepping through a calculator's own user program: the program-memory map
// of each model (where its firmware begins a program step, where it keeps the
// program pointer and the return stack), the current step, the subroutine
// depth, a fingerprint of program memory, the per-instruction check of the
// run loop, the step commands and the program-step breakpoints.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;
struct sim_recorder_t;

// Program key: program position in the low 32 bits, step number (1 up; 0
// the top of program memory) in the high 32 bits.
inline uint64_t program_key_of(uint32_t position, uint32_t step) { return (uint64_t)step << 32 | position; }
inline uint32_t program_key_position(uint64_t key) { return (uint32_t)key; }
inline uint32_t program_key_step(uint64_t key) { return (uint32_t)(key >> 32); }

enum { USERCODE_STEP_ADDRESSES = 3, USERCODE_ROM_PROGRAM_LIMIT = 8192 };

struct usercode_desc_t {
  const char* model;
  uint32_t kind;  // 0 to 14
  uint32_t size;  // program steps the model holds
  uint32_t step_addresses[USERCODE_STEP_ADDRESSES];  // 0 ends the list
  uint16_t expected_words[USERCODE_STEP_ADDRESSES];
  uint16_t bank;
  uint32_t step_done_address;  // 0: none
};

// The row of the definition's exact model name, or none.
const usercode_desc_t* usercode_desc_find(sim_t* sim);
// The row's size when every step address holds its expected ROM word; else 0.
uint32_t usercode_desc_usable(sim_t* sim);
// The record (made when needed) with the row attached once it is usable.
sim_recorder_t* usercode_attach(sim_t* sim);

// The step the firmware begins at the address, or 0.
uint64_t usercode_step_arrival(sim_t* sim, uint32_t address);
uint64_t program_current_step(sim_t* sim, const usercode_desc_t* row, bool arriving);
uint32_t program_return_depth(sim_t* sim, uint32_t kind);
uint64_t program_fingerprint(sim_t* sim);

// Before every instruction while a row is attached: whether to stop.
bool usercode_step_check(sim_t* sim, uint32_t address);
// Mode 0 run, 1 into, 2 over, 3 out, 4 to cursor (the target key).
bool usercode_step_start(sim_t* sim, int32_t mode, uint64_t target);
bool usercode_can_step_out(sim_t* sim);
uint64_t usercode_current_key(sim_t* sim);
uint64_t usercode_shown_step(sim_t* sim);

// 0 none, 1 enabled, 2 disabled.
int program_breakpoint_state(sim_t* sim, uint64_t key);
bool program_breakpoint_toggle(sim_t* sim, uint64_t key);
bool program_breakpoint_set(sim_t* sim, uint64_t key, bool on);
