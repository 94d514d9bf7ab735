// Nut instructions per second in a burst: a loop of arithmetic, tests,
// jumps, a call, RAM traffic and pointer work, run through the simulator's
// stepping loop as the run loop does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/debug/breakpoint.h"
#include "core/nut/coconut_lcd.h"
#include "core/nut/helios_printer.h"
#include "core/nut/phineas_clock.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_bench_program.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"

namespace {

enum { BURST = 10000 };

void run_burst(benchmark::State& state, sim_t* sim) {
  sim_start(sim);
  uint64_t start = sim->cycle_count;
  for (auto _ : state) sim_advance(sim, BURST);
  state.SetItemsProcessed((int64_t)(sim->cycle_count - start));
  state.counters["instructions/s"] =
      benchmark::Counter((double)(sim->cycle_count - start), benchmark::Counter::kIsRate);
  // The total that scripts/host-instructions.sh divides the host instructions by.
  state.counters["words"] = (double)(sim->cycle_count - start);
}

// The processor alone, built without a definition.
void BM_NutBurstProcessorOnly(benchmark::State& state) {
  sim_t* sim = sim_alloc(ARCH_NUT, nut_processor_ops());
  sim->platform = PLATFORM_COCONUT;
  sim->ops->new_processor(sim);
  sim->ops->create_ram(sim, 0, 16);
  nut_program_load(sim, 0, nut_bench_program_assemble());
  run_burst(state, sim);
  sim_quit(sim);
}
BENCHMARK(BM_NutBurstProcessorOnly);

// The same with the time module's clock and the printer plugged in: the clock
// counts every step, the printer waits for peripheral words.
void BM_NutBurstWithClockAndPrinter(benchmark::State& state) {
  sim_t* sim = sim_alloc(ARCH_NUT, nut_processor_ops());
  sim->platform = PLATFORM_COCONUT;
  sim->ops->new_processor(sim);
  sim->ops->create_ram(sim, 0, 16);
  phineas_create(sim, nullptr, CHIP_KIND_PHINEAS, 0, 0);
  helios_create(sim, nullptr, CHIP_KIND_HELIOS, 0, 0);
  nut_program_load(sim, 0, nut_bench_program_assemble());
  run_burst(state, sim);
  sim_quit(sim);
}
BENCHMARK(BM_NutBurstWithClockAndPrinter);

// An HP-41-style definition: the processor, RAM and the Coconut LCD, whose
// refresh runs on every step.
void BM_NutBurstHp41Definition(benchmark::State& state) {
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41cx", 6300.0, nut_bench_program_assemble(), 16);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  std::string text = vcd_text(&b);
  sim_t* sim = sim_init_memory("bench.vcd", text.data(), text.size(), nullptr, nullptr);
  if (!sim) {
    state.SkipWithError("definition did not load");
    return;
  }
  if (state.range(0)) {
    // A word never reached: in another page (1) or in the page that runs (2).
    sim_set_breakpoint(sim, state.range(0) == 1 ? 0xFFFF : 0x0FFF);
    // The map of breakpoint addresses is made once when they change, not per
    // word: made here, so that a short measured run counts only the words.
    sim_breakpoint_map(sim);
  }
  run_burst(state, sim);
  sim_quit(sim);
}
BENCHMARK(BM_NutBurstHp41Definition)->ArgName("breakpoint")->Arg(0)->Arg(1)->Arg(2);

// One 16 ms timer tick of the run loop at speed 8 for an HP-41 (about 6300
// instructions per second): the instructions the tick runs, without the run
// loop's own bookkeeping. "core_share" is the part of one core this takes.
void BM_NutTickAtSpeed8(benchmark::State& state) {
  const double hp41_rate = 6300.0, speed = 8.0, tick = 0.016;
  const int64_t per_tick = (int64_t)(hp41_rate * speed * tick);
  sim_t* sim = sim_alloc(ARCH_NUT, nut_processor_ops());
  sim->platform = PLATFORM_COCONUT;
  sim->ops->new_processor(sim);
  sim->ops->create_ram(sim, 0, 16);
  coconut_lcd_create(sim, nullptr, 23, 0, 0);
  nut_program_load(sim, 0, nut_bench_program_assemble());
  sim_start(sim);
  for (auto _ : state) sim_advance(sim, per_tick);
  state.counters["instructions_per_tick"] = (double)per_tick;
  // elapsed / (iterations x tick): the time a tick takes over the tick's length.
  state.counters["core_share"] =
      benchmark::Counter(tick, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  sim_quit(sim);
}
BENCHMARK(BM_NutTickAtSpeed8);



}  // namespace
