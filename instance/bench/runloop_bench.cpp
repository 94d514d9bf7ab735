// Instructions per second at maximum speed through the whole run loop (a
// calculator instance from a definition, ticks of 16 ms with their bursts,
// the key runner and the display hand-off into the instance); the families'
// own burst benchmarks give the bare cores' figures.
//
// The instance reads a clock that runs with the emulated words, at
// BENCH_NATIVE_WORDS_PER_US, as this machine runs them natively, instead of
// the host's clock. A tick therefore runs the same words in the same slices
// (growing to their largest size) wherever it runs: natively, where the real
// clock would show about the same, and under valgrind, which runs 50 times
// slower and would otherwise see every slice take too long to grow, so that
// the per-slice work would weigh 50 times more than it does in use. What the
// program sees is unchanged; only how many words a tick runs is fixed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/nut/testsupport/nut_bench_program.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/classic/testsupport/classic_bench_program.h"
#include "core/capricorn/testsupport/capricorn_bench_program.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/cricket/testsupport/cricket_bench_program.h"
#include "core/debug/breakpoint.h"
#include "core/cricket/testsupport/cricket_fixture.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/woodstock/testsupport/woodstock_bench_program.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "instance/calc_run.h"
#include "instance/testsupport/classic_calc.h"
#include "instance/testsupport/counting_family.h"

