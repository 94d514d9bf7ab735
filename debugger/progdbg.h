// What the calculator's keys and run loop ask of the program debugger.
#pragma once
#include <cstdint>

struct calc_t;

// The program debugger takes a calculator key press (its R/S or SST key
// while it holds the calculator).
bool progdbg_key_hook(calc_t* calc, int32_t code);
// Continues a run that was asked for during a step; called every tick.
void progdbg_resume_run(calc_t* calc);
