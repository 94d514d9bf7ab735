// Nut instructions per tick through the whole run loop; the family's own
// burst benchmarks (core) give the bare processor's figure.
#include <benchmark/benchmark.h>

#include "core/nut/testsupport/nut_bench_program.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "instance/calc.h"
#include "instance/calc_run.h"
#include "instance/testsupport/counting_family.h"

namespace {

// One 16 ms tick of the whole run loop: an HP-41-style calculator instance
// (processor, RAM, Coconut LCD, display hand-off into the instance) at speed 8,
// one 16 ms tick per iteration, running a program that never sleeps.
void BM_NutRunLoopTickAtSpeed8(benchmark::State& state) {
  const double tick = 0.016;
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41cx", 6300.0 * 56, nut_bench_program_assemble(), 16);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  test_definition_t def(vcd_text(&b));
  calc_t* calc = calc_open_definition(def.path.c_str());
  if (!calc) {
    state.SkipWithError("calculator did not open");
    return;
  }
  set_speed_factor(calc, 8);
  uint64_t start = calc->sim->cycle_count;
  for (auto _ : state) calc_run_for(calc, tick);
  state.counters["instructions_per_tick"] =
      benchmark::Counter((double)(calc->sim->cycle_count - start), benchmark::Counter::kAvgIterations);
  state.counters["core_share"] =
      benchmark::Counter(tick, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  calc_free(calc);
}
BENCHMARK(BM_NutRunLoopTickAtSpeed8);

}  // namespace
