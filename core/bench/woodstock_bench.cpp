// Woodstock execution speed in a burst, as the run loop drives it at the
// fastest setting (sim_advance with the run flag set, display scan on): items
// are execution steps (ROM words), the run loop's unit.
//
// Two programs: a firmware-like mix (a key-wait loop around a counter, with
// now and then a formatting routine of field arithmetic, data registers and
// status bits), and a loop of whole-register decimal arithmetic, the most
// expensive instructions there are.
#include <benchmark/benchmark.h>

#include "core/woodstock/testsupport/woodstock_fixture.h"

static const char* const firmware_mix =
    "        display toggle\n"
    "        binary\n"
    "wait:   if s 15 = 1\n"
    "        then go to key\n"
    "        jsb count\n"
    "        if 0 = s 4\n"
    "        then go to wait\n"
    "        go to wait\n"
    "key:    0 -> s 15\n"
    "        go to wait\n"
    "count:  c + 1 -> c[x]\n"
    "        if c[x] # 0\n"
    "        then go to done\n"
    "        decimal\n"
    "        0 -> c[w]\n"
    "        p <- 3\n"
    "        load constant 1\n"
    "        load constant 2\n"
    "        c -> a[w]\n"
    "        shift right a[m]\n"
    "        a exchange b[ms]\n"
    "        b -> c[wp]\n"
    "        a + c -> c[m]\n"
    "        if a >= c[m]\n"
    "        then go to store\n"
    "store:  c -> data address\n"
    "        c -> data\n"
    "        data -> c\n"
    "        1 -> s 3\n"
    "        binary\n"
    "done:   return\n";

static const char* const decimal_loop =
    "        display toggle\n"
    "loop:   a + 1 -> a[w]\n"
    "        c - 1 -> c[x]\n"
    "        if c[x] # 0\n"
    "        then go to loop\n"
    "        jsb sub\n"
    "        go to loop\n"
    "sub:    shift left a[m]\n"
    "        a exchange b[w]\n"
    "        return\n";

static void run_burst(benchmark::State& state, const char* program) {
  woodstock_fixture_t fx;
  if (!woodstock_open(&fx, program)) {
    state.SkipWithError("program did not load");
    return;
  }
  sim_start(fx.sim);
  const int64_t burst = 1 << 16;
  uint64_t words = 0;
  for (auto _ : state) {
    uint64_t before = fx.sim->cycle_count;
    sim_advance(fx.sim, burst);
    words += fx.sim->cycle_count - before;
  }
  state.SetItemsProcessed((int64_t)words);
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

static void BM_WoodstockBurstFirmwareMix(benchmark::State& state) { run_burst(state, firmware_mix); }
static void BM_WoodstockBurstDecimalLoop(benchmark::State& state) { run_burst(state, decimal_loop); }
static void BM_WoodstockInstructionsFirmwareMix(benchmark::State& state) { run_instructions(state, firmware_mix); }
BENCHMARK(BM_WoodstockBurstFirmwareMix);
BENCHMARK(BM_WoodstockBurstDecimalLoop);
BENCHMARK(BM_WoodstockInstructionsFirmwareMix);
