// Classic instructions per second: in a burst through the execute slot and
// through sim_advance (the as-fast-as-possible path), and one at a time
// through the single-instruction request.
#include <benchmark/benchmark.h>

#include "core/testsupport/classic_fixture.h"

namespace {

// A loop of ordinary firmware work: arithmetic on fields, pointer and status
// operations, a data register, a subroutine and the display running.
const char* const bench_program =
    "       display toggle\n"
    "       c -> data address\n"
    "loop:  a + 1 -> a[w]\n"
    "       c + 1 -> c[x]\n"
    "       if a >= c[m]\n"
    "       if no carry go to skip\n"
    "       shift left a[ms]\n"
    "skip:  5 -> p\n"
    "       load constant 3\n"
    "       a exchange b[wp]\n"
    "       1 -> s4\n"
    "       if s4 = 0\n"
    "       c -> data\n"
    "       jsb sub\n"
    "       go to loop\n"
    "sub:   b -> c[x]\n"
    "       return\n";

struct bench_sim_t {
  classic_fixture_t fx{};
  explicit bench_sim_t(benchmark::State& state) {
    classic_fixture_open(&fx, 0);
    fx.sim->display_callback = nullptr;  // the window would only copy the words
    if (!classic_fixture_load(&fx, bench_program)) state.SkipWithError("program did not assemble");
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

void BM_ClassicBurstAdvance(benchmark::State& state) {
  bench_sim_t b(state);
  sim_t* sim = b.fx.sim;
  sim_start(sim);
  const int burst = 10000;
  for (auto _ : state) sim_advance(sim, burst);
  state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_ClassicBurstAdvance);

void BM_ClassicSingleInstructionRequest(benchmark::State& state) {
  bench_sim_t b(state);
  sim_t* sim = b.fx.sim;
  for (auto _ : state) sim_single_instruction(sim);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassicSingleInstructionRequest);

}  // namespace
