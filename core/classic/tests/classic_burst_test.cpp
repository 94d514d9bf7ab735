// The burst path (sim_advance through the burst slot) against the single-step
// path (slot 4, one instruction at a time) on the same programs and the same
// key and switch events: registers, RAM, flags, cycle counts and every
// display hand-over with its cycle count must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/classic/testsupport/classic_bench_program.h"
#include "core/classic/testsupport/classic_fixture.h"
#include "core/testsupport/handover_log.h"
#include "core/testsupport/quiet_stdout.h"

namespace {

struct side_t {
  classic_fixture_t fx{};
  std::vector<handover_t> handovers;
  display_claims_t claims;
};

// A hand-off that says whether its words changed tells the truth against
// the one before.
void record_handover(void* data, int count, const uint64_t* words) {
  side_t* s = (side_t*)data;
  std::vector<uint64_t> w(words, words + count);
  if (!s->claims.check(s->handovers, s->fx.sim->display_changed, w))
    ADD_FAILURE() << "hand-off " << s->handovers.size() << " said " << (int)s->fx.sim->display_changed;
  s->handovers.push_back({s->fx.sim->cycle_count, std::move(w)});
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

// Runs both sides through the slice lengths in turn (a burst end after
// every one), comparing the state after each slice and the hand-overs.
// With quiet, the words' warnings are silenced while they run (test
// failures go to standard output too).
void run_slices(side_t* burst, side_t* single, const std::vector<int>& slices, int rounds, bool quiet = false) {
  sim_start(burst->fx.sim);
  for (int round = 0; round < rounds; round++) {
    for (int slice : slices) {
      {
        std::optional<quiet_stdout_t> silence;
        if (quiet) silence.emplace();
        sim_advance(burst->fx.sim, slice);
        for (int i = 0; i < slice; i++) single->fx.sim->ops->execute_cycle(single->fx.sim);
      }
      expect_same_state(burst->fx.cpu, single->fx.cpu, "after a slice");
      if (testing::Test::HasFatalFailure()) return;
    }
  }
  ASSERT_EQ(burst->handovers.size(), single->handovers.size());
  for (size_t i = 0; i < burst->handovers.size(); i++)
    ASSERT_TRUE(burst->handovers[i] == single->handovers[i]) << "hand-over " << i;
}

// Slices of 1..29 words: over the rounds a burst ends at every scan position.
std::vector<int> every_length() {
  std::vector<int> v;
  for (int k = 1; k <= 29; k++) v.push_back(k);
  return v;
}

struct pair_t {
  side_t x, y;
  explicit pair_t(uint32_t variant = 0) {
    open_side(&x, variant);
    open_side(&y, variant);
  }
  ~pair_t() {
    classic_fixture_close(&x.fx);
    classic_fixture_close(&y.fx);
  }
  bool load(const char* source) { return classic_fixture_load(&x.fx, source) && classic_fixture_load(&y.fx, source); }
  // ROM words written as octal numbers at their addresses; the rest stay 0 (nop).
  void load_words(std::initializer_list<std::pair<unsigned, unsigned>> words) {
    for (auto [address, word] : words) {
      rom_word_t w = (rom_word_t)word;
      for (side_t* s : {&x, &y}) ASSERT_TRUE(s->fx.sim->ops->write_rom(s->fx.sim, 0, address, &w));
    }
  }
  void set(uint8_t* (*reg)(classic_state_t*), uint64_t value) {
    classic_set_reg(reg(x.fx.cpu), value);
    classic_set_reg(reg(y.fx.cpu), value);
  }
};

uint8_t* reg_a(classic_state_t* c) { return c->a; }
uint8_t* reg_b(classic_state_t* c) { return c->b; }

// The display scan recorded by the burst and made into words at the scan's
// end or the burst's: signs 7 and 8 at both sign positions, decimal points
// (more of them than display words), blanked digits, and the display
// switched mid-scan at every position (the loops are 9 and 11 words long).
TEST(ClassicBurst, ScanMatchesAtEveryBurstEnd) {
  const char* toggling =
      "loop:  display toggle\n"
      "       a exchange b[w]\n"
      "       shift right a[w]\n"
      "       a + 1 -> a[x]\n"
      "       a exchange b[ms]\n"
      "       a + 1 -> a[s]\n"
      "       b exchange c[w]\n"
      "       if c[w] = 0\n"
      "       go to loop\n";
  const char* steady =
      "       display toggle\n"
      "loop:  a + 1 -> a[s]\n"
      "       a + 1 -> a[xs]\n"
      "       a exchange b[x]\n"
      "       shift left a[w]\n"
      "       a exchange b[m]\n"
      "       b exchange c[w]\n"
      "       a + 1 -> a[w]\n"
      "       shift right b[w]\n"
      "       b exchange c[ms]\n"
      "       if c[w] = 0\n"
      "       go to loop\n";
  for (const char* program : {toggling, steady}) {
    SCOPED_TRACE(program);
    pair_t t;
    ASSERT_TRUE(t.load(program));
    t.set(reg_a, 0x87654321987878ull);
    t.set(reg_b, 0x22222222222222ull);  // a point after every digit
    for (side_t* s : {&t.x, &t.y}) classic_set_reg(s->fx.cpu->c, 0x20292022092920ull);
    run_slices(&t.x, &t.y, every_length(), 12);
    EXPECT_GT(t.x.handovers.size(), 100u);
  }
}

// A display that A and B keep busy: written on every pass (the loop is six
// words, so the writes fall on every digit of the scan), and written and
// put back within a pass (the exchanges), which a look at A and B at the
// scan's end alone would miss.
TEST(ClassicBurst, BusyDisplayMatchesSingleSteps) {
  const char* reverting =
      "       display toggle\n"
      "loop:  a exchange b[w]\n"
      "       a exchange b[w]\n"
      "       b exchange c[x]\n"
      "       b exchange c[x]\n"
      "       c + 1 -> c[w]\n"
      "       a exchange c[ms]\n"
      "       a exchange c[ms]\n"
      "       go to loop\n";
  for (const char* program : {classic_busy_display_program, reverting}) {
    SCOPED_TRACE(program);
    {
      pair_t t;
      ASSERT_TRUE(t.load(program));
      t.set(reg_a, 0x12345678901234ull);
      t.set(reg_b, 0x00020000000200ull);
      run_both(&t.x, &t.y, 300000, 11);
      EXPECT_GT(t.x.handovers.size(), 1000u);
    }
    pair_t t;
    ASSERT_TRUE(t.load(program));
    run_slices(&t.x, &t.y, every_length(), 6);
  }
}

// A quiet display gives the words of the scan before, until something
// changes them: a register written between bursts, and words the step path
// made between bursts (here a part of a scan, with the scan then put back
// to its start, as a state restore does) are not taken for the burst's own.
TEST(ClassicBurst, QuietDisplayFollowsChangesBetweenBursts) {
  pair_t t;
  ASSERT_TRUE(t.load(
      "       display toggle\n"
      "loop:  c + 1 -> c[x]\n"
      "       go to loop\n"));
  t.set(reg_a, 0x01234567890123ull);
  t.set(reg_b, 0x00000000000200ull);
  auto both = [&](auto&& step) {
    for (side_t* s : {&t.x, &t.y}) step(s);
  };
  run_slices(&t.x, &t.y, {28, 14, 42}, 1);  // whole scans: the burst keeps their words
  t.set(reg_a, 0x99999999999999ull);
  run_slices(&t.x, &t.y, {14}, 1);
  t.set(reg_a, 0x01234567890123ull);
  both([](side_t* s) {
    for (int i = 0; i < 5; i++) s->fx.sim->ops->execute_cycle(s->fx.sim);
  });
  t.set(reg_a, 0x99999999999999ull);
  both([](side_t* s) {
    s->fx.cpu->scan_digit = s->fx.cpu->scan_start;
    s->fx.cpu->scan_word = 0;
  });
  run_slices(&t.x, &t.y, {14, 14, 3, 11, 28}, 1);
  ASSERT_GE(t.x.handovers.size(), 10u);
  EXPECT_NE(t.x.handovers.back().words, t.x.handovers.front().words);
  EXPECT_GT(t.x.claims.same + t.y.claims.same, 0);  // the claims are made, and checked
  EXPECT_GT(t.x.claims.changed + t.y.claims.changed, 0);
}

// A state restored mid-scan, also with the next word past the display
// words, goes on exactly as the single steps do.
TEST(ClassicBurst, RestoredScanPositionsMatch) {
  const struct {
    int digit, word;
  } positions[] = {{13, 0}, {7, 20}, {13, 14}, {0, 3}, {5, 15}, {1, 40}, {9, 6}};
  for (auto pos : positions) {
    SCOPED_TRACE(testing::Message() << "digit " << pos.digit << ", word " << pos.word);
    pair_t t;
    ASSERT_TRUE(t.load(
        "       display toggle\n"
        "loop:  a + 1 -> a[w]\n"
        "       shift right b[w]\n"
        "       go to loop\n"));
    t.set(reg_a, 0x80000000000087ull);
    t.set(reg_b, 0x22292222222222ull);
    for (side_t* s : {&t.x, &t.y}) {
      s->fx.cpu->scan_digit = pos.digit;
      s->fx.cpu->scan_word = pos.word;
    }
    run_slices(&t.x, &t.y, {1, 5, 14, 3, 30, 2}, 4);
  }
}

// Words written as literal octal numbers, so that a slip in the test
// assembler cannot hide a slip in the predecoding.
TEST(ClassicBurst, LiteralWordsMatchAtEveryBurstEnd) {
  // clang-format off
  const std::vector<std::pair<unsigned, unsigned>> programs[] = {
      // Two delayed selects in a row: the first takes effect after the
      // second, which takes effect after the next word. delayed rom 1,
      // delayed rom 2, a + 1 -> a[w] in ROM 1, go to 0 from ROM 2.
      {{00000, 00364}, {00001, 00564}, {00402, 01756}, {01003, 00003}},
      // A delayed group before a jump, and back: delayed group 1, go to 5;
      // 04005: delayed group 0, go to 0.
      {{00000, 01264}, {00001, 00027}, {04005, 01064}, {04006, 00003}},
      // The last word of a ROM: a plain word falls through to word 0 (nop
      // ... a + 1 -> a[w] at 0377); in ROM 1, a jsb at 0377 returns to 0,
      // and a select rom at 0377 goes on at word 0 of the new ROM.
      {{00000, 00000}, {00001, 01773}, {00376, 00220}, {00377, 01756},
       {00400, 01777}, {00777, 00025}, {00405, 00060}},
      {{00000, 01773}, {00376, 01756}, {00377, 00220}, {00400, 00060}, {00401, 00020}},
      // Status numbers 12 and up go to the handler, which warns; the field
      // p with p = 14 too (14 -> p, a + 1 -> a[p], 1 -> s12, 0 -> s13,
      // if s12 = 0, 3 -> p, go to 0).
      {{00000, 01614}, {00001, 01742}, {00002, 01404}, {00003, 01544}, {00004, 01424}, {00005, 00314},
       {00006, 00003}},
      // Writes of A and B that the display scans, with the display on:
      // display toggle; then a exchange b[w], a + 1 -> a[w], a exchange
      // b[w], stack -> a, 0 -> b[w], shift right b[w], clear registers at
      // 7 and 8 of every other pass, go to 1.
      {{00000, 00050}, {00001, 01456}, {00002, 01756}, {00003, 01456}, {00004, 00650}, {00005, 00056},
       {00006, 01216}, {00007, 00007}},
      {{00000, 00050}, {00001, 01456}, {00002, 01756}, {00003, 01756}, {00004, 01650}, {00005, 00007}},
      // Data registers stored and read back: 12 -> p, load constant 1,
      // c -> data address, c + 1 -> c[w], c -> data, 1 -> s12 (the handler
      // after a store), data -> c; register 2 stored after register 1;
      // register 1 read back, stored again and read at once; go to 0.
      {{00000, 01414}, {00001, 00130}, {00002, 01160}, {00003, 00756}, {00004, 01360}, {00005, 01404},
       {00006, 00350}, {00007, 01414}, {00010, 00230}, {00011, 01160}, {00012, 01360}, {00013, 01414},
       {00014, 00130}, {00015, 01160}, {00016, 00350}, {00017, 00756}, {00020, 01360}, {00021, 00350},
       {00022, 00003}},
  };
  // clang-format on
  for (const auto& program : programs) {
    SCOPED_TRACE(testing::Message() << "program at " << std::oct << program[0].first << ": " << program[0].second);
    pair_t t;
    t.load_words({});
    for (auto [address, word] : program) t.load_words({{address, word}});
    run_slices(&t.x, &t.y, every_length(), 3, true);
  }
}

// A breakpoint on the word after a delayed select stops the burst with the
// select still pending, and one on word 0 of a ROM reached past the last
// word (by a select there, or by running on) leaves the word before as the
// one that ran; going on from there runs as the single steps do.
TEST(ClassicBurst, BreakpointsAfterADelayedSelectOrAWrap) {
  const struct {
    std::vector<std::pair<unsigned, unsigned>> words;
    unsigned start, breakpoint;
    uint64_t stop_cycle;
  } rows[] = {
      // a + 1 -> a[w]; delayed rom 1; go to 0 (to 0400); 0400: go to 0.
      {{{00000, 01756}, {00001, 00364}, {00002, 00003}, {00400, 00003}}, 0, 2, 2},
      // go to 0376; a + 1 -> a[w]; select rom 1 at 0377; 0400: go to 0.
      {{{00000, 01773}, {00376, 01756}, {00377, 00220}, {00400, 00003}}, 0, 00400, 3},
      // nop from 1 to 0376, a + 1 -> a[w] at 0377, on to 0.
      {{{00377, 01756}}, 1, 0, 255},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "breakpoint at " << std::oct << row.breakpoint);
    pair_t t;
    t.load_words({});
    for (auto [address, word] : row.words) t.load_words({{address, word}});
    for (side_t* s : {&t.x, &t.y}) s->fx.sim->ops->set_pc(s->fx.sim, row.start);
    sim_set_breakpoint(t.x.fx.sim, row.breakpoint);
    sim_start(t.x.fx.sim);
    sim_advance(t.x.fx.sim, 1000);
    EXPECT_EQ(t.x.fx.sim->cycle_count, row.stop_cycle);
    for (uint64_t i = 0; i < row.stop_cycle; i++) t.y.fx.sim->ops->execute_cycle(t.y.fx.sim);
    expect_same_state(t.x.fx.cpu, t.y.fx.cpu, "at the breakpoint");
    sim_clear_breakpoints_at(t.x.fx.sim, row.breakpoint);
    run_slices(&t.x, &t.y, {1, 2, 7, 30}, 3);
  }
}

// The burst's own stops follow the breakpoint map: a mark stays on a word
// rewritten in ROM, a cleared breakpoint no longer stops it, and with the
// breakpoints switched off it runs the whole count. (The run itself would
// still be exact with a stale mark, which only ends a burst early.)
TEST(ClassicBurst, BurstStopsFollowTheBreakpointMap) {
  pair_t t;
  // a + 1 -> a[w] at 0..3, go to 0 at 4.
  t.load_words({{0, 01756}, {1, 01756}, {2, 01756}, {3, 01756}, {4, 00003}});
  sim_t* sim = t.x.fx.sim;
  auto burst_from_0 = [&](int64_t n) {
    sim->ops->set_pc(sim, 0);
    return sim->ops->run_burst(sim, n, sim_breakpoint_map(sim));
  };
  sim_set_breakpoint(sim, 2);
  EXPECT_EQ(burst_from_0(100), 2);
  rom_word_t word = 01756;
  ASSERT_TRUE(sim->ops->write_rom(sim, 0, 2, &word));
  EXPECT_EQ(burst_from_0(100), 2);
  sim_clear_breakpoints_at(sim, 2);
  sim_set_breakpoint(sim, 3);
  EXPECT_EQ(burst_from_0(100), 3);
  sim_breakpoints_enable(sim, false);
  EXPECT_EQ(burst_from_0(100), 100);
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
