// The Cricket program the benchmarks run: a counting loop with digit
// arithmetic, tests and branches, status bits, the display and watch
// operations, now and then a formatting subroutine. It sleeps at its first
// word; a key sends it into the loop, which never sleeps.
#pragma once

extern const char* const cricket_bench_program;
