// The burst path (sim_advance through the burst slot) against the single-step
// path (slot 4, one word at a time) on the same programs and events, with and
// without the PICK and the CRC: registers, RAM, flags, cycle counts, printed
// lines and every display hand-over with its cycle count must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/testsupport/handover_log.h"
#include "core/testsupport/quiet_stdout.h"
#include "core/woodstock/testsupport/woodstock_bench_program.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "core/woodstock/woodstock_pick.h"

namespace {

struct side_t {
  woodstock_fixture_t fx;
  std::vector<handover_t> handovers;
};

void record_handover(void* data, int count, const uint64_t* words) {
  side_t* s = (side_t*)data;
  s->handovers.push_back({s->fx.sim->cycle_count, std::vector<uint64_t>(words, words + count)});
}

bool open_side(side_t* s, const char* program, const woodstock_options_t& options) {
  if (!woodstock_open(&s->fx, program, options)) return false;
  s->fx.sim->display_callback = record_handover;
  s->fx.sim->display_data = s;
  return true;
}

// The processor state without its pointers, compared whole.
void expect_same_state(side_t* x, side_t* y, const char* where) {
  static woodstock_state_t sx, sy;
  memcpy(&sx, x->fx.st, sizeof sx);
  memcpy(&sy, y->fx.st, sizeof sy);
  for (woodstock_state_t* s : {&sx, &sy}) {
    s->chip = s->crc_chip = s->pick_chip = nullptr;
    s->char_gen = nullptr;
  }
  ASSERT_EQ(memcmp(&sx, &sy, sizeof sx), 0) << where << " at pc " << x->fx.st->pc << "/" << y->fx.st->pc;
  ASSERT_EQ(x->fx.sim->cycle_count, y->fx.sim->cycle_count) << where;
  ASSERT_EQ(memcmp(x->fx.sim->display_words, y->fx.sim->display_words, sizeof x->fx.sim->display_words), 0) << where;
  if (x->fx.pick) {
    pick_state_t px = *(pick_state_t*)x->fx.pick->data, py = *(pick_state_t*)y->fx.pick->data;
    px.char_gen = py.char_gen = nullptr;
    ASSERT_EQ(memcmp(&px, &py, sizeof px), 0) << where;
  }
  ASSERT_EQ(x->fx.lines, y->fx.lines) << where;
}

void load_random_rom(side_t* s, uint32_t seed) {
  for (uint32_t a = 0; a < WOODSTOCK_ROM_WORDS; a++) {
    rom_word_t word = (rom_word_t)(test_random(&seed) & 1023);
    ASSERT_TRUE(s->fx.sim->ops->write_rom(s->fx.sim, 0, a, &word));
  }
}

// Runs both sides for `words` words in slices of varying length, with the
// same key and flag events between slices.
void run_both(side_t* burst, side_t* single, int64_t words, uint32_t seed) {
  sim_start(burst->fx.sim);
  int64_t done = 0;
  while (done < words) {
    int64_t slice = 1 + test_random(&seed) % 3000;
    if (slice > words - done) slice = words - done;
    sim_advance(burst->fx.sim, slice);
    for (int64_t i = 0; i < slice; i++) single->fx.sim->ops->execute_cycle(single->fx.sim);
    done += slice;
    expect_same_state(burst, single, "after a slice");
    if (testing::Test::HasFatalFailure()) return;
    static const int flags[] = {1, 2, 4, 5, 7, 9, 12, 14};
    uint32_t r = test_random(&seed);
    for (side_t* s : {burst, single}) {
      chip_t* act = s->fx.st->chip;
      if (r % 5 == 0) chip_event(s->fx.sim, act, EVENT_KEY, (int)(r >> 8) & 0x7F, (r >> 4) & 1, nullptr);
      if (r % 7 == 0) chip_event(s->fx.sim, act, EVENT_SET_FLAG, flags[(r >> 9) % 8], (r >> 5) & 1, nullptr);
      if (r % 13 == 0) chip_event(s->fx.sim, act, EVENT_EXT_FLAG, (r >> 6) & 1 ? 4 : 1, 0, nullptr);
      if (s->fx.pick && r % 53 == 0) chip_event(s->fx.sim, s->fx.pick, EVENT_KEY, (int)(r >> 10) & 0x3F, 1, nullptr);
    }
  }
  ASSERT_EQ(burst->handovers.size(), single->handovers.size());
  for (size_t i = 0; i < burst->handovers.size(); i++)
    ASSERT_TRUE(burst->handovers[i] == single->handovers[i]) << "hand-over " << i;
}

woodstock_options_t with_pick_crc() {
  woodstock_options_t o;
  o.pick = true;
  o.crc = true;
  return o;
}

woodstock_options_t spice() {
  woodstock_options_t o;
  o.platform = "spice";
  return o;
}

TEST(WoodstockBurst, BenchProgramMatchesSingleSteps) {
  quiet_stdout_t quiet;  // the PICK's full key ring
  for (const woodstock_options_t& options : {woodstock_options_t{}, with_pick_crc(), spice()}) {
    side_t x, y;
    ASSERT_TRUE(open_side(&x, woodstock_bench_program, options));
    ASSERT_TRUE(open_side(&y, woodstock_bench_program, options));
    run_both(&x, &y, 1000000, 3);
    EXPECT_GT(x.handovers.size(), 1000u);
    woodstock_close(&x.fx);
    woodstock_close(&y.fx);
  }
}

// A program that prints line after line: the PICK's countdowns run in the
// bursts and the lines come out at the same words.
TEST(WoodstockBurst, PickPrintingMatchesSingleSteps) {
  const char* program =
      "start: 0 -> c[w]\n"
      "       p <- 2\n"
      "       load constant 15\n"
      "       load constant 2\n"
      "       load constant 1\n"
      "       pick print 0\n"
      "wait:  0 -> s 3\n"
      "       pick print home?\n"
      "       if s 3 = 1\n"
      "       then go to start\n"
      "       a + 1 -> a[w]\n"
      "       go to wait\n";
  side_t x, y;
  ASSERT_TRUE(open_side(&x, program, with_pick_crc()));
  ASSERT_TRUE(open_side(&y, program, with_pick_crc()));
  run_both(&x, &y, 1000000, 5);
  EXPECT_GT(x.fx.lines.size(), 100u);
  woodstock_close(&x.fx);
  woodstock_close(&y.fx);
}

// Random words, printing ones included: the PICK prints, the diagnostics go
// to the null device.
TEST(WoodstockBurst, RandomRomMatchesSingleSteps) {
  quiet_stdout_t quiet;
  uint32_t seed = 41;
  for (const woodstock_options_t& options : {woodstock_options_t{}, with_pick_crc(), spice()}) {
    side_t x, y;
    ASSERT_TRUE(open_side(&x, "loop: go to loop\n", options));
    ASSERT_TRUE(open_side(&y, "loop: go to loop\n", options));
    load_random_rom(&x, seed);
    load_random_rom(&y, seed);
    run_both(&x, &y, 1000000, seed + 1);
    EXPECT_GT(x.handovers.size(), 100u);
    woodstock_close(&x.fx);
    woodstock_close(&y.fx);
    seed += 100;
  }
}

// A breakpoint stops the burst before the marked word; one on a word never
// reached changes nothing.
TEST(WoodstockBurst, BreakpointsStopTheBurstBeforeTheWord) {
  const char* program =
      "loop:   c + 1 -> c[x]\n"
      "        a + 1 -> a[w]\n"
      "        go to loop\n";
  side_t x;
  ASSERT_TRUE(open_side(&x, program, with_pick_crc()));
  sim_set_breakpoint(x.fx.sim, 07000);
  sim_set_breakpoint(x.fx.sim, 1);
  sim_start(x.fx.sim);
  sim_advance(x.fx.sim, 1000);
  EXPECT_FALSE(sim_running(x.fx.sim));
  EXPECT_EQ(x.fx.st->pc, 1);
  EXPECT_EQ(x.fx.sim->cycle_count, 1u);
  woodstock_close(&x.fx);
}

}  // namespace
