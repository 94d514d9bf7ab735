// Classic instructions per second at maximum speed through the whole run
// loop (a calculator instance from a definition, ticks of 16 ms with their
// bursts, the key runner and the display hand-off into the instance); the
// family's own burst benchmarks in this binary give the bare core's figure.
#include <benchmark/benchmark.h>

#include "core/testsupport/classic_bench_program.h"
#include "instance/calc_run.h"
#include "instance/testsupport/classic_calc.h"
#include "instance/testsupport/counting_family.h"

namespace {

void BM_RunLoopClassicBurst(benchmark::State& state) {
  test_definition_t def(classic_calc_definition(classic_bench_program, "35", 196000, ""));
  calc_t* calc = calc_open_definition(def.path.c_str());
  if (!calc) {
    state.SkipWithError("calculator did not open");
    return;
  }
  set_speed_factor(calc, 0);
  uint64_t start = calc->sim->cycle_count;
  for (auto _ : state) calc_run_for(calc, 0.016);
  state.SetItemsProcessed((int64_t)(calc->sim->cycle_count - start));
  calc_free(calc);
}
BENCHMARK(BM_RunLoopClassicBurst)->Unit(benchmark::kMillisecond);

}  // namespace
