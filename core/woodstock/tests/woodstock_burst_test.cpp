// The burst path (sim_advance through the burst slot) against the single-step
// path (slot 4, one word at a time) on the same programs and events, with and
// without the PICK and the CRC: registers, RAM, flags, cycle counts, printed
// lines and every display hand-over with its cycle count must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/testsupport/handover_log.h"
#include "core/testsupport/quiet_stdout.h"
#include "core/woodstock/testsupport/woodstock_bench_program.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "core/woodstock/woodstock_crc.h"
#include "core/woodstock/woodstock_pick.h"

namespace {

struct side_t {
  woodstock_fixture_t fx;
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
    // The burst's own tables (the predecoded words' opcodes and operands
    // stay compared; their kinds and marks follow the breakpoints).
    for (woodstock_decoded_t& d : s->decoded) d.kind = 0;
    memset(s->decoded_marks, 0, sizeof s->decoded_marks);
    s->decoded_stops = false;
    s->decoded_stops_version = 0;
    s->decoded_idle = 0;
    memset(s->decoded_stop_list, 0, sizeof s->decoded_stop_list);
    s->decoded_stop_count = 0;
    memset(s->scan_glyphs, 0, sizeof s->scan_glyphs);
    s->scan_glyphs_of = nullptr;
  }
  ASSERT_EQ(memcmp(&sx, &sy, sizeof sx), 0) << where << " at pc " << x->fx.st->pc << "/" << y->fx.st->pc;
  ASSERT_EQ(x->fx.sim->cycle_count, y->fx.sim->cycle_count) << where;
  ASSERT_EQ(x->fx.sim->idle_seen_at, y->fx.sim->idle_seen_at) << where;
  ASSERT_EQ(memcmp(x->fx.sim->display_words, y->fx.sim->display_words, sizeof x->fx.sim->display_words), 0) << where;
  if (x->fx.pick) {
    pick_state_t px = *(pick_state_t*)x->fx.pick->data, py = *(pick_state_t*)y->fx.pick->data;
    px.char_gen = py.char_gen = nullptr;
    ASSERT_EQ(memcmp(&px, &py, sizeof px), 0) << where;
  }
  if (x->fx.crc) {
    const crc_state_t *cx = (const crc_state_t*)x->fx.crc->data, *cy = (const crc_state_t*)y->fx.crc->data;
    ASSERT_EQ(memcmp(cx->flags, cy->flags, sizeof cx->flags), 0) << where;
    ASSERT_EQ(memcmp(cx->levels, cy->levels, sizeof cx->levels), 0) << where;
    ASSERT_EQ(cx->card == nullptr, cy->card == nullptr) << where;
    ASSERT_EQ(cx->position, cy->position) << where;
  }
  ASSERT_EQ(x->fx.lines, y->fx.lines) << where;
}

// Random words in banks 0 .. banks - 1 of every page.
void load_random_rom(side_t* s, uint32_t seed, int banks = 1) {
  for (int bank = 0; bank < banks; bank++) {
    for (uint32_t a = 0; a < WOODSTOCK_ROM_WORDS; a++) {
      rom_word_t word = (rom_word_t)(test_random(&seed) & 1023);
      ASSERT_TRUE(s->fx.sim->ops->write_rom(s->fx.sim, (uint8_t)bank, a, &word));
    }
  }
}

