// The program debugger in the calculator window: its hold on the
// calculator's R/S and SST keys, its run and step requests and the run it
// resumes at each tick.
#pragma once
#include <cstdint>

struct calc_t;

// The program debugger takes a calculator key press (its R/S or SST key
// while it holds the calculator at a step).
bool progdbg_key_hook(calc_t* calc, int32_t code);
// Continues a run that was asked for during a step; called every tick.
void progdbg_resume_run(calc_t* calc);
// A run (mode 0) or step request (1 into, 2 over, 3 out, 4 to cursor).
bool progdbg_step(calc_t* calc, int32_t mode, uint64_t key);
// Presses the calculator's SST keys (step) or R/S key (run).
bool progdbg_press(calc_t* calc, bool step);
