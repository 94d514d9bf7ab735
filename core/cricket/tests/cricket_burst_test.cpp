// The Cricket's burst slot against its step path: the same program run
// through sim_advance (bursts) and through slot 4 one step at a time, with
// the same key events between slices, must leave the same registers, cycle
// counts and display hand-overs (each with its cycle count).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "core/cricket/testsupport/cricket_asm.h"
#include "core/cricket/testsupport/cricket_bench_program.h"
#include "core/cricket/testsupport/cricket_fixture.h"
#include "core/debug/breakpoint.h"
#include "core/testsupport/handover_log.h"

namespace {

struct side_t {
  cricket_fixture_t fx;
  std::vector<handover_t> handovers;
  // What the hand-overs said of their words against the previous one's, and
  // how often that did not hold.
  display_claims_t claims;
  int false_claims = 0;
  ~side_t() { cricket_close(&fx); }
};

void record_handover(void* data, int count, const uint64_t* words) {
  side_t* s = (side_t*)data;
  std::vector<uint64_t> now(words, words + count);
  if (!s->claims.check(s->handovers, s->fx.sim->display_changed, now)) s->false_claims++;
  s->handovers.push_back({s->fx.sim->cycle_count, std::move(now)});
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

// between(r) runs on both sides between slices (after the state check).
template <typename Between>
void run_both(side_t* burst, side_t* single, int64_t words, uint32_t seed, Between between) {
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
        for (side_t* s : {burst, single}) between(s, r);
        return true;
      });
  if (testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(burst->false_claims, 0);
  ASSERT_EQ(single->false_claims, 0);
  ASSERT_EQ(burst->handovers.size(), single->handovers.size());
  for (size_t i = 0; i < burst->handovers.size(); i++)
    ASSERT_TRUE(burst->handovers[i] == single->handovers[i]) << "hand-over " << i;
}

void run_both(side_t* burst, side_t* single, int64_t words, uint32_t seed) {
  run_both(burst, single, words, seed, [](side_t*, uint32_t) {});
}

// Every kind of word the burst runs itself or hands to its step handler:
// field arithmetic on every field (digits above 9 from load constant 12
// and 13, words the disassembler leaves unnamed, send the decimal words to
// the digit loops), status bits, the pointer,
// F, the register moves, the display, calls and returns, and a run that
// goes on from page 1 into page 2 and comes back through delayed rom.
const char* const mix_program =
    "        sleep\n"
    "        go to main\n"
    "main:   display on\n"
    "        0 -> c[w]\n"
    "loop:   .word 01430\n"  // load constant 12, a digit above 9
    "        a + 1 -> a[w]\n"
    "        .word 01530\n"  // load constant 13: 13 + 13 and 0 - 13 leave the digit range
    "        a exchange c[w]\n"
    "        c + c -> c[w]\n"
    "        0 - c -> c[m]\n"
    "        a + c -> c[x]\n"
    "        a - b -> a[m]\n"
    "        if a >= b[w]\n"
    "        if no carry go to t1\n"
    "        0 - c -> c[x]\n"
    "t1:     c + c -> c[wp]\n"
    "        shift left a[x]\n"
    "        shift right c[ms]\n"
    "        shift right b[p]\n"
    "        b exchange c[xs]\n"
    "        a -> b[p]\n"
    "        if b[s] = 0\n"
    "        c - 1 -> c[s]\n"
    "        a exchange c[m]\n"
    "        a + c -> c[w]\n"
    "        a - c -> c[m]\n"
    "        if a[wp] # 0\n"
    "        0 - c - 1 -> c[xs]\n"
    "        a + b -> a[x]\n"
    "        if a >= c[p]\n"
    "        if c[m] # 0\n"
    "        if c[w] = 0\n"
    "        c -> a[s]\n"
    "        a + c -> a[ms]\n"
    "        a - c -> a[w]\n"
    "        b -> c[x]\n"
    "        a - 1 -> a[xs]\n"
    "        0 -> a[p]\n"
    "        0 -> b[s]\n"
    "        0 -> c[p]\n"
    "        c + 1 -> c[m]\n"
    "        3 -> p\n"
    "        if p # 3\n"
    "        p + 1 -> p\n"
    "        a[p] -> f\n"
    "        p - 1 -> p\n"
    "        f -> a[p]\n"
    "        c exchange d\n"
    "        c -> m\n"
    "        m -> c\n"
    "        d -> c\n"
    "        a -> dsp\n"
    "        dsp -> a\n"
    "        display blink\n"
    "        display on\n"
    "        1 -> s 5\n"
    "        if s 5 = 0\n"
    "        0 -> s 5\n"
    "        clear s 0-7\n"
    "        jsb sub\n"
    "        delayed rom 1\n"
    "        go to far\n"
    "back:   a exchange b[ms]\n"
    "        go to loop\n"
    "sub:    cl -> dsp\n"
    "        return\n"
    "        .org 0x1FC\n"
    "far:    b -> c[w]\n"
    "        shift right a[w]\n"
    "        nop\n"
    "        nop\n"
    "        delayed rom 0\n"
    "        go to back\n";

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
    EXPECT_GT(x.claims.changed, 100);  // every hand-over after the first says its words changed
    EXPECT_EQ(x.fx.sim->debugger_stops, 0u);
  }
}

