// Classic instructions per second: in a burst through the execute slot and
// through sim_advance (the as-fast-as-possible path), and one at a time
// through the single-instruction request.
#include <benchmark/benchmark.h>

#include "core/classic/testsupport/classic_bench_program.h"
#include "core/debug/breakpoint.h"
#include "core/classic/testsupport/classic_fixture.h"

namespace {

struct bench_sim_t {
  classic_fixture_t fx{};
  explicit bench_sim_t(benchmark::State& state) {
    classic_fixture_open(&fx, 0);
    fx.sim->display_callback = nullptr;  // the window would only copy the words
    if (!classic_fixture_load(&fx, classic_bench_program)) state.SkipWithError("program did not assemble");
  }
  ~bench_sim_t() { classic_fixture_close(&fx); }
};

void BM_ClassicBurstExecuteSlot(benchmark::State& state) {
  bench_sim_t b(state);
  sim_t* sim = b.fx.sim;
  bool (*execute)(sim_t*) = sim->ops->execute_cycle;
  const int burst = 10000;
  for (auto _ : state) {
    for (int i = 0; i < burst; i++) execute(sim);
  }
  state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_ClassicBurstExecuteSlot);

// Words run through sim_advance in bursts; "words" is the total that
// scripts/host-instructions.sh divides the host instructions by. With a
// breakpoint argument of 1, a breakpoint is set on a word the program never
// reaches in another ROM; with 2, on a word never reached in the ROM that runs.
void BM_ClassicBurstAdvance(benchmark::State& state) {
  bench_sim_t b(state);
  sim_t* sim = b.fx.sim;
  if (state.range(0) == 1) sim_set_breakpoint(sim, 07777);
  if (state.range(0) == 2) sim_set_breakpoint(sim, 00377);
  sim_breakpoint_map(sim);  // made once when the breakpoints change, not counted with the words
  sim_start(sim);
  const int burst = 10000;
  uint64_t start = sim->cycle_count;
  for (auto _ : state) sim_advance(sim, burst);
  state.SetItemsProcessed(state.iterations() * burst);
  state.counters["words"] = (double)(sim->cycle_count - start);
}
BENCHMARK(BM_ClassicBurstAdvance)->ArgName("breakpoint")->Arg(0)->Arg(1)->Arg(2);

void BM_ClassicSingleInstructionRequest(benchmark::State& state) {
  bench_sim_t b(state);
  sim_t* sim = b.fx.sim;
  for (auto _ : state) sim_single_instruction(sim);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassicSingleInstructionRequest);

}  // namespace
