// The Capricorn program the benchmarks run: a loop of loads, stores,
// multi-byte and decimal arithmetic, jumps and a call, in the system ROM
// from 0100, that never sleeps.
#pragma once

extern const char* const capricorn_bench_program;
