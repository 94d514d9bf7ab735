// The Classic program the benchmarks run: a loop of ordinary firmware work,
// arithmetic on fields, pointer and status operations, a data register, a
// subroutine and the display running.
#pragma once

extern const char* const classic_bench_program;
