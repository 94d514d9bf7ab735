// The Cricket's burst slot against its step path: the same program run
// through sim_advance (bursts) and through slot 4 one step at a time, with
// the same key events between slices, must leave the same registers, cycle
// counts and display hand-overs (each with its cycle count).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "core/cricket/testsupport/cricket_bench_program.h"
#include "core/cricket/testsupport/cricket_fixture.h"
#include "core/debug/breakpoint.h"
#include "core/testsupport/handover_log.h"

namespace {

struct side_t {
  cricket_fixture_t fx;
  std::vector<handover_t> handovers;
  ~side_t() { cricket_close(&fx); }
};

void record_handover(void* data, int count, const uint64_t* words) {
  side_t* s = (side_t*)data;
  s->handovers.push_back({s->fx.sim->cycle_count, std::vector<uint64_t>(words, words + count)});
}

bool open_side(side_t* s, const char* program) {
  if (!cricket_open(&s->fx, program)) return false;
  cricket_fake_clock(&s->fx, 1e9, 1000);
  s->fx.st->clock_offset_us = 0;  // the reset read the computer's clock
  s->fx.sim->display_callback = record_handover;
  s->fx.sim->display_data = s;
  return true;
}

// The registers and flags up to the host-side part of the state.
void expect_same_state(side_t* x, side_t* y) {
  const size_t n = offsetof(cricket_state_t, frozen_base);
  ASSERT_EQ(memcmp(x->fx.st, y->fx.st, n), 0);
  ASSERT_EQ(x->fx.sim->cycle_count, y->fx.sim->cycle_count);
}

void run_both(side_t* burst, side_t* single, int64_t words, uint32_t seed) {
  sim_start(burst->fx.sim);
  test_run_slices(
      words, seed,
      [&](int64_t slice) {
        sim_advance(burst->fx.sim, slice);
        for (int64_t i = 0; i < slice; i++) single->fx.sim->ops->execute_cycle(single->fx.sim);
      },
      [&](uint32_t r) {
        expect_same_state(burst, single);
        if (testing::Test::HasFatalFailure()) return false;
        if (r % 5 == 0)
          for (side_t* s : {burst, single})
            sim_event(s->fx.sim, s->fx.st->chip, EVENT_KEY, (int)(r >> 8) % 32, (r >> 4) & 1, nullptr);
        return true;
      });
  if (testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(burst->handovers.size(), single->handovers.size());
  for (size_t i = 0; i < burst->handovers.size(); i++)
    ASSERT_TRUE(burst->handovers[i] == single->handovers[i]) << "hand-over " << i;
}

// With no breakpoint, and with breakpoints right before and after the
// program on words never reached.
TEST(CricketBurst, BenchProgramMatchesSingleSteps) {
  for (bool marks : {false, true}) {
    side_t x, y;
    ASSERT_TRUE(open_side(&x, cricket_bench_program));
    ASSERT_TRUE(open_side(&y, cricket_bench_program));
    if (marks)
      for (uint32_t address : {0x020u, 0x0FFu, 0xFFFu}) sim_set_breakpoint(x.fx.sim, address);
    for (side_t* s : {&x, &y}) sim_event(s->fx.sim, s->fx.st->chip, EVENT_KEY, 1, 1, nullptr);
    run_both(&x, &y, 300000, marks ? 7 : 3);
    EXPECT_GT(x.handovers.size(), 100u);
    EXPECT_EQ(x.fx.sim->debugger_stops, 0u);
  }
}

// A breakpoint on a word of the loop stops the run before that word, on its
// first pass; one on the word after the sleep stops the sleeping watch.
TEST(CricketBurst, BreakpointsStopBeforeTheWord) {
  const struct {
    uint32_t breakpoint;
    bool wake;
  } rows[] = {{0x005, true}, {0x001, false}};
  for (const auto& r : rows) {
    side_t x;
    ASSERT_TRUE(open_side(&x, cricket_bench_program));
    if (r.wake) sim_event(x.fx.sim, x.fx.st->chip, EVENT_KEY, 1, 1, nullptr);
    sim_set_breakpoint(x.fx.sim, r.breakpoint);
    sim_start(x.fx.sim);
    sim_advance(x.fx.sim, 100000);
    EXPECT_FALSE(sim_running(x.fx.sim)) << r.breakpoint;
    EXPECT_EQ(x.fx.st->pc, r.breakpoint);
    EXPECT_EQ(x.fx.sim->debugger_stops, 1u);
  }
}

}  // namespace