// The mix of words, and between slices a breakpoint set and cleared again
// on a word the run never reaches (the burst's marks follow the map), and a
// word of the loop rewritten (the burst reads what is in the ROM now).
TEST(CricketBurst, MixMatchesSingleSteps) {
  side_t x, y;
  ASSERT_TRUE(open_side(&x, mix_program));
  ASSERT_TRUE(open_side(&y, mix_program));
  cricket_program_t program;
  ASSERT_TRUE(cricket_assemble(mix_program, &program)) << program.error;
  uint32_t t1 = 0;
  for (const cricket_rom_word_t& w : program.words)
    if (w.word == (uint16_t)cricket_encode("c + c -> c[wp]")) t1 = w.address;
  ASSERT_NE(t1, 0u);
  for (side_t* s : {&x, &y}) sim_event(s->fx.sim, s->fx.st->chip, EVENT_KEY, 1, 1, nullptr);
  run_both(&x, &y, 300000, 13, [&](side_t* s, uint32_t r) {
    if (s != &x) {
      // The step side has no bursts: only the ROM word matters there.
    } else if (r & 2) {
      sim_set_breakpoint(s->fx.sim, 0x0FE);
    } else {
      sim_clear_breakpoints_at(s->fx.sim, 0x0FE);
    }
    rom_word_t w = (uint16_t)cricket_encode((r & 4) ? "c + c -> c[wp]" : "a + c -> c[x]");
    ASSERT_TRUE(sim_write_rom(s->fx.sim, 0, t1, &w));
  });
  EXPECT_GT(x.handovers.size(), 100u);
  EXPECT_EQ(x.fx.sim->debugger_stops, 0u);
}

// Runs that go on over a page's last word: at 0x0FF a jump written as its
// literal word (if no carry go to 0x40), taken in the page the run has just
// entered (0x140, not 0x040); over the ROM's last word into the sleep at 0;
// and a breakpoint on a page's last word, which stops the run there and,
// cleared, lets it go on as before.
const char* const page_end_program =
    "        sleep\n"
    "        go to main\n"
    "main:   display on\n"
    "loop:   a + 1 -> a[m]\n"
    "        jsb edge\n"
    "        a exchange b[ms]\n"
    "        if s 3 = 0\n"
    "        if no carry go to loop\n"
    "        delayed rom 15\n"
    "        go to last\n"
    "        .org 0x040\n"
    "        0 -> c[w]\n"
    "        return\n"
    "        .org 0x0FD\n"
    "edge:   a -> dsp\n"
    "        0 -> s 3\n"
    "        .word 00403\n"
    "        .org 0x140\n"
    "        c + 1 -> c[x]\n"
    "        if c[xs] # 0\n"
    "        if no carry go to wrap\n"
    "        return\n"
    "wrap:   1 -> s 3\n"
    "        return\n"
    "        .org 0xFFE\n"
    "last:   0 -> s 3\n"
    "        0 -> c[x]\n";

TEST(CricketBurst, PageEndMatchesSingleSteps) {
  {
    side_t x, y;
    ASSERT_TRUE(open_side(&x, page_end_program));
    ASSERT_TRUE(open_side(&y, page_end_program));
    for (side_t* s : {&x, &y}) sim_event(s->fx.sim, s->fx.st->chip, EVENT_KEY, 1, 1, nullptr);
    run_both(&x, &y, 200000, 5);
    EXPECT_GT(x.handovers.size(), 100u);
  }
  side_t x;
  ASSERT_TRUE(open_side(&x, page_end_program));
  sim_event(x.fx.sim, x.fx.st->chip, EVENT_KEY, 1, 1, nullptr);
  sim_set_breakpoint(x.fx.sim, 0x0FF);
  sim_start(x.fx.sim);
  sim_advance(x.fx.sim, 100000);
  EXPECT_FALSE(sim_running(x.fx.sim));
  EXPECT_EQ(x.fx.st->pc, 0x0FFu);
  EXPECT_EQ(x.fx.st->rom_page, 0u);
  sim_clear_breakpoints_at(x.fx.sim, 0x0FF);
  sim_start(x.fx.sim);
  const uint64_t at = x.fx.sim->cycle_count;
  sim_advance(x.fx.sim, 100000);
  EXPECT_TRUE(sim_running(x.fx.sim));
  EXPECT_EQ(x.fx.sim->cycle_count - at, 100000u);
  EXPECT_EQ(x.fx.sim->debugger_stops, 1u);
}

// A breakpoint on a word of the loop stops the run before that word, on its
// first pass, in the state the step leaves after the words before it; one on
// the word after the sleep stops the sleeping watch.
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
    side_t y;
    ASSERT_TRUE(open_side(&y, cricket_bench_program));
    if (r.wake) sim_event(y.fx.sim, y.fx.st->chip, EVENT_KEY, 1, 1, nullptr);
    while (y.fx.sim->cycle_count < x.fx.sim->cycle_count) y.fx.sim->ops->execute_cycle(y.fx.sim);
    expect_same_state(&x, &y);
    EXPECT_EQ(x.fx.st->inst_address, y.fx.st->inst_address);  // the word last run, as the debugger shows it
    EXPECT_EQ(x.fx.st->opcode, y.fx.st->opcode);
  }
}

}  // namespace
