// What the debugger costs the run loop: each family's burst through
// sim_advance with no breakpoint, with one breakpoint that is never reached,
// and with the debugger record listening on every instruction.
#include <benchmark/benchmark.h>

#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_bench_program.h"
#include "core/sim/sim.h"
#include "core/classic/testsupport/classic_bench_program.h"
#include "core/classic/testsupport/classic_fixture.h"
#include "core/woodstock/testsupport/woodstock_bench_program.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"

namespace {

// The values double as benchmark arguments: run_burst reads one back through state.range(0) and
// prepare compares it.
enum debug_mode_t { NO_BREAKPOINT = 0, ONE_BREAKPOINT = 1, RECORDER_ON = 2 };

// NO_BREAKPOINT changes nothing and gives the baseline. The breakpoint goes on the last ROM
// address, the maximum less one, so a program given to run_burst must not execute that word.
void prepare(sim_t* sim, int mode) {
  if (mode == ONE_BREAKPOINT) sim_set_breakpoint(sim, (uint32_t)sim_get_max_rom(sim) - 1);
  if (mode == RECORDER_ON) sim_recorder_create(sim);
}

// Expects a loaded simulator and leaves closing it to the caller. Mode setup and start come before
// the timed loop, so their cost is not measured.
void run_burst(benchmark::State& state, sim_t* sim) {
  prepare(sim, (int)state.range(0));
  sim_start(sim);
  uint64_t start = sim->cycle_count;
  for (auto _ : state) sim_advance(sim, 10000);
  // A run that stopped, say on the breakpoint after all, would give a meaningless rate, so it is
  // reported as an error.
  if (!sim_running(sim)) state.SkipWithError("the run stopped");
  state.SetItemsProcessed((int64_t)(sim->cycle_count - start));
}

void BM_DebugOverheadClassic(benchmark::State& state) {
  classic_fixture_t fx{};
  classic_fixture_open(&fx, 0);
  fx.sim->display_callback = nullptr;
  // A failed load skips the burst but still falls through to the close below.
  if (!classic_fixture_load(&fx, classic_bench_program)) state.SkipWithError("program did not assemble");
  else run_burst(state, fx.sim);
  classic_fixture_close(&fx);
}

void BM_DebugOverheadWoodstock(benchmark::State& state) {
  woodstock_fixture_t fx;
  if (!woodstock_open(&fx, woodstock_decimal_loop)) {
    state.SkipWithError("program did not load");
    return;
  }
  run_burst(state, fx.sim);
  woodstock_close(&fx);
}

// No fixture here: the simulator is put together by hand, so this function ends it with sim_quit.
void BM_DebugOverheadNut(benchmark::State& state) {
  sim_t* sim = sim_alloc(ARCH_NUT, nut_processor_ops());
  sim->platform = PLATFORM_COCONUT;
  sim->ops->new_processor(sim);
  sim->ops->create_ram(sim, 0, 16);
  nut_program_load(sim, 0, nut_bench_program_assemble());
  run_burst(state, sim);
  sim_quit(sim);
}

}  // namespace

BENCHMARK(BM_DebugOverheadClassic)->Arg(NO_BREAKPOINT)->Arg(ONE_BREAKPOINT)->Arg(RECORDER_ON);
BENCHMARK(BM_DebugOverheadWoodstock)->Arg(NO_BREAKPOINT)->Arg(ONE_BREAKPOINT)->Arg(RECORDER_ON);
BENCHMARK(BM_DebugOverheadNut)->Arg(NO_BREAKPOINT)->Arg(ONE_BREAKPOINT)->Arg(RECORDER_ON);