// Runs both sides for `words` words in slices of varying length, with the
// same key and flag events between slices; with hex, also the same
// hexadecimal digits written into A, B or C now and then (decimal arithmetic
// on them takes the exact digit loop) and the same jumps.
void run_both(side_t* burst, side_t* single, int64_t words, uint32_t seed, bool hex = false) {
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
      if (s->fx.crc && r % 11 == 0)
        chip_event(s->fx.sim, s->fx.crc, EVENT_SET_FLAG, (int)((r >> 12) % CRC_FLAGS), (r >> 3) & 1, nullptr);
    }
    // A random program soon settles into one loop; a jump to a random word
    // now and then keeps the whole ROM in play.
    if (hex && r % 4 == 1) {
      const uint32_t address = test_random(&seed) % WOODSTOCK_ROM_WORDS;
      for (side_t* s : {burst, single}) s->fx.sim->ops->set_pc(s->fx.sim, address);
    }
    if (hex && r % 3 == 0) {
      uint64_t v = ((uint64_t)test_random(&seed) << 32 | test_random(&seed)) | 0x00F0F0F0F0F0F0ull;
      for (side_t* s : {burst, single}) {
        woodstock_state_t* st = s->fx.st;
        ws_set_reg((r >> 2) % 3 == 0 ? st->a : (r >> 2) % 3 == 1 ? st->b : st->c, v & 0x00FFFFFFFFFFFFFFull);
      }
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

// Programs that write A and B on every pass, at every place of the scan (the
// loops are not a divisor of the scan's length), and now and then switch the
// display off and on between writes: every hand-over shows the digits as they
// were when the scan passed them, at the same word, on each platform's scan.
TEST(WoodstockBurst, BusyDisplayMatchesSingleSteps) {
  const char* const toggling =
      "        display toggle\n"
      "loop:   a + 1 -> a[w]\n"
      "        0 -> b[w]\n"
      "        a exchange b[x]\n"
      "        c + 1 -> c[x]\n"
      "        if c[x] # 0\n"
      "        then go to loop\n"
      "        display toggle\n"
      "        a exchange b[w]\n"
      "        display toggle\n"
      "        shift left a[w]\n"
      "        go to loop\n";
  const std::string fourteen = std::string("        reset twf\n") + toggling;
  int unchanged = 0, changed = 0;
  for (const char* program : {woodstock_busy_display_program, toggling, fourteen.c_str()}) {
    for (const woodstock_options_t& options : {woodstock_options_t{}, spice()}) {
      side_t x, y;
      ASSERT_TRUE(open_side(&x, program, options));
      ASSERT_TRUE(open_side(&y, program, options));
      run_both(&x, &y, 300000, 9);
      EXPECT_GT(x.handovers.size(), 10000u);
      unchanged += x.claims.same + y.claims.same;
      changed += x.claims.changed + y.claims.changed;
      woodstock_close(&x.fx);
      woodstock_close(&y.fx);
    }
  }
  EXPECT_GT(unchanged, 0);  // the claims are made, and checked
  EXPECT_GT(changed, 0);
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
    run_both(&x, &y, 1000000, seed + 1, true);
    EXPECT_GT(x.handovers.size(), 100u);
    woodstock_close(&x.fx);
    woodstock_close(&y.fx);
    seed += 100;
  }
}

// Random words in two or four banks, with each bank rule: the burst finds
// the bank in effect again only when the page or a bank select changes. The
// model has an idle row (address 0300 in bank 0), which the burst notes as
// the step function does.
TEST(WoodstockBurst, BankedRandomRomMatchesSingleSteps) {
  quiet_stdout_t quiet;
  const struct {
    uint32_t variant;
    int banks;
  } rows[] = {
      {0, 2},
      {WS_VARIANT_BANK_FROM_S0, 2},
      {WS_VARIANT_BANK_2K, 2},
      {WS_VARIANT_FOUR_BANKS, 4},
  };
  uint32_t seed = 77;
  for (const auto& row : rows) {
    woodstock_options_t options;
    options.variant = row.variant;
    options.model = "25";
    side_t x, y;
    ASSERT_TRUE(open_side(&x, "loop: go to loop\n", options));
    ASSERT_TRUE(open_side(&y, "loop: go to loop\n", options));
    ASSERT_EQ(x.fx.sim->idle_address, 0300);
    for (side_t* s : {&x, &y}) {
      load_random_rom(s, seed, row.banks);
      // Now and then back to ROM 0, where jumps lead to the idle address.
      for (uint32_t a = 0; a < WOODSTOCK_ROM_WORDS; a += 61) {
        rom_word_t select_rom_0 = 00040, go_to_idle = (0300 << 2) | 3;
        for (int bank = 0; bank < row.banks; bank++) s->fx.sim->ops->write_rom(s->fx.sim, (uint8_t)bank, a, &select_rom_0);
        if (a < 0400) s->fx.sim->ops->write_rom(s->fx.sim, 0, a + 1, &go_to_idle);
      }
    }
    run_both(&x, &y, 1000000, seed + 1, true);
    EXPECT_GE(x.fx.sim->idle_seen_at, 0) << "variant " << row.variant;
    woodstock_close(&x.fx);
    woodstock_close(&y.fx);
    seed += 100;
  }
}