namespace {

// Emulated words per microsecond on the benchmark's clock: about what the
// families' bursts run natively here.
constexpr uint64_t BENCH_NATIVE_WORDS_PER_US = 150;

uint64_t read_word_clock(void* data) {
  return 1000000 + ((const sim_t*)data)->cycle_count / BENCH_NATIVE_WORDS_PER_US;
}

// Ticks of 16 ms at maximum speed of a calculator instance opened from the
// definition, on the clock above or (host_clock) the host's.
// `start` (when given) runs once on the open calculator before its first tick.
void run_loop_calc(benchmark::State& state, calc_t* calc, bool host_clock, void (*start_fn)(calc_t*)) {
  if (!calc) {
    state.SkipWithError("calculator did not open");
    return;
  }
  if (!host_clock) {
    calc->clock = read_word_clock;
    calc->clock_data = calc->sim;
  }
  set_speed_factor(calc, 0);
  if (start_fn) start_fn(calc);
  sim_start(calc->sim);
  // A machine with idle rows counts as waiting before its first word (the
  // waiting-until count starts at 0), so its first tick runs at normal
  // speed; one tick before the timed ones leaves that behind.
  uint64_t start = calc->sim->cycle_count;
  calc_run_for(calc, 0.016);
  uint64_t timed_start = calc->sim->cycle_count;
  for (auto _ : state) calc_run_for(calc, 0.016);
  state.SetItemsProcessed((int64_t)(calc->sim->cycle_count - timed_start));
  // The total that scripts/host-instructions.sh divides the host
  // instructions by: every word run through calc_run_for, the first tick's
  // included.
  state.counters["words"] = (double)(calc->sim->cycle_count - start);
  calc_free(calc);
}

void run_loop_burst(benchmark::State& state, const std::string& text, bool host_clock = false,
                    void (*start_fn)(calc_t*) = nullptr) {
  test_definition_t def(text);
  run_loop_calc(state, calc_open_definition(def.path.c_str()), host_clock, start_fn);
}

void BM_RunLoopClassicBurst(benchmark::State& state) {
  run_loop_burst(state, classic_calc_definition(classic_bench_program, "35", 196000, ""));
}
BENCHMARK(BM_RunLoopClassicBurst)->Unit(benchmark::kMillisecond);

// The display words change on every pass: the scan's hand-offs all carry news.
void BM_RunLoopClassicBusyDisplay(benchmark::State& state) {
  run_loop_burst(state, classic_calc_definition(classic_busy_display_program, "35", 196000, ""));
}
BENCHMARK(BM_RunLoopClassicBusyDisplay)->Unit(benchmark::kMillisecond);

// A Woodstock with the PICK and the CRC on its bus, as the HP-97 has them.
void run_loop_woodstock(benchmark::State& state, const char* program) {
  woodstock_fixture_t fx;
  woodstock_options_t options;
  options.pick = true;
  options.crc = true;
  if (!woodstock_open(&fx, program, options)) {
    state.SkipWithError("program did not load");
    return;
  }
  std::string text = fx.definition;
  woodstock_close(&fx);
  run_loop_burst(state, text);
}
void BM_RunLoopWoodstockBurst(benchmark::State& state) { run_loop_woodstock(state, woodstock_bench_program); }
BENCHMARK(BM_RunLoopWoodstockBurst)->Unit(benchmark::kMillisecond);
void BM_RunLoopWoodstockBusyDisplay(benchmark::State& state) {
  run_loop_woodstock(state, woodstock_busy_display_program);
}
BENCHMARK(BM_RunLoopWoodstockBusyDisplay)->Unit(benchmark::kMillisecond);

// The watch's firmware mix, woken by a key into its loop that never sleeps.
void wake_cricket(calc_t* calc) { sim_event(calc->sim, calc->sim->first_chip, EVENT_KEY, 1, 1, nullptr); }
void BM_RunLoopCricketBurst(benchmark::State& state) {
  cricket_fixture_t fx;
  if (!cricket_open(&fx, cricket_bench_program)) {
    state.SkipWithError("program did not load");
    return;
  }
  std::string text = fx.definition;
  cricket_close(&fx);
  run_loop_burst(state, text, false, wake_cricket);
}
BENCHMARK(BM_RunLoopCricketBurst)->Unit(benchmark::kMillisecond);

// An HP-75 from a definition beside a ROM folder that holds the benchmark
// loop as its system ROM; with a breakpoint beside the loop (an address it
// never reaches), which runs it one instruction per call.
void no_breakpoint(calc_t*) {}
void breakpoint_by_the_loop(calc_t* calc) { sim_set_breakpoint(calc->sim, 0x1F0); }
void run_loop_capricorn(benchmark::State& state, void (*start_fn)(calc_t*)) {
  std::vector<uint8_t> image;
  if (!hp75_test_rom(capricorn_bench_program, &image)) {
    state.SkipWithError("program did not assemble");
    return;
  }
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vl_runloop_capricorn_bench";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "SYSROM_D.BIN", std::ios::binary).write((const char*)image.data(), (std::streamsize)image.size());
  std::ofstream(dir / "75c.vcd") << counting_definition("capricorn", "kangaroo", "75c", 614400);
  run_loop_calc(state, calc_open_definition((dir / "75c.vcd").string().c_str()), false, start_fn);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
void BM_RunLoopCapricornBurst(benchmark::State& state) {
  run_loop_capricorn(state, state.range(0) ? breakpoint_by_the_loop : no_breakpoint);
}
BENCHMARK(BM_RunLoopCapricornBurst)->ArgName("breakpoint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An HP-41-style Nut of the model: the processor, RAM and the Coconut LCD.
void run_loop_nut(benchmark::State& state, const char* model, bool host_clock = false,
                  const nut_program_t& program = nut_bench_program_assemble()) {
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", model, 6300.0 * 56, program, 16);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  run_loop_burst(state, vcd_text(&b), host_clock);
}

// A model name without idle rows, so that the ticks run whole slices.
void BM_RunLoopNutBurst(benchmark::State& state) { run_loop_nut(state, "nut-bench"); }
BENCHMARK(BM_RunLoopNutBurst)->Unit(benchmark::kMillisecond);

// The display registers written on every pass.
void BM_RunLoopNutBusyDisplay(benchmark::State& state) {
  run_loop_nut(state, "nut-bench", false, nut_busy_display_program_assemble());
}
BENCHMARK(BM_RunLoopNutBusyDisplay)->Unit(benchmark::kMillisecond);

// The model name of an HP-41CX, whose idle rows (the idle address and the
// second one) make the ticks watch for the idle loop, which this program
// never reaches.
void BM_RunLoopNutBurstIdleRows(benchmark::State& state) { run_loop_nut(state, "41cx"); }
BENCHMARK(BM_RunLoopNutBurstIdleRows)->Unit(benchmark::kMillisecond);

// The same on the host's clock, with what reading it costs. Its slices keep
// their 32 words wherever it runs, so that under valgrind it only runs fewer
// of them a tick.
void BM_RunLoopNutBurstIdleRowsHostClock(benchmark::State& state) { run_loop_nut(state, "41cx", true); }
BENCHMARK(BM_RunLoopNutBurstIdleRowsHostClock)->Unit(benchmark::kMillisecond);

}  // namespace
