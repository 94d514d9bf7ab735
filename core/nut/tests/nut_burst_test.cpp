// The burst path (sim_advance through the burst slot) against the single-step
// path (slot 4, one word at a time) on an HP-41-style definition with its
// Coconut LCD, and on the processor alone: registers, RAM, flags, cycle
// counts, the LCD and every display hand-over with its cycle count agree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/nut/coconut_lcd.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_bench_program.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/testsupport/handover_log.h"
#include "core/testsupport/quiet_stdout.h"
#include "core/testsupport/vcd_builder.h"

namespace {

struct side_t {
  sim_t* sim = nullptr;
  std::vector<handover_t> handovers;
  ~side_t() { sim_quit(sim); }
};

void record_handover(void* data, int count, const uint64_t* words) {
  side_t* s = (side_t*)data;
  s->handovers.push_back({s->sim->cycle_count, std::vector<uint64_t>(words, words + count)});
}

// An HP-41-style calculator (with_lcd) or the processor alone.
bool open_side(side_t* s, const nut_program_t& program, bool with_lcd) {
  if (!with_lcd) {
    s->sim = nut_test_sim(PLATFORM_COCONUT);
    s->sim->ops->create_ram(s->sim, 0, 16);
    return nut_program_load(s->sim, 0, program);
  }
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41cx", 6300.0, program, 16);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  std::string text = vcd_text(&b);
  s->sim = sim_init_memory("burst.vcd", text.data(), text.size(), record_handover, s);
  return s->sim != nullptr;
}

nut_cpu_t* cpu_of(side_t* s) { return nut_cpu_of_sim(s->sim); }

// The processor state without its pointers, compared whole, and the LCD's.
void expect_same_state(side_t* x, side_t* y, const char* where) {
  static nut_cpu_t cx, cy;
  memcpy(&cx, cpu_of(x), sizeof cx);
  memcpy(&cy, cpu_of(y), sizeof cy);
  for (nut_cpu_t* c : {&cx, &cy}) {
    c->chip = c->lcd_chip = nullptr;
    memset(c->pages, 0, sizeof c->pages);
    // The list of chips that take step events is a cache that only the
    // single-step path fills when the LCD is the only chip.
    c->step_list_changes = 0;
    c->step_list_valid = false;
    c->step_chip_count = 0;
    memset(c->step_chips, 0, sizeof c->step_chips);
  }
  ASSERT_EQ(memcmp(&cx, &cy, sizeof cx), 0) << where << " at pc " << cpu_of(x)->pc << "/" << cpu_of(y)->pc;
  ASSERT_EQ(x->sim->cycle_count, y->sim->cycle_count) << where;
  ASSERT_EQ(x->sim->idle_seen_at, y->sim->idle_seen_at) << where;
  ASSERT_EQ(x->sim->quiet_until, y->sim->quiet_until) << where;
  ASSERT_EQ(memcmp(x->sim->display_words, y->sim->display_words, sizeof x->sim->display_words), 0) << where;
  if (cpu_of(x)->lcd_chip) {
    const coconut_lcd_t* lx = (const coconut_lcd_t*)cpu_of(x)->lcd_chip->data;
    const coconut_lcd_t* ly = (const coconut_lcd_t*)cpu_of(y)->lcd_chip->data;
    ASSERT_EQ(memcmp(lx, ly, sizeof *lx), 0) << where;
  }
}

// An HP-41-style calculator whose first four pages hold random words.
bool open_random_side(side_t* s, uint32_t seed) {
  vcd_builder_t b;
  vcd_begin(&b, "nut", "coconut", "41cx", 6300.0);
  vcd_chip(&b, "nut_cpu", "cpu");
  for (uint32_t page = 0; page < 4; page++) {
    std::vector<vcd_word_t> words;
    for (uint32_t a = 0; a < 4096; a++) words.push_back({page * 4096 + a, (uint16_t)(test_random(&seed) & 1023)});
    vcd_rom_words(&b, page * 4096, 4096, words);
  }
  vcd_ram(&b, 0, 16);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  std::string text = vcd_text(&b);
  s->sim = sim_init_memory("burst.vcd", text.data(), text.size(), record_handover, s);
  return s->sim != nullptr;
}

// Runs both sides for `words` steps in slices of varying length, with the
// same key and flag events between slices.
void run_both(side_t* burst, side_t* single, int64_t words, uint32_t seed) {
  sim_start(burst->sim);
  int64_t done = 0;
  while (done < words) {
    int64_t slice = 1 + test_random(&seed) % 3000;
    if (slice > words - done) slice = words - done;
    sim_advance(burst->sim, slice);
    for (int64_t i = 0; i < slice; i++) single->sim->ops->execute_cycle(single->sim);
    done += slice;
    expect_same_state(burst, single, "after a slice");
    if (testing::Test::HasFatalFailure()) return;
    uint32_t r = test_random(&seed);
    for (side_t* s : {burst, single}) {
      chip_t* nut = cpu_of(s)->chip;
      if (r % 5 == 0) chip_event(s->sim, nut, EVENT_KEY, (int)(r >> 8) & 0x7F, (r >> 4) & 1, nullptr);
      if (r % 7 == 0) chip_event(s->sim, nut, EVENT_SET_FLAG, (int)(r >> 9) % 14, (r >> 5) & 1, nullptr);
    }
  }
  ASSERT_EQ(burst->handovers.size(), single->handovers.size());
  for (size_t i = 0; i < burst->handovers.size(); i++)
    ASSERT_TRUE(burst->handovers[i] == single->handovers[i]) << "hand-over " << i;
}

TEST(NutBurst, BenchProgramMatchesSingleSteps) {
  for (bool with_lcd : {true, false}) {
    side_t x, y;
    ASSERT_TRUE(open_side(&x, nut_bench_program_assemble(), with_lcd));
    ASSERT_TRUE(open_side(&y, nut_bench_program_assemble(), with_lcd));
    run_both(&x, &y, 1000000, 11);
    if (with_lcd) {
      EXPECT_GT(x.handovers.size(), 1000u);
    }
  }
}

// Random words: peripheral selects, sleep, tones and missing registers
// included; the diagnostics go to the null device.
TEST(NutBurst, RandomRomMatchesSingleSteps) {
  quiet_stdout_t quiet;
  for (uint32_t seed : {5u, 77u, 901u}) {
    side_t x, y;
    ASSERT_TRUE(open_random_side(&x, seed));
    ASSERT_TRUE(open_random_side(&y, seed));
    run_both(&x, &y, 400000, seed + 1);
  }
}

// A breakpoint stops the burst before the marked word; one on a word never
// reached changes nothing.
TEST(NutBurst, BreakpointsStopTheBurstBeforeTheWord) {
  side_t x;
  ASSERT_TRUE(open_side(&x, nut_bench_program_assemble(), true));
  sim_set_breakpoint(x.sim, 0xF000);
  sim_set_breakpoint(x.sim, 3);
  sim_start(x.sim);
  sim_advance(x.sim, 1000);
  EXPECT_FALSE(sim_running(x.sim));
  EXPECT_EQ(cpu_of(&x)->pc, 3);
  EXPECT_EQ(x.sim->debugger_stops, 1u);
}

}  // namespace
