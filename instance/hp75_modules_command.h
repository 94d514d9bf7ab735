// The calculator-level HP-75 module commands: each turns the HP-75 off for
// the change (SHIFT ATTN, as on a real one), makes it and switches it on.
#pragma once
#include <cstddef>
#include <cstdint>

struct calc_t;
struct sim_t;

// Up to `rounds` runs of 10,000 instructions; stops early once the HP-75
// waits in light sleep with an empty key FIFO.
void hp75_run_until_idle(calc_t* calc, int rounds);
// True when the HP-75 is off afterwards.
bool hp75_turn_off_for_change(calc_t* calc, char* msg, size_t cap);
bool hp75_port_command(calc_t* calc, int port, const char* name, char* msg, size_t cap);
bool hp75_memory_module_command(calc_t* calc, bool in, char* msg, size_t cap);
bool hp75_expansion_pod_command(calc_t* calc, uint32_t kb, char* msg, size_t cap);
// The attached Pod's memory in KB, 0 when none or not an HP-75.
uint32_t hp75_expansion_pod_kb(const calc_t* calc);
// The file name in front port 1-3, empty when none.
const char* hp75_port_module_name(sim_t* sim, int port);
