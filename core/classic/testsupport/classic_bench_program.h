// The Classic program the benchmarks run: a loop of ordinary firmware work,
// arithmetic on fields, pointer and status operations, a data register, a
// subroutine and the display running.
#pragma once

extern const char* const classic_bench_program;

// A loop that writes A and B on every pass (a counter on the display), so
// that the display changes all the time.
extern const char* const classic_busy_display_program;