// Words written as octal opcodes into given banks and addresses: a bank
// select takes effect at the next word, also after a return into another
// page and when the next word is across a page boundary.
TEST(WoodstockBurst, BankChangesReachTheNextWord) {
  struct word_t {
    int bank;
    unsigned address, opcode;
  };
  const unsigned toggle = 01060, a_plus_1 = 0672, c_plus_1 = 0772, ret = 01020;
  const struct {
    const char* what;
    std::vector<word_t> words;
    int steps;
    uint64_t a, c;  // A and C after the steps
  } rows[] = {
      {"toggle, then the next word from bank 1",
       {{0, 0, 0440},  // select rom 4: on to 02001
        {0, 02001, toggle}, {0, 02002, a_plus_1}, {1, 02002, c_plus_1},
        {0, 02003, 0017}, {1, 02003, 0017}},  // go to 02003 (stay)
       5, 0, 1},
      {"a return from a page without bank 1",
       {{0, 0, 0440}, {0, 02001, toggle},
        {1, 02002, 0041},   // jsb 02010
        {1, 02010, 01040},  // select rom 8: on to 04011, bank 0 only
        {0, 04011, ret},    // back to 02003, in bank 1 again
        {0, 02003, a_plus_1}, {1, 02003, c_plus_1}, {0, 02004, 0023}, {1, 02004, 0023}},
       7, 0, 1},
      {"the next word across a page boundary",
       {{0, 0, 01767},       // go to 0375
        {0, 0375, 0740},     // select rom 7: on to 03776
        {0, 03776, toggle},  // bank 1 has no words in page 1
        {0, 03777, 0},       // nop
        {0, 04000, a_plus_1}, {1, 04000, c_plus_1}, {0, 04001, 0007}, {1, 04001, 0007}},
       6, 0, 1},
  };
  for (const auto& row : rows) {
    side_t x, y;
    ASSERT_TRUE(open_side(&x, "loop: go to loop\n", {}));
    ASSERT_TRUE(open_side(&y, "loop: go to loop\n", {}));
    for (side_t* s : {&x, &y})
      for (const word_t& w : row.words) {
        rom_word_t word = (rom_word_t)w.opcode;
        ASSERT_TRUE(s->fx.sim->ops->write_rom(s->fx.sim, (uint8_t)w.bank, w.address, &word));
      }
    sim_start(x.fx.sim);
    sim_advance(x.fx.sim, row.steps);
    for (int i = 0; i < row.steps; i++) y.fx.sim->ops->execute_cycle(y.fx.sim);
    expect_same_state(&x, &y, row.what);
    EXPECT_EQ(ws_get_reg(x.fx.st->a), row.a) << row.what;
    EXPECT_EQ(ws_get_reg(x.fx.st->c), row.c) << row.what;
    woodstock_close(&x.fx);
    woodstock_close(&y.fx);
  }
}

// ROM words written as octal opcodes.
struct rom_word_at_t {
  int bank;
  unsigned address, opcode;
};

bool open_words(side_t* s, const std::vector<rom_word_at_t>& words, const woodstock_options_t& options = {}) {
  if (!open_side(s, "loop: go to loop\n", options)) return false;
  for (const rom_word_at_t& w : words) {
    rom_word_t word = (rom_word_t)w.opcode;
    if (!s->fx.sim->ops->write_rom(s->fx.sim, (uint8_t)w.bank, w.address, &word)) return false;
  }
  return true;
}

