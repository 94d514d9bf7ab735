// A firmware-like Woodstock mix for the benchmarks: a key-wait loop around a
// counter, with now and then a formatting routine of field arithmetic, data
// registers and status bits.
#pragma once

extern const char* const woodstock_bench_program;

// A short decimal counting loop with a subroutine call, for the benchmarks
// that measure the per-word cost alone.
extern const char* const woodstock_decimal_loop;

// A loop that writes A and B on every pass (a counter on the display), so
// that the display changes all the time.
extern const char* const woodstock_busy_display_program;
