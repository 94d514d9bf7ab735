// Classic instructions per second at maximum speed through the whole run
// loop (a calculator instance from a definition, ticks of 16 ms with their
// bursts, the key runner and the display hand-off into the instance); the
// family's own burst benchmarks in this binary give the bare core's figure.
#include <benchmark/benchmark.h>

#include <string>

#include "core/nut/testsupport/nut_bench_program.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/testsupport/classic_bench_program.h"
#include "core/testsupport/vcd_builder.h"
#include "core/woodstock/testsupport/woodstock_bench_program.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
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
  // The total that scripts/host-instructions.sh divides the host instructions by.
  state.counters["words"] = (double)(calc->sim->cycle_count - start);
  calc_free(calc);
}
BENCHMARK(BM_RunLoopClassicBurst)->Unit(benchmark::kMillisecond);

// Ticks at maximum speed of a calculator instance opened from the definition.
void run_loop_burst(benchmark::State& state, const std::string& text) {
  test_definition_t def(text);
  calc_t* calc = calc_open_definition(def.path.c_str());
  if (!calc) {
    state.SkipWithError("calculator did not open");
    return;
  }
  set_speed_factor(calc, 0);
  sim_start(calc->sim);
  uint64_t start = calc->sim->cycle_count;
  for (auto _ : state) calc_run_for(calc, 0.016);
  state.SetItemsProcessed((int64_t)(calc->sim->cycle_count - start));
  state.counters["words"] = (double)(calc->sim->cycle_count - start);
  calc_free(calc);
}

// A Woodstock with the PICK and the CRC on its bus, as the HP-97 has them.
void BM_RunLoopWoodstockBurst(benchmark::State& state) {
  woodstock_fixture_t fx;
  woodstock_options_t options;
  options.pick = true;
  options.crc = true;
  if (!woodstock_open(&fx, woodstock_bench_program, options)) {
    state.SkipWithError("program did not load");
    return;
  }
  std::string text = fx.definition;
  woodstock_close(&fx);
  run_loop_burst(state, text);
}
BENCHMARK(BM_RunLoopWoodstockBurst)->Unit(benchmark::kMillisecond);

// An HP-41-style Nut: the processor, RAM and the Coconut LCD (a model name
// without idle rows, so that the ticks run whole slices).
void BM_RunLoopNutBurst(benchmark::State& state) {
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "nut-bench", 6300.0 * 56, nut_bench_program_assemble(), 16);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  run_loop_burst(state, vcd_text(&b));
}
BENCHMARK(BM_RunLoopNutBurst)->Unit(benchmark::kMillisecond);

}  // namespace