// Programs written as literal words, each for its own path of the burst:
// the display scan made up later (12 and 14 digits, quiet scans and A and B
// changing while it shows, the exponent sign's minus), a delayed select
// before a test and before a word for its handler, a jsb at the ROM's last
// word and the program counter wrapping past it, and p's changes read by
// "if p = 0" after a double increment. Burst and single steps must agree.
TEST(WoodstockBurst, LiteralProgramsMatchSingleSteps) {
  quiet_stdout_t quiet;  // the unexpected "if p = 0" notes
  // Opcodes used below.
  const unsigned reset_twf = 0320, display_toggle = 0210, c_plus_1_x = 0756, if_c_x_not_0 = 01556,
                 c_plus_1_xs = 0752, if_c_xs_not_0 = 01552, a_plus_1_x = 0656, a_exchange_b_x = 0116,
                 a_plus_1_w = 0672, ret = 01020, p_plus_1 = 0720, p_minus_1 = 0620, if_p_0 = 01344, nop = 0,
                 set_s0 = 0004, clear_s0 = 0014, bank_toggle = 01060, a_exchange_b_w = 0132, b_exchange_c_w = 0372;
  const struct {
    const char* what;
    std::vector<rom_word_at_t> words;
    woodstock_options_t options;
  } rows[] = {
      {"12 digits, long quiet stretches",
       {{0, 0, display_toggle}, {0, 1, c_plus_1_x}, {0, 2, if_c_x_not_0}, {0, 3, 1},
        {0, 4, a_plus_1_x}, {0, 5, a_exchange_b_x}, {0, 6, 007}},  // go to 0001
       {}},
      {"14 digits, long quiet stretches",
       {{0, 0, reset_twf}, {0, 1, display_toggle}, {0, 2, c_plus_1_x}, {0, 3, if_c_x_not_0}, {0, 4, 2},
        {0, 5, a_plus_1_x}, {0, 6, a_exchange_b_x}, {0, 7, 013}},  // go to 0002
       {}},
      {"14 digits, A and B changing every few scans",
       {{0, 0, reset_twf}, {0, 1, display_toggle}, {0, 2, c_plus_1_xs}, {0, 3, if_c_xs_not_0}, {0, 4, 2},
        {0, 5, a_plus_1_x}, {0, 6, a_exchange_b_x}, {0, 7, a_plus_1_x}, {0, 010, display_toggle},
        {0, 011, c_plus_1_xs}, {0, 012, display_toggle}, {0, 013, 013}},
       {}},
      {"A and B written and put back within a scan",
       {{0, 0, display_toggle}, {0, 1, a_exchange_b_w}, {0, 2, a_exchange_b_w}, {0, 3, a_plus_1_w},
        {0, 4, b_exchange_c_w}, {0, 5, b_exchange_c_w}, {0, 6, 007}},  // go to 0001
       {}},
      {"A and B written and put back within a scan, on the spice scan",
       {{0, 0, display_toggle}, {0, 1, a_exchange_b_w}, {0, 2, a_exchange_b_w}, {0, 3, a_plus_1_w},
        {0, 4, b_exchange_c_w}, {0, 5, b_exchange_c_w}, {0, 6, 007}},
       spice()},
      {"a delayed select before a test, before a handler's word, before another select",
       {{0, 0, display_toggle},
        {0, 1, 0264},          // delayed rom 2
        {0, 2, if_c_x_not_0},  // its target is fetched from 01003
        {0, 01003, 5},         // then go to 0005
        {0, 01004, 0064},      // delayed rom 0
        {0, 01005, set_s0},    // for its handler: on to 0006
        {0, 5, c_plus_1_x},
        {0, 6, 0064},          // delayed rom 0
        {0, 7, 0264},          // delayed rom 2, taking the one before: on to 01010
        {0, 010, a_plus_1_w}, {0, 011, 0007},
        {0, 01010, clear_s0}, {0, 01011, c_plus_1_x},
        {0, 01012, 0040},      // select rom 0: on to 0013
        {0, 013, 0007}},       // go to 0001
       {}},
      {"a jsb at the last word, and the count past it",
       {{0, 0, 01740},           // select rom 15: on to 07401
        {0, 07401, 01777},       // go to 07777
        {0, 07777, 0011},        // jsb 0002, returning to 0000
        {0, 2, a_plus_1_w}, {0, 3, ret}},
       {}},
      {"the count past the last word of bank 1 and of bank 3",
       {{0, 0, 01740},  // select rom 15: on to 07401
        {0, 07401, bank_toggle}, {1, 07402, 0200},  // bank 3 on
        {0, 07402, 01777}, {1, 07403, 01777}, {3, 07403, 01777},  // go to 07777
        {0, 07777, nop}, {1, 07777, nop}, {3, 07777, nop},
        {0, 1, 0600}, {0, 2, a_plus_1_w}, {0, 3, 0003}},  // bank 3 off, go to 0000
       [] {
         woodstock_options_t o;
         o.variant = WS_VARIANT_FOUR_BANKS;
         return o;
       }()},
      {"a test at a page's last word, its target in bank 1 of the next page",
       {{0, 0, 0740},  // select rom 7: on to 03401
        {0, 03401, bank_toggle}, {0, 03402, 01773},  // go to 03776; page 1 has no bank 1
        {0, 03776, c_plus_1_x}, {0, 03777, if_c_x_not_0},
        {0, 04000, 0100}, {1, 04000, 0200},  // then go to 04100, or 04200 in bank 1
        {0, 04001, a_plus_1_x}, {1, 04001, a_plus_1_x}, {0, 04002, 0040}, {1, 04002, 0040},
        {0, 04100, a_plus_1_w}, {1, 04100, a_plus_1_w}, {0, 04101, 0040}, {1, 04101, 0040},
        {0, 04200, a_exchange_b_x}, {1, 04200, a_exchange_b_x}, {0, 04201, 0040}, {1, 04201, 0040},
        {0, 0003, 0003}, {0, 0102, 0003}, {0, 0202, 0003}},  // select rom 0, then go to 0000
       {}},
      {"the PICK's tests, with keys coming and lines printing",
       {{0, 0, display_toggle},
        {0, 1, 0314},   // 0 -> s 3
        {0, 2, 01320},  // pick key?
        {0, 3, 0324},   // if s 3 = 1
        {0, 4, 030},    // then go to 0030
        {0, 5, 0314}, {0, 6, 01120}, {0, 7, 0324}, {0, 010, 050},   // pick print home?: print
        {0, 011, 0314}, {0, 012, 01220}, {0, 013, 0324}, {0, 014, 040},  // pick print cr?
        // A loop one word longer now and then, so that the tests meet the
        // countdowns at every value.
        {0, 015, 0652}, {0, 016, 0007}, {0, 017, nop}, {0, 020, 0007},  // a + 1 -> a[xs]
        {0, 030, a_plus_1_w}, {0, 031, 0007},
        {0, 040, a_exchange_b_x}, {0, 041, 0007},
        {0, 050, 0432}, {0, 051, 01420}, {0, 052, 0007}},  // 0 -> c[w], pick print 0
       with_pick_crc()},
      {"the CRC's flag words",
       {{0, 0, display_toggle},
        {0, 1, 0314},   // 0 -> s 3
        {0, 2, 00300},  // crc fs?c 1
        {0, 3, 0324},   // if s 3 = 1
        {0, 4, 010},    // then go to 0010
        {0, 5, 0652}, {0, 6, 0007},  // a + 1 -> a[xs], now and then on to:
        {0, 7, 00200},  // crc sf 1
        {0, 010, 00060}, {0, 011, 00160}, {0, 012, 0116}, {0, 013, 0007}},  // crc sf 8, crc fs?c 8
       with_pick_crc()},
      {"if p = 0 after a double increment, and after other changes of p",
       {{0, 0, 01440},  // select rom 12: on to 06001
        {0, 06001, 0403},  // go to 06100
        {0, 06100, p_plus_1}, {0, 06101, p_plus_1}, {0, 06102, if_p_0}, {0, 06103, 0106},
        {0, 06104, p_minus_1}, {0, 06105, p_plus_1}, {0, 06106, p_plus_1}, {0, 06107, nop},
        {0, 06110, if_p_0}, {0, 06111, 0100}, {0, 06112, 0040},  // select rom 0: on to 0113
        {0, 0113, 0003}},  // go to 0000
       {}},
  };
  uint32_t seed = 5;
  for (const auto& row : rows) {
    side_t x, y;
    ASSERT_TRUE(open_words(&x, row.words, row.options)) << row.what;
    ASSERT_TRUE(open_words(&y, row.words, row.options)) << row.what;
    run_both(&x, &y, 300000, seed++);
    EXPECT_FALSE(HasFailure()) << row.what;
    woodstock_close(&x.fx);
    woodstock_close(&y.fx);
  }
}

