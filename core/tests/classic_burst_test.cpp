// The burst path (sim_advance through the burst slot) against the single-step
// path (slot 4, one instruction at a time) on the same programs and the same
// key and switch events: registers, RAM, flags, cycle counts and every
// display hand-over with its cycle count must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/testsupport/classic_bench_program.h"
#include "core/testsupport/classic_fixture.h"
#include "core/testsupport/handover_log.h"
#include "core/testsupport/quiet_stdout.h"

namespace {

struct side_t {
  classic_fixture_t fx{};
  std::vector<handover_t> handovers;
};

void record_handover(void* data, int count, const uint64_t* words) {
  side_t* s = (side_t*)data;
  s->handovers.push_back({s->fx.sim->cycle_count, std::vector<uint64_t>(words, words + count)});
}

void open_side(side_t* s, uint32_t variant) {
  classic_fixture_open(&s->fx, variant);
  s->fx.sim->display_callback = record_handover;
  s->fx.sim->display_data = s;
}

// Every member the firmware or the shell can observe.
void expect_same_state(const classic_state_t* x, const classic_state_t* y, const char* where) {
  const uint8_t* rx[] = {x->a, x->b, x->c, x->d, x->e, x->f, x->m};
  const uint8_t* ry[] = {y->a, y->b, y->c, y->d, y->e, y->f, y->m};
  for (int r = 0; r < 7; r++) ASSERT_EQ(memcmp(rx[r], ry[r], sizeof(digit_reg_t)), 0) << where << " register " << r;
  ASSERT_EQ(memcmp(x->s, y->s, sizeof x->s), 0) << where;
  ASSERT_EQ(x->p, y->p) << where;
  ASSERT_EQ(x->carry, y->carry) << where;
  ASSERT_EQ(x->prev_carry, y->prev_carry) << where;
  ASSERT_EQ(x->pc, y->pc) << where;
  ASSERT_EQ(x->rom, y->rom) << where;
  ASSERT_EQ(x->group, y->group) << where;
  ASSERT_EQ(x->del_rom_flag, y->del_rom_flag) << where;
  ASSERT_EQ(x->del_rom, y->del_rom) << where;
  ASSERT_EQ(x->del_group_flag, y->del_group_flag) << where;
  ASSERT_EQ(x->del_group, y->del_group) << where;
  ASSERT_EQ(x->ret_pc, y->ret_pc) << where;
  ASSERT_EQ(x->inst_address, y->inst_address) << where;
  ASSERT_EQ(x->key_down, y->key_down) << where;
  ASSERT_EQ(x->key_buf, y->key_buf) << where;
  ASSERT_EQ(x->keys_latched_count, y->keys_latched_count) << where;
  ASSERT_EQ(x->latch_countdown, y->latch_countdown) << where;
  ASSERT_EQ(x->display_enable, y->display_enable) << where;
  ASSERT_EQ(x->scan_digit, y->scan_digit) << where;
  ASSERT_EQ(x->scan_word, y->scan_word) << where;
  ASSERT_EQ(x->ram_addr, y->ram_addr) << where;
  ASSERT_EQ(memcmp(x->ram, y->ram, sizeof(digit_reg_t) * (size_t)x->ram_max), 0) << where;
  ASSERT_EQ(memcmp(x->hp65_program, y->hp65_program, sizeof x->hp65_program), 0) << where;
  ASSERT_EQ(memcmp(x->hp65_flags, y->hp65_flags, sizeof x->hp65_flags), 0) << where;
  ASSERT_EQ(x->sim->cycle_count, y->sim->cycle_count) << where;
  ASSERT_EQ(memcmp(x->sim->display_words, y->sim->display_words, sizeof x->sim->display_words), 0) << where;
}

// A ROM of random words that print nothing: every arithmetic word, jumps,
// calls and returns, status and pointer words below the warning limits
// (except that the pointer steps and constants can take p past the register,
// where the field p and wp words warn through the handler on both sides),
// ROM and group selects, display, stack, M and data words (data address 0).
bool quiet_word(unsigned w) {
  unsigned type = w & 3, n = w >> 6, k = (w >> 2) & 15;
  if (type != 0) return true;
  switch (k) {
    case 0: return n == 0 || n == 8;
    case 1: case 5: case 9: return n < 12;
    case 3: return n < 14;
    case 6: return n <= 9;             // load constant
    case 7: case 15: return n == 0;    // p - 1 -> p, p + 1 -> p
    case 11: return true;
    case 4: return n % 2 == 0;
    case 13: return n % 2 == 1 || n == 0 || n == 8 || n == 10;
    case 10: return true;
    case 12: return n == 0 || n == 11;
    case 14: return n % 4 == 3;
    default: return false;
  }
}

void load_random_rom(side_t* s, uint32_t seed) {
  for (uint32_t a = 0; a < CLASSIC_ROM_WORDS; a++) {
    unsigned w;
    do w = test_random(&seed) & 1023; while (!quiet_word(w));
    rom_word_t word = (rom_word_t)w;
    s->fx.sim->ops->write_rom(s->fx.sim, 0, a, &word);
  }
}

// Runs both sides for `words` instructions in slices of varying length,
// with the same key and switch events between slices; with hex, also the
// same hexadecimal digits written into A, B or C now and then (decimal
// arithmetic on them takes the exact digit loop) and the same jumps.
void run_both(side_t* burst, side_t* single, int64_t words, uint32_t seed, bool hex = false) {
  sim_start(burst->fx.sim);
  int64_t done = 0;
  while (done < words) {
    int64_t slice = 1 + test_random(&seed) % 3000;
    if (slice > words - done) slice = words - done;
    sim_advance(burst->fx.sim, slice);
    for (int64_t i = 0; i < slice; i++) single->fx.sim->ops->execute_cycle(single->fx.sim);
    done += slice;
    expect_same_state(burst->fx.cpu, single->fx.cpu, "after a slice");
    if (testing::Test::HasFatalFailure()) return;
    uint32_t r = test_random(&seed);
    for (side_t* s : {burst, single}) {
      if (r % 5 == 0) chip_event(s->fx.sim, s->fx.cpu->chip, EVENT_KEY, (int)(r >> 8) & 0x3F, (r >> 4) & 1, nullptr);
      if (r % 7 == 0) chip_event(s->fx.sim, s->fx.cpu->chip, EVENT_SET_FLAG, (int)(r >> 9) % 2, (r >> 5) & 1, nullptr);
    }
    // A random program soon settles into one loop; a jump to a random word
    // now and then keeps the whole ROM in play.
    if (hex && r % 4 == 1) {
      const uint32_t address = test_random(&seed) % CLASSIC_ROM_WORDS;
      for (side_t* s : {burst, single}) s->fx.sim->ops->set_pc(s->fx.sim, address);
    }
    if (hex && r % 3 == 0) {
      uint64_t v = ((uint64_t)test_random(&seed) << 32 | test_random(&seed)) | 0x00F0F0F0F0F0F0ull;
      for (side_t* s : {burst, single}) classic_set_reg((r >> 2) % 3 == 0 ? s->fx.cpu->a : (r >> 2) % 3 == 1 ? s->fx.cpu->b : s->fx.cpu->c, v);
    }
  }
  ASSERT_EQ(burst->handovers.size(), single->handovers.size());
  for (size_t i = 0; i < burst->handovers.size(); i++)
    ASSERT_TRUE(burst->handovers[i] == single->handovers[i]) << "hand-over " << i;
}

TEST(ClassicBurst, BenchProgramMatchesSingleSteps) {
  side_t x, y;
  open_side(&x, 0);
  open_side(&y, 0);
  ASSERT_TRUE(classic_fixture_load(&x.fx, classic_bench_program));
  ASSERT_TRUE(classic_fixture_load(&y.fx, classic_bench_program));
  run_both(&x, &y, 1000000, 7);
  EXPECT_GT(x.handovers.size(), 1000u);
  classic_fixture_close(&x.fx);
  classic_fixture_close(&y.fx);
}

TEST(ClassicBurst, RandomRomMatchesSingleSteps) {
  quiet_stdout_t quiet;  // the HP-65 program memory's diagnostics
  for (uint32_t variant : {0u, (uint32_t)CLASSIC_VARIANT_RAM100, (uint32_t)CLASSIC_VARIANT_HP65}) {
    side_t x, y;
    open_side(&x, variant);
    open_side(&y, variant);
    load_random_rom(&x, 12345 + variant);
    load_random_rom(&y, 12345 + variant);
    run_both(&x, &y, 1000000, 99 + variant, true);
    EXPECT_GT(x.handovers.size(), 1000u);
    classic_fixture_close(&x.fx);
    classic_fixture_close(&y.fx);
  }
}

// A breakpoint stops the burst before the marked word, as the step-by-step
// test does; one on a word never reached changes nothing.
TEST(ClassicBurst, BreakpointsStopTheBurstBeforeTheWord) {
  side_t x, y;
  open_side(&x, 0);
  open_side(&y, 0);
  const char* program =
      "       display toggle\n"
      "loop:  a + 1 -> a[w]\n"
      "       c + 1 -> c[x]\n"
      "       if c[x] >= 1\n"
      "       if no carry go to loop\n"
      ".org 0300\n"
      "mark:  go to loop\n";
  ASSERT_TRUE(classic_fixture_load(&x.fx, program));
  ASSERT_TRUE(classic_fixture_load(&y.fx, program));
  sim_set_breakpoint(x.fx.sim, 0300);  // never reached
  sim_set_breakpoint(x.fx.sim, 2);     // c + 1 -> c[x]
  sim_start(x.fx.sim);
  sim_advance(x.fx.sim, 1000);
  EXPECT_FALSE(sim_running(x.fx.sim));
  EXPECT_EQ(x.fx.sim->debugger_stops, 1u);
  EXPECT_EQ(x.fx.cpu->pc, 2);
  EXPECT_EQ(x.fx.sim->cycle_count, 2u);
  // A breakpoint moved to another word stops there, not at the old one.
  sim_clear_breakpoints_at(x.fx.sim, 2);
  sim_set_breakpoint(x.fx.sim, 3);
  sim_start(x.fx.sim);
  sim_advance(x.fx.sim, 1000);
  EXPECT_EQ(x.fx.cpu->pc, 3);
  EXPECT_EQ(x.fx.sim->cycle_count, 3u);
  // Switched off, the breakpoints no longer stop the burst.
  sim_breakpoints_enable(x.fx.sim, false);
  sim_start(x.fx.sim);
  sim_advance(x.fx.sim, 997);
  for (int i = 0; i < 1000; i++) y.fx.sim->ops->execute_cycle(y.fx.sim);
  expect_same_state(x.fx.cpu, y.fx.cpu, "breakpoints off");
  classic_fixture_close(&x.fx);
  classic_fixture_close(&y.fx);
}

}  // namespace
