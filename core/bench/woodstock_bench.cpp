// Woodstock execution speed in a burst, as the run loop drives it at the
// fastest setting (sim_advance with the run flag set, display scan on): items
// are execution steps (ROM words), the run loop's unit.
//
// Two programs: a firmware-like mix (a key-wait loop around a counter, with
// now and then a formatting routine of field arithmetic, data registers and
// status bits), and a loop of whole-register decimal arithmetic, the most
// expensive instructions there are.
#include <benchmark/benchmark.h>

#include "core/debug/breakpoint.h"
#include "core/woodstock/testsupport/woodstock_bench_program.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"

// "words" is the total that scripts/host-instructions.sh divides the host
// instructions by; a breakpoint, when asked for, sits on a word never reached:
// 1 in another bank of words, 2 among the words that run.
static void run_burst(benchmark::State& state, const char* program, const woodstock_options_t& options = {},
                      int breakpoint = 0) {
  woodstock_fixture_t fx;
  if (!woodstock_open(&fx, program, options)) {
    state.SkipWithError("program did not load");
    return;
  }
  if (breakpoint == 1) sim_set_breakpoint(fx.sim, 07777);
  if (breakpoint == 2) sim_set_breakpoint(fx.sim, 00377);
  sim_breakpoint_map(fx.sim);  // made once when the breakpoints change, not counted with the words
  sim_start(fx.sim);
  const int64_t burst = 1 << 16;
  uint64_t words = 0;
  for (auto _ : state) {
    uint64_t before = fx.sim->cycle_count;
    sim_advance(fx.sim, burst);
    words += fx.sim->cycle_count - before;
  }
  state.SetItemsProcessed((int64_t)words);
  state.counters["words"] = (double)words;
  woodstock_close(&fx);
}

// Whole instructions through the execute-instruction operation (a test and
// its target word count as one).
static void run_instructions(benchmark::State& state, const char* program) {
  woodstock_fixture_t fx;
  if (!woodstock_open(&fx, program)) {
    state.SkipWithError("program did not load");
    return;
  }
  const processor_ops_t* ops = fx.sim->ops;
  int64_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 4096; i++) ops->execute_instruction(fx.sim);
    n += 4096;
  }
  state.SetItemsProcessed(n);
  woodstock_close(&fx);
}

static void BM_WoodstockBurstFirmwareMix(benchmark::State& state) {
  run_burst(state, woodstock_bench_program, {}, (int)state.range(0));
}
// The same with the PICK and the CRC on the bus, as the HP-97 has them.
static void BM_WoodstockBurstFirmwareMixPickCrc(benchmark::State& state) {
  woodstock_options_t options;
  options.pick = true;
  options.crc = true;
  run_burst(state, woodstock_bench_program, options, (int)state.range(0));
}
static void BM_WoodstockBurstDecimalLoop(benchmark::State& state) { run_burst(state, woodstock_decimal_loop); }
static void BM_WoodstockInstructionsFirmwareMix(benchmark::State& state) { run_instructions(state, woodstock_bench_program); }
BENCHMARK(BM_WoodstockBurstFirmwareMix)->ArgName("breakpoint")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_WoodstockBurstFirmwareMixPickCrc)->ArgName("breakpoint")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_WoodstockBurstDecimalLoop);
BENCHMARK(BM_WoodstockInstructionsFirmwareMix);