// The PICK's countdowns, made up from the word count, read by its tests at
// every value: a loop of five to nine words that asks "pick print cr?" (or
// "pick print home?") until it is done, then a wait of fixed length, in one
// burst against single steps.
TEST(WoodstockBurst, PickTestsMeetTheCountdownsAtEveryValue) {
  for (const unsigned test : {01220u, 01120u}) {
    for (int nops = 0; nops < 5; nops++) {
      // Two characters a line: 0 -> c[w], p <- 2, load constant 15, pick print 0;
      // as many no-operations before the loop as in it.
      std::vector<rom_word_at_t> words = {{0, 0, 0432}, {0, 1, 0574}, {0, 2, 01730}, {0, 3, 01420}};
      unsigned at = 4;
      for (int k = 0; k < nops; k++) words.push_back({0, at++, 0});
      const unsigned loop = at;
      for (unsigned w : {0314u, test, 0324u, 040u}) words.push_back({0, at++, w});  // if s 3 = 1, then go to 0040
      for (int k = 0; k < nops; k++) words.push_back({0, at++, 0});
      words.push_back({0, at, loop << 2 | 3});  // go to the loop
      // 0 -> a[x], then a + 1 -> a[x] until a[xs] # 0, then go to 0000.
      for (const rom_word_at_t& w : std::vector<rom_word_at_t>{
               {0, 040, 0016}, {0, 041, 0656}, {0, 042, 01512}, {0, 043, 0100}, {0, 044, 0207}, {0, 0100, 0003}})
        words.push_back(w);
      side_t x, y;
      ASSERT_TRUE(open_words(&x, words, with_pick_crc()));
      ASSERT_TRUE(open_words(&y, words, with_pick_crc()));
      sim_start(x.fx.sim);
      sim_advance(x.fx.sim, 20000);
      for (int i = 0; i < 20000; i++) y.fx.sim->ops->execute_cycle(y.fx.sim);
      expect_same_state(&x, &y, test == 01220u ? "pick print cr?" : "pick print home?");
      EXPECT_GT(x.fx.lines.size(), 10u);
      woodstock_close(&x.fx);
      woodstock_close(&y.fx);
    }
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

// A burst that stops before a word leaves that word's start undone: a bank
// bit set below 1K is still set at a breakpoint on the next word, and a
// delayed select is still pending.
TEST(WoodstockBurst, BreakpointsLeaveTheWordUnstarted) {
  const struct {
    const char* what;
    std::vector<rom_word_at_t> words;
  } rows[] = {
      {"a bank toggle below 1K", {{0, 0, 01060}, {0, 1, 0}}},
      {"a delayed select", {{0, 0, 0264}, {0, 1, 0}}},
  };
  for (const auto& row : rows) {
    side_t x, y;
    ASSERT_TRUE(open_words(&x, row.words));
    ASSERT_TRUE(open_words(&y, row.words));
    sim_set_breakpoint(x.fx.sim, 1);
    sim_start(x.fx.sim);
    sim_advance(x.fx.sim, 100);
    y.fx.sim->ops->execute_cycle(y.fx.sim);
    EXPECT_FALSE(sim_running(x.fx.sim)) << row.what;
    expect_same_state(&x, &y, row.what);
    woodstock_close(&x.fx);
    woodstock_close(&y.fx);
  }
}

}  // namespace
