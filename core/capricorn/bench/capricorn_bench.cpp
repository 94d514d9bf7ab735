// Capricorn instructions per second in a burst: a loop of loads, stores,
// multi-byte and decimal arithmetic, jumps and a call, run by the executor
// alone and through processor slot 4 as the run loop drives it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "core/debug/breakpoint.h"
#include "core/capricorn/testsupport/capricorn_bench_program.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/sim/sim.h"

namespace {

enum { BURST = 10000 };

void BM_CapricornBurstExecutor(benchmark::State& state) {
  hp75_machine_t* m = hp75_test_bare();
  std::vector<uint8_t> image;
  if (!hp75_test_rom(capricorn_bench_program, &image)) abort();
  memcpy(m->rom, image.data(), 0x6000);
  hp75_set_pc(m, 0x100);
  uint64_t start = m->instructions;
  for (auto _ : state) capricorn_execute(m, BURST);
  state.counters["instructions/s"] =
      benchmark::Counter((double)(m->instructions - start), benchmark::Counter::kIsRate);
  state.counters["words"] = (double)(m->instructions - start);
  state.SetItemsProcessed((int64_t)(m->instructions - start));
  free(m);
}
BENCHMARK(BM_CapricornBurstExecutor);

// "words" (instructions) is the total that scripts/host-instructions.sh
// divides the host instructions by. With a breakpoint argument of 1, a
// breakpoint sits next to the loop on an address it never reaches, which
// runs the machine one instruction per call.
void BM_CapricornBurstSlot4(benchmark::State& state) {
  std::vector<uint8_t> image;
  if (!hp75_test_rom(capricorn_bench_program, &image)) abort();
  sim_t* sim = hp75_test_sim(image);
  hp75_machine_t* m = capricorn_machine(sim);
  if (state.range(0)) {
    sim_set_breakpoint(sim, 0x1F0);
    // The map of breakpoint addresses is made once when they change, not per
    // instruction: made here, so that a short measured run counts only the
    // instructions.
    sim_breakpoint_map(sim);
  }
  sim_start(sim);
  uint64_t start = m->instructions;
  for (auto _ : state) sim_advance(sim, BURST);
  state.counters["instructions/s"] =
      benchmark::Counter((double)(m->instructions - start), benchmark::Counter::kIsRate);
  state.counters["words"] = (double)(m->instructions - start);
  state.SetItemsProcessed((int64_t)(m->instructions - start));
  sim_quit(sim);
}
BENCHMARK(BM_CapricornBurstSlot4)->ArgName("breakpoint")->Arg(0)->Arg(1);

}  // namespace
