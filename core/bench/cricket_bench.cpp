// Cricket execution speed in a burst, as the run loop drives it at the
// fastest setting (sim_advance with the run flag set, display refresh on):
// items are execution steps, the run loop's unit.
//
// Two programs: a firmware-like mix (a counting loop with digit arithmetic,
// tests and branches, status bits, the display and watch operations, now
// and then a formatting subroutine), and the watch asleep, as it spends
// most of its life (each step keeps time and refreshes the display).
#include <benchmark/benchmark.h>

#include "core/cricket/testsupport/cricket_bench_program.h"
#include "core/cricket/testsupport/cricket_fixture.h"
#include "core/debug/breakpoint.h"

namespace {

const char* const asleep =
    "        display on\n"
    "idle:   sleep\n"
    "        go to idle\n";

// "words" is the total that scripts/host-instructions.sh divides the host
// instructions by; a breakpoint, when asked for, sits on a word never reached
// next to the words that run.
void run_burst(benchmark::State& state, const char* program, bool wake, bool breakpoint = false) {
  cricket_fixture_t fx;
  if (!cricket_open(&fx, program)) {
    state.SkipWithError("program did not load");
    return;
  }
  if (breakpoint) sim_set_breakpoint(fx.sim, 0x0FF);
  sim_breakpoint_map(fx.sim);  // made once when the breakpoints change, not counted with the words
  if (wake) sim_event(fx.sim, fx.st->chip, EVENT_KEY, 1, 1, nullptr);
  sim_start(fx.sim);
  const int64_t burst = 1 << 16;
  uint64_t start = fx.sim->cycle_count;
  for (auto _ : state) sim_advance(fx.sim, burst);
  uint64_t steps = fx.sim->cycle_count - start;
  state.SetItemsProcessed((int64_t)steps);
  state.counters["instructions/s"] = benchmark::Counter((double)steps, benchmark::Counter::kIsRate);
  state.counters["words"] = (double)steps;
  cricket_close(&fx);
}

void BM_CricketBurstFirmwareMix(benchmark::State& state) { run_burst(state, cricket_bench_program, true, state.range(0) != 0); }
void BM_CricketBurstAsleep(benchmark::State& state) { run_burst(state, asleep, false); }
BENCHMARK(BM_CricketBurstFirmwareMix)->ArgName("breakpoint")->Arg(0)->Arg(1);
BENCHMARK(BM_CricketBurstAsleep);

}  // namespace
