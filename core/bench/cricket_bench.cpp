// Cricket execution speed in a burst, as the run loop drives it at the
// fastest setting (sim_advance with the run flag set, display refresh on):
// items are execution steps, the run loop's unit.
//
// Two programs: a firmware-like mix (a counting loop with digit arithmetic,
// tests and branches, status bits, the display and watch operations, now
// and then a formatting subroutine), and the watch asleep, as it spends
// most of its life (each step keeps time and refreshes the display).
#include <benchmark/benchmark.h>

#include "core/cricket/testsupport/cricket_fixture.h"

namespace {

// The start-up sleeps at once; a key sends it into the loop, which never sleeps.
const char* const firmware_mix =
    "        sleep\n"
    "        go to main\n"
    "main:   display on\n"
    "        0 -> c[w]\n"
    "loop:   c + 1 -> c[x]\n"
    "        if c[xs] # 0\n"
    "        if no carry go to same\n"
    "        jsb fmt\n"
    "same:   1 -> s 3\n"
    "        if s 3 = 0\n"
    "        if no carry go to loop\n"
    "        a + 1 -> a[w]\n"
    "        a -> dsp\n"
    "        p - 1 -> p\n"
    "        load constant 5\n"
    "        shift right a[m]\n"
    "        cl -> dsp\n"
    "        a exchange b[ms]\n"
    "        go to loop\n"
    "fmt:    c -> a[w]\n"
    "        a + c -> a[m]\n"
    "        if a >= c[m]\n"
    "        if no carry go to done\n"
    "        0 -> s 3\n"
    "done:   sw -> a\n"
    "        return\n";

const char* const asleep =
    "        display on\n"
    "idle:   sleep\n"
    "        go to idle\n";

void run_burst(benchmark::State& state, const char* program, bool wake) {
  cricket_fixture_t fx;
  if (!cricket_open(&fx, program)) {
    state.SkipWithError("program did not load");
    return;
  }
  if (wake) sim_event(fx.sim, fx.st->chip, EVENT_KEY, 1, 1, nullptr);
  sim_start(fx.sim);
  const int64_t burst = 1 << 16;
  uint64_t start = fx.sim->cycle_count;
  for (auto _ : state) sim_advance(fx.sim, burst);
  uint64_t steps = fx.sim->cycle_count - start;
  state.SetItemsProcessed((int64_t)steps);
  state.counters["instructions/s"] = benchmark::Counter((double)steps, benchmark::Counter::kIsRate);
  cricket_close(&fx);
}

void BM_CricketBurstFirmwareMix(benchmark::State& state) { run_burst(state, firmware_mix, true); }
void BM_CricketBurstAsleep(benchmark::State& state) { run_burst(state, asleep, false); }
BENCHMARK(BM_CricketBurstFirmwareMix);
BENCHMARK(BM_CricketBurstAsleep);

}  // namespace
