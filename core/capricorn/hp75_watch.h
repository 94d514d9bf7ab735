// The HP-75's write watches as the run loop reports them: a watched RAM
// byte written, or a watched CPU register changed, stops the simulator with
// the reason kept in the machine's watch text.
#pragma once
#include <cstdint>

struct sim_t;
struct hp75_machine_t;

// Reports a pending RAM watch hit: instruction is the address of the
// instruction that made it, or -1 when it came outside an instruction (an
// interrupt taken between instructions).
void hp75_watch_report(sim_t* sim, hp75_machine_t* m, int32_t instruction);
// Reports the lowest watched register that differs from before (R0-R77).
void hp75_register_watch_report(sim_t* sim, hp75_machine_t* m, const uint8_t* before, int32_t instruction);
