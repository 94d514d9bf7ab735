/*
 * Times single simulator services on a fake processor: register reads by name and by index, RAM
 * reads, and sim_advance with and without a breakpoint. Each of these makes its own simulator
 * before the timed loop and quits it afterwards, so no state passes between them. The last
 * benchmark needs no simulator and times digit register arithmetic directly.
 */
#include <benchmark/benchmark.h>

#include "core/digit_reg.h"
#include "core/testsupport/fake_processor.h"

namespace {

void BM_RegisterReadByName(benchmark::State& state) {
  sim_t* sim = fake_sim_new();
  fake_cpu(sim)->pc = 0x123;
  for (auto _ : state) benchmark::DoNotOptimize(cpu_register_value_by_name(sim, "pc"));
  state.SetItemsProcessed(state.iterations());
  sim_quit(sim);
}
BENCHMARK(BM_RegisterReadByName);

void BM_RegisterReadByIndex(benchmark::State& state) {
  sim_t* sim = fake_sim_new();
  // Looked up once outside the loop, so that only the read by index is timed.
  int reg = sim_find_chip_register(sim, sim->first_chip, "a");
  uint64_t v;
  for (auto _ : state) {
    sim_read_register(sim, sim->first_chip, reg, 0, &v);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
  sim_quit(sim);
}
BENCHMARK(BM_RegisterReadByIndex);

void BM_RamRead(benchmark::State& state) {
  sim_t* sim = fake_sim_new();
  uint64_t v;
  int address = 0;
  for (auto _ : state) {
    sim_read_ram(sim, address, &v);
    // The mask wraps the address to 0 after the last present word, which works only while
    // FAKE_RAM_PRESENT is a power of two.
    address = (address + 1) & (FAKE_RAM_PRESENT - 1);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
  sim_quit(sim);
}
BENCHMARK(BM_RamRead);

// Steps through sim_advance with one breakpoint set (never hit).
void BM_AdvanceWithBreakpoint(benchmark::State& state) {
  sim_t* sim = fake_sim_new();
  sim_set_breakpoint(sim, FAKE_ROM_WORDS - 1);
  sim_start(sim);
  for (auto _ : state) {
    // Every burst restarts at 0, so 1000 steps must not lead to the breakpoint on the last word.
    fake_cpu(sim)->pc = 0;
    sim_advance(sim, 1000);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  sim_quit(sim);
}
BENCHMARK(BM_AdvanceWithBreakpoint);

void BM_AdvancePlain(benchmark::State& state) {
  sim_t* sim = fake_sim_new();
  sim_start(sim);
  for (auto _ : state) sim_advance(sim, 1000);
  state.SetItemsProcessed(state.iterations() * 1000);
  sim_quit(sim);
}
BENCHMARK(BM_AdvancePlain);

// 14-digit add and subtract over varied registers, decimal and binary.
void BM_RegAddSub14(benchmark::State& state) {
  static digit_reg_t regs[64];
  // The remainder keeps every digit below 10, valid in both bases: k = 1, i = 2 gives 7 + 26 + 2 =
  // 35, digit 5.
  for (int k = 0; k < 64; k++)
    for (int i = 0; i < DIGIT_REG_DIGITS; i++) regs[k][i] = (uint8_t)((k * 7 + i * 13 + k * i) % 10);
  int base = (int)state.range(0), k = 0;
  digit_reg_t d;
  for (auto _ : state) {
    // Cleared for the addition only; the subtraction starts from the carry the addition leaves.
    uint8_t carry = 0;
    reg_add(d, regs[k], regs[(k + 1) & 63], 0, 13, &carry, base);
    reg_sub(d, d, regs[(k + 2) & 63], 0, 13, &carry, base);
    k = (k + 1) & 63;
    benchmark::DoNotOptimize(d);
    benchmark::DoNotOptimize(carry);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_RegAddSub14)->Arg(10)->Arg(16);

}  // namespace
