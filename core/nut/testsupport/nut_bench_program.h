// The Nut program the benchmarks run: a loop of arithmetic, tests, jumps, a
// call, RAM traffic and pointer work that never sleeps.
#pragma once
#include "core/nut/testsupport/nut_asm.h"

extern const char* const nut_bench_program;
// The program assembled at address 0; aborts when it does not assemble.
nut_program_t nut_bench_program_assemble();

// A loop that writes a character into the Coconut LCD on every pass (a
// counter shifted in at the right), so that the display changes all the time.
extern const char* const nut_busy_display_program;
nut_program_t nut_busy_display_program_assemble();
