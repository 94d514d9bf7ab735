// What an HP-41 runs at after the Internal Debugger was closed: 1 M
// instructions of the Nut loop through sim_advance on a simulator that never
// had the debugger open, on one whose debugger was opened (record made) and
// closed again (record freed), and with the debugger open for comparison.
#include <benchmark/benchmark.h>

#include <string>

#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/debug/sim_recorder.h"
#include "core/nut/testsupport/nut_bench_program.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "debugger/debugger_session.h"

namespace {

enum { INSTRUCTIONS = 1000000 };
enum debugger_state_t { NEVER_OPENED = 0, CLOSED = 1, OPEN = 2 };

void BM_NutAfterDebugger(benchmark::State& state) {
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41c", 6300.0, nut_bench_program_assemble(), 256);
  std::string text = vcd_text(&b);
  sim_t* sim = sim_init_memory("41c.vcd", text.data(), text.size(), nullptr, nullptr);
  if (!sim) {
    state.SkipWithError("definition did not load");
    return;
  }
  debug_target_t target;
  target.sim = sim;
  debugger_session_t session;
  debugger_session_init(&session);
  if (state.range(0) != NEVER_OPENED) debugger_session_follow(&session, &target);
  if (state.range(0) == CLOSED) debugger_session_close(&session, &target);
  if ((state.range(0) == CLOSED) != (sim_recorder_get(sim) == nullptr) && state.range(0) != NEVER_OPENED)
    state.SkipWithError("the record is not where the state says");
  for (auto _ : state) {
    sim_start(sim);
    uint64_t start = sim_get_cycle_count(sim);
    while (sim_get_cycle_count(sim) - start < INSTRUCTIONS) sim_advance(sim, 10000);
  }
  state.SetItemsProcessed((int64_t)state.iterations() * INSTRUCTIONS);
  debugger_session_close(&session, &target);
  sim_quit(sim);
}
BENCHMARK(BM_NutAfterDebugger)->Arg(NEVER_OPENED)->Arg(CLOSED)->Arg(OPEN)->Unit(benchmark::kMillisecond);

}  // namespace
