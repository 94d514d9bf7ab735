// PIC16F1 execution speed: one looping program (arithmetic, rotates, an
// indirect read, skips, a call) run in this core and, in the same run, in
// gpsim. Items are instruction cycles; the rate counter is cycles per second
// of processor time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/resource.h>

#include "core/lp_board/pic16f1.h"

namespace {

const uint16_t loop_program[] = {
    0x30A5,  // 0  movlw 0xA5
    0x07A0,  // 1  addwf 0x20,f
    0x0DA1,  // 2  rlf 0x21,f
    0x06A2,  // 3  xorwf 0x22,f
    0x0820,  // 4  movf 0x20,w
    0x3E13,  // 5  addlw 0x13
    0x3F00,  // 6  moviw 0[FSR0]
    0x1C20,  // 7  btfss 0x20,0
    0x0AA3,  // 8  incf 0x23,f
    0x0BA4,  // 9  decfsz 0x24,f
    0x2801,  // 10 goto 1
    0x2010,  // 11 call 0x10
    0x2801,  // 12 goto 1
    0, 0, 0,
    0x0AA5,  // 16 incf 0x25,f
    0x0008,  // 17 return
};

// The same loop after three words that start timer 0 on the instruction
// clock without a prescaler (OPTION_REG = 0x08), so that it counts every
// cycle and overflows every 256.
const uint16_t timer0_program[] = {
    0x3008,  // 0  movlw 0x08
    0x0021,  // 1  movlb 1
    0x0095,  // 2  movwf OPTION_REG
    0x0020,  // 3  movlb 0
    0x30A5,  // 4  movlw 0xA5
    0x07A0,  // 5  addwf 0x20,f
    0x0DA1,  // 6  rlf 0x21,f
    0x06A2,  // 7  xorwf 0x22,f
    0x0820,  // 8  movf 0x20,w
    0x3E13,  // 9  addlw 0x13
    0x3F00,  // 10 moviw 0[FSR0]
    0x1C20,  // 11 btfss 0x20,0
    0x0AA3,  // 12 incf 0x23,f
    0x0BA4,  // 13 decfsz 0x24,f
    0x2805,  // 14 goto 5
    0x2010,  // 15 call 0x10
    0x0AA5,  // 16 incf 0x25,f
    0x0008,  // 17 return
};

struct program_t {
  const uint16_t* words;
  size_t count;
};
const program_t plain_loop = {loop_program, sizeof loop_program / sizeof loop_program[0]};
const program_t timer0_loop = {timer0_program, sizeof timer0_program / sizeof timer0_program[0]};

const int64_t core_cycles = 4000000;
const int64_t gpsim_cycles = 10000000;

void load(pic16f1_t* pic, const program_t& program) {
  pic16f1_build(pic, nullptr);
  for (size_t i = 0; i < program.count; i++) pic->program[i] = program.words[i];
  pic->mem[PIC_FSR0H] = 0x20;
}

// "words" (instruction cycles) is the total that scripts/host-instructions.sh
// divides the host instructions by.
void run_core(benchmark::State& state, const program_t& program) {
  auto pic = std::make_unique<pic16f1_t>();
  load(pic.get(), program);
  for (auto _ : state) {
    pic16f1_run(pic.get(), core_cycles);
    benchmark::DoNotOptimize(pic->mem[0x20]);
  }
  state.SetItemsProcessed(state.iterations() * core_cycles);
  state.counters["cycles_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * core_cycles), benchmark::Counter::kIsRate);
  state.counters["words"] = static_cast<double>(state.iterations() * core_cycles);
}
void bm_pic16f1_core(benchmark::State& state) { run_core(state, plain_loop); }
void bm_pic16f1_core_timer0(benchmark::State& state) { run_core(state, timer0_loop); }

bool write_hex(const std::string& path, const program_t& program) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  const uint16_t* const loop_program = program.words;
  const size_t words = program.count;
  for (size_t at = 0; at < words; at += 8) {
    size_t n = words - at < 8 ? words - at : 8;
    unsigned sum = static_cast<unsigned>(n * 2 + ((at * 2) >> 8) + ((at * 2) & 0xFF));
    std::fprintf(f, ":%02X%04X00", static_cast<unsigned>(n * 2), static_cast<unsigned>(at * 2));
    for (size_t i = 0; i < n; i++) {
      unsigned lo = loop_program[at + i] & 0xFF, hi = loop_program[at + i] >> 8;
      std::fprintf(f, "%02X%02X", lo, hi);
      sum += lo + hi;
    }
    std::fprintf(f, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
  }
  // Configuration words: internal oscillator, watchdog off.
  std::fprintf(f, ":020000040001F9\n:02000E00E43FCD\n:02001000FF1DD2\n:00000001FF\n");
  return std::fclose(f) == 0;
}

double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor seconds gpsim takes for `step cycles` after loading (processor
// time, as for this core, so that a busy machine skews neither).
double time_gpsim(const std::string& dir, int64_t cycles) {
  std::string script = dir + "/run.cmd";
  FILE* f = std::fopen(script.c_str(), "w");
  if (!f) return -1;
  std::fprintf(f, "step %lld\nquit\n", static_cast<long long>(cycles));
  std::fclose(f);
  std::string cmd = "gpsim -i -p pic16f1788 '" + dir + "/loop.hex' -c '" + script + "' </dev/null >/dev/null 2>&1";
  double start = children_cpu_seconds();
  int rc = std::system(cmd.c_str());
  double end = children_cpu_seconds();
  if (rc != 0) return -1;
  return end - start;
}

void run_gpsim(benchmark::State& state, const program_t& program) {
  if (std::system("command -v gpsim >/dev/null 2>&1") != 0) {
    state.SkipWithError("gpsim not installed");
    return;
  }
  char dir_template[] = "/tmp/vl_pic16f1_bench_XXXXXX";
  if (!mkdtemp(dir_template) || !write_hex(std::string(dir_template) + "/loop.hex", program)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::string dir = dir_template;
  for (auto _ : state) {
    // The difference to a one-cycle run leaves out gpsim's start-up.
    double full = time_gpsim(dir, gpsim_cycles);
    double empty = time_gpsim(dir, 1);
    if (full < 0 || empty < 0) {
      state.SkipWithError("gpsim failed");
      break;
    }
    state.SetIterationTime(full > empty ? full - empty : 1e-9);
  }
  state.SetItemsProcessed(state.iterations() * gpsim_cycles);
  state.counters["cycles_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * gpsim_cycles), benchmark::Counter::kIsRate);
  std::string rm = "rm -rf '" + dir + "'";
  (void)std::system(rm.c_str());
}
void bm_gpsim(benchmark::State& state) { run_gpsim(state, plain_loop); }
void bm_gpsim_timer0(benchmark::State& state) { run_gpsim(state, timer0_loop); }

}  // namespace

BENCHMARK(bm_pic16f1_core)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_gpsim)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_pic16f1_core_timer0)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_gpsim_timer0)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
