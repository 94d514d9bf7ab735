// What the instruction trace costs: 1 M instructions of an HP-75 loop and of
// an HP-41 (Nut) loop run through sim_advance untraced, untraced with the
// debugger record listening on every instruction, and traced to a file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/debug/sim_recorder.h"
#include "core/nut/testsupport/nut_bench_program.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "debugger/trace.h"

namespace {

enum { INSTRUCTIONS = 1000000 };
enum run_mode_t { UNTRACED = 0, RECORDER = 1, TRACED = 2 };

// Loads, stores, a count, a call and jumps.
const char* const hp75_loop = R"(
      .org 0
      .word start
      .org 0x100
start: LDM R6,=9000H
      LDM R50,=0
again: LDB R20,=7
      STMD R20,=8300H
      ICM R50
      JSB =leaf
      LDMD R30,=8300H
      JNZ again
      JMP again
leaf: ORB R30,R31
      RTN
)";

std::string trace_path() { return "/tmp/vl-trace-bench-" + std::to_string(getpid()) + ".txt"; }

// Runs until the simulator has executed n instructions (cycle counts on the
// HP-75 count slot-4 calls, so the trace's own count is the measure there).
void run(benchmark::State& state, sim_t* sim, int mode) {
  trace_t* trace = nullptr;
  std::string path = trace_path();
  if (mode == RECORDER) sim_recorder_create(sim);
  for (auto _ : state) {
    if (mode == TRACED) {
      state.PauseTiming();
      trace_request_t r = {"bench", path.c_str(), false, 0, TRACE_LIMIT_MAX, -1, 0, 0xFFFF};
      if (!trace_begin(&trace, sim, &r)) state.SkipWithError("trace did not start");
      state.ResumeTiming();
    }
    sim_start(sim);
    uint64_t start = sim_get_cycle_count(sim);
    while (sim_get_cycle_count(sim) - start < INSTRUCTIONS) sim_advance(sim, 10000);
    if (mode == TRACED) {
      state.PauseTiming();
      trace_halt(trace);
      state.ResumeTiming();
    }
  }
  trace_free(&trace);
  remove(path.c_str());
  state.SetItemsProcessed((int64_t)state.iterations() * INSTRUCTIONS);
}

void BM_TraceHp75(benchmark::State& state) {
  std::vector<uint8_t> image;
  if (!hp75_test_rom(hp75_loop, &image)) {
    state.SkipWithError("program did not assemble");
    return;
  }
  sim_t* sim = hp75_test_sim(image);
  run(state, sim, (int)state.range(0));
  sim_quit(sim);
}
BENCHMARK(BM_TraceHp75)->Arg(UNTRACED)->Arg(RECORDER)->Arg(TRACED)->Unit(benchmark::kMillisecond);

// An HP-41 with RAM, so that the loop's register reads find their register.
void BM_TraceNut(benchmark::State& state) {
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41c", 6300.0, nut_bench_program_assemble(), 256);
  std::string text = vcd_text(&b);
  sim_t* sim = sim_init_memory("41c.vcd", text.data(), text.size(), nullptr, nullptr);
  if (!sim) {
    state.SkipWithError("definition did not load");
    return;
  }
  run(state, sim, (int)state.range(0));
  sim_quit(sim);
}
BENCHMARK(BM_TraceNut)->Arg(UNTRACED)->Arg(RECORDER)->Arg(TRACED)->Unit(benchmark::kMillisecond);

}  // namespace
