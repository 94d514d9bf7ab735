// The run loop with the counting family: instructions per tick from the
// clock, the speed and the carried fraction, the 0.1 s cap, bursts at
// maximum speed, and the idle loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_bench_program.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim_display_change.h"
#include "core/sim/sim_idle.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "instance/calc_keys.h"
#include "instance/calc_run.h"
#include "instance/frame/dm_update.h"
#include "instance/testsupport/counting_family.h"
#include "instance/testsupport/hp41_display_calc.h"
#include "programs/paste_context.h"
#include "render/dm/dm_display.h"

namespace {

// A clock that moves on by `step` microseconds each time it is read.
struct stepping_clock_t {
  uint64_t now = 1000000;
  uint64_t step = 1000;
};

uint64_t read_stepping_clock(void* data) {
  stepping_clock_t* c = (stepping_clock_t*)data;
  c->now += c->step;
  return c->now;
}

struct run_fixture_t {
  counting_family_scope_t scope;
  test_definition_t def;
  calc_t* calc;
  run_fixture_t(const char* arch, const char* platform, const char* model, double hz)
      : def(counting_definition(arch, platform, model, hz, 4)), calc(counting_calc_open(def)) {}
  ~run_fixture_t() { calc_free(calc); }
  sim_t* sim() { return calc->sim; }
  int64_t tick(double seconds) {
    uint64_t before = calc->sim->cycle_count;
    calc_run_for(calc, seconds);
    return (int64_t)(calc->sim->cycle_count - before);
  }
};

calc_t* open_or_fail(run_fixture_t& f) {
  EXPECT_NE(f.calc, nullptr) << calc_open_error();
  return f.calc;
}

TEST(CalcRun, SixteenMillisecondTicksAt200kHzRun57Or58) {
  run_fixture_t f("woodstock", "woodstock", "21", 200000);
  ASSERT_TRUE(open_or_fail(f));
  int64_t total = 0, long_ticks = 0;
  for (int i = 0; i < 70; i++) {
    int64_t n = f.tick(0.016);
    ASSERT_TRUE(n == 57 || n == 58) << "tick " << i << " ran " << n;
    total += n;
    long_ticks += n == 58;
  }
  EXPECT_EQ(total, 4000);  // 70 x 16 ms at 3571.43 instructions per second
  EXPECT_EQ(long_ticks, 10);
}

TEST(CalcRun, InstructionsPerTickFollowClockSpeedAndCap) {
  struct row_t {
    const char* arch;
    const char* platform;
    const char* model;
    double hz, speed, seconds;
    int64_t expected;
  } rows[] = {
      {"woodstock", "woodstock", "21", 200000, 1, 0.016, 57},
      {"woodstock", "woodstock", "21", 200000, 1, 0.5, 357},   // only 0.1 s is caught up
      {"woodstock", "woodstock", "21", 200000, 1, 0.1, 357},
      {"woodstock", "woodstock", "21", 200000, 2, 0.016, 114},
      {"woodstock", "woodstock", "21", 200000, 0.25, 0.016, 14},
      {"woodstock", "woodstock", "21", 200000, 8, 0.5, 2857},  // the cap scales with the speed
      {"cricket", "cricket", "01", 48000, 1, 0.016, 16},       // 48 cycles per word
      {"capricorn", "kangaroo", "75c", 614400, 1, 0.016, 1228},
  };
  for (const row_t& r : rows) {
    run_fixture_t f(r.arch, r.platform, r.model, r.hz);
    ASSERT_TRUE(open_or_fail(f)) << r.model;
    ASSERT_TRUE(set_speed_factor(f.calc, r.speed));
    EXPECT_EQ(f.tick(r.seconds), r.expected) << r.model << " x" << r.speed << " " << r.seconds << " s";
  }
}

TEST(CalcRun, NothingForBadTimesAndAStoppedMachineKeepsItsFraction) {
  run_fixture_t f("woodstock", "woodstock", "21", 200000);
  ASSERT_TRUE(open_or_fail(f));
  for (double x : {0.0, -0.016, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(f.tick(x), 0);
    EXPECT_EQ(f.calc->host_time, 0.0);
  }
  f.tick(0.016);
  double fraction = f.calc->fraction;
  EXPECT_NEAR(fraction, 0.142857, 1e-5);
  sim_set_hold(f.sim(), true);
  EXPECT_EQ(f.tick(0.016), 0);
  EXPECT_EQ(f.calc->fraction, fraction);
  sim_set_hold(f.sim(), false);
  sim_stop(f.sim());
  EXPECT_EQ(f.tick(0.016), 0);
  EXPECT_EQ(f.calc->fraction, fraction);
  sim_start(f.sim());
  EXPECT_EQ(f.tick(0.016), 57);
  EXPECT_NEAR(f.calc->fraction, 0.285714, 1e-5);
}

TEST(CalcRun, IdleRowRunsNormalSpeedInTheIdleLoopAndSlicesOtherwise) {
  run_fixture_t f("woodstock", "woodstock", "25", 200000);  // idle address 192, window 4
  ASSERT_TRUE(open_or_fail(f));
  ASSERT_TRUE(set_speed_factor(f.calc, 4));
  counting_cpu(f.sim())->loop_length = 100;  // never reaches 192
  f.tick(0.016);                              // leaves cycle 0, where waiting-until 0 still counts
  EXPECT_EQ(f.tick(0.016), 228);              // 4 x 57.14 and the fraction of the first tick
  counting_cpu(f.sim())->in_idle_loop = 1;
  EXPECT_EQ(f.tick(0.016), 32);   // the first waiting test finds the loop, the rest is dropped
  EXPECT_EQ(f.tick(0.016), 57);   // waiting: normal speed
  counting_cpu(f.sim())->in_idle_loop = 0;
  uint64_t now = f.sim()->cycle_count;
  f.tick(0.016);  // leaves the window
  counting_cpu(f.sim())->idle_from = f.sim()->cycle_count + 100;
  // Waiting tests every 32 words until the loop is reached: the one after
  // instruction 100 is the last.
  EXPECT_EQ(f.tick(0.016), 128);
  EXPECT_GT(f.sim()->cycle_count, now);
}

TEST(CalcRun, HeldKeyRunsAtNormalSpeed) {
  for (const char* model : {"21", "25"}) {
    run_fixture_t f("woodstock", "woodstock", model, 200000);
    ASSERT_TRUE(open_or_fail(f));
    ASSERT_TRUE(set_speed_factor(f.calc, 8));
    f.tick(0.016);
    keys_press(f.calc, 1, 1);
    int64_t n = f.tick(0.016);
    EXPECT_TRUE(n == 57 || n == 58) << model << " ran " << n;
  }
}

TEST(CalcRun, ModelWithoutIdleRowIsNeverSlowedByWaiting) {
  struct row_t {
    const char* model;
    int64_t expected;
  } rows[] = {{"21", 228}, {"25", 57}};
  for (const row_t& r : rows) {
    run_fixture_t f("woodstock", "woodstock", r.model, 200000);
    ASSERT_TRUE(open_or_fail(f));
    ASSERT_TRUE(set_speed_factor(f.calc, 4));
    f.sim()->quiet_until = 1000000;  // as the HP-41 beeper sets it
    EXPECT_EQ(f.tick(0.016), r.expected) << r.model;
  }
}

TEST(CalcRun, BurstsAtMaximumSpeedUseSixteenMilliseconds) {
  struct row_t {
    const char* model;
    double seconds;
    uint64_t step_us;
    int64_t expected;
  } rows[] = {
      {"21", 0.016, 1000, 15 * 256},  // 15 slices before the clock passes 16 ms
      {"21", 0.5, 1000, 15 * 256},    // never longer than 16 ms
      {"21", 0.004, 1000, 3 * 256},   // a short tick bursts for its own time
      {"25", 0.016, 1000, 15 * 256},  // idle rows too, watched for the idle loop inside each slice
  };
  for (const row_t& r : rows) {
    run_fixture_t f("woodstock", "woodstock", r.model, 200000);
    ASSERT_TRUE(open_or_fail(f));
    counting_cpu(f.sim())->loop_length = 100;
    f.sim()->cycle_count = 1;  // past waiting-until 0
    stepping_clock_t clock;
    clock.step = r.step_us;
    f.calc->clock = read_stepping_clock;
    f.calc->clock_data = &clock;
    f.calc->fraction = 0.5;
    ASSERT_TRUE(set_speed_factor(f.calc, 0));
    EXPECT_EQ(f.tick(r.seconds), r.expected) << r.model << " " << r.seconds;
    EXPECT_EQ(f.calc->fraction, 0.0);
  }
}

// A clock that runs with the emulated words: 100 words a microsecond.
uint64_t read_word_clock(void* data) { return 1000000 + ((sim_t*)data)->cycle_count / 100; }

// Without idle rows the slices grow while the clock shows them short, and
// the burst still ends at its 16 ms: the last slices shrink to what is left.
TEST(CalcRun, BurstSlicesGrowByTimeAndFitTheBudget) {
  run_fixture_t f("woodstock", "woodstock", "21", 200000);
  ASSERT_TRUE(open_or_fail(f));
  counting_cpu(f.sim())->loop_length = 100;
  f.sim()->cycle_count = 1;
  f.calc->clock = read_word_clock;
  f.calc->clock_data = f.sim();
  ASSERT_TRUE(set_speed_factor(f.calc, 0));
  uint64_t slices = f.sim()->run_slices;
  int64_t ran = f.tick(0.016);
  EXPECT_GE(ran, 1600000);        // the whole 16 ms at 100 words a microsecond
  EXPECT_LE(ran, 1600000 + 256);  // and at most one smallest slice more
  // Far fewer slices than 256 words each would take.
  EXPECT_LT(f.sim()->run_slices - slices, 200u);
}

// A Woodstock model with an idle row (address 0300) at maximum speed: its
// bursts grow by time like any other, and end right after the word at the
// idle address, where the machine counts as waiting.
TEST(CalcRun, IdleRowBurstsEndAtTheIdleAddress) {
  const struct {
    const char* what;
    const char* program;
    bool reaches_idle;
  } rows[] = {
      {"counts up and passes the idle address once",
       "        c + 1 -> c[w]\n"
       "        if c[x] # 0\n"
       "        then go to 0\n"
       ".org 0300\n"
       "idle:   nop\n"
       "more:   a + 1 -> a[w]\n"
       "        go to more\n",
       true},
      {"never waits",
       "loop:   c + 1 -> c[w]\n"
       "        go to loop\n",
       false},
  };
  for (const auto& row : rows) {
    woodstock_fixture_t fx;
    woodstock_options_t options;
    options.model = "25";
    ASSERT_TRUE(woodstock_open(&fx, row.program, options)) << row.what;
    std::string text = fx.definition;
    woodstock_close(&fx);
    test_definition_t def(text);
    calc_t* calc = calc_open_definition(def.path.c_str());
    ASSERT_NE(calc, nullptr) << calc_open_error();
    sim_t* sim = calc->sim;
    ASSERT_TRUE(sim_has_idle_rows(sim));
    sim_start(sim);
    sim->cycle_count = 1;  // past waiting-until 0
    calc->clock = read_word_clock;
    calc->clock_data = sim;
    ASSERT_TRUE(set_speed_factor(calc, 0));
    uint64_t slices = sim->run_slices;
    calc_run_for(calc, 0.016);
    if (row.reaches_idle) {
      // A thousand counts of three words, then on to the idle address.
      EXPECT_GT(sim->idle_seen_at, 3000) << row.what;
      EXPECT_EQ(sim->cycle_count, (uint64_t)sim->idle_seen_at + 1) << row.what;
      EXPECT_TRUE(sim_is_waiting(sim));
    } else {
      EXPECT_GE(sim->cycle_count, 1600000u) << row.what;
      EXPECT_LT(sim->run_slices - slices, 200u) << row.what;
    }
    EXPECT_FALSE(sim->stop_at_idle);
    EXPECT_FALSE(sim->stop_when_waiting);
    calc_free(calc);
  }
}

TEST(CalcRun, BurstsStopWhenWaitingOrStopped) {
  stepping_clock_t clock;
  {
    run_fixture_t f("woodstock", "woodstock", "25", 200000);
    ASSERT_TRUE(open_or_fail(f));
    f.calc->clock = read_stepping_clock;
    f.calc->clock_data = &clock;
    f.sim()->cycle_count = 1;
    counting_cpu(f.sim())->loop_length = 100;
    counting_cpu(f.sim())->idle_from = 70;
    ASSERT_TRUE(set_speed_factor(f.calc, 0));
    EXPECT_EQ(f.tick(0.016), 96);  // the third waiting test, after 96 words, finds the loop
  }
  {
    run_fixture_t f("woodstock", "woodstock", "21", 200000);
    ASSERT_TRUE(open_or_fail(f));
    f.calc->clock = read_stepping_clock;
    f.calc->clock_data = &clock;
    sim_set_breakpoint(f.sim(), 600);
    ASSERT_TRUE(set_speed_factor(f.calc, 0));
    EXPECT_EQ(f.tick(0.016), 600);
    EXPECT_FALSE(sim_running(f.sim()));
  }
}

TEST(CalcRun, DisplayWordsKeepTheFirstFifteenAndRepaintOnChange) {
  run_fixture_t f("woodstock", "woodstock", "21", 200000);
  ASSERT_TRUE(open_or_fail(f));
  uint64_t words[20];
  for (int i = 0; i < 20; i++) words[i] = 100 + i;
  f.calc->repaint = 0;
  update_display_words(f.calc, 20, words);
  EXPECT_EQ(f.calc->repaint, 1);
  for (int i = 0; i < SIM_DISPLAY_WORDS; i++) EXPECT_EQ(f.calc->display_words[i], 100u + i);
  f.calc->repaint = 0;
  update_display_words(f.calc, 15, words);
  EXPECT_EQ(f.calc->repaint, 0);
  update_display_words(f.calc, 3, words);  // the rest reads as 0
  EXPECT_EQ(f.calc->repaint, 1);
  EXPECT_EQ(f.calc->display_words[2], 102u);
  EXPECT_EQ(f.calc->display_words[3], 0u);
}

// The simulator's own words that it says did not change need no compare,
// but only while the instance holds the words of its last own hand-off:
// after other words (a board's, a caller's) or a direct write they are
// compared and stored again.
TEST(CalcRun, OwnDisplayWordsSaidUnchangedAreTrustedOnlyWhileInStep) {
  run_fixture_t f("woodstock", "woodstock", "21", 200000);
  ASSERT_TRUE(open_or_fail(f));
  sim_t* sim = f.sim();
  for (int i = 0; i < SIM_DISPLAY_WORDS; i++) sim->display_words[i] = 500 + i;
  update_display_words(f.calc, SIM_DISPLAY_WORDS, sim->display_words);
  EXPECT_EQ(f.calc->display_words[14], 514u);
  const struct {
    const char* what;
    void (*away)(calc_t*, sim_t*);
  } rows[] = {
      {"other words handed over",
       [](calc_t* c, sim_t*) {
         const uint64_t other[SIM_DISPLAY_WORDS] = {7};
         update_display_words(c, SIM_DISPLAY_WORDS, other);
       }},
      {"fewer of its words handed over", [](calc_t* c, sim_t* s) { update_display_words(c, 1, s->display_words); }},
      {"written directly", [](calc_t* c, sim_t*) { hp41_display_show(c, "X"); }},
  };
  for (const auto& r : rows) {
    r.away(f.calc, sim);
    sim->display_changed = SIM_DISPLAY_SAME;
    f.calc->repaint = 0;
    update_display_words(f.calc, SIM_DISPLAY_WORDS, sim->display_words);
    EXPECT_EQ(f.calc->repaint, 1) << r.what;
    for (int i = 0; i < SIM_DISPLAY_WORDS; i++) EXPECT_EQ(f.calc->display_words[i], 500u + i) << r.what;
  }
  // In step: said changed, they are stored; said unchanged, nothing is
  // stored or repainted.
  sim->display_words[3] = 9;
  sim->display_changed = SIM_DISPLAY_NEW;
  f.calc->repaint = 0;
  update_display_words(f.calc, SIM_DISPLAY_WORDS, sim->display_words);
  EXPECT_EQ(f.calc->repaint, 1);
  EXPECT_EQ(f.calc->display_words[3], 9u);
  sim->display_changed = SIM_DISPLAY_SAME;
  f.calc->repaint = 0;
  update_display_words(f.calc, SIM_DISPLAY_WORDS, sim->display_words);
  EXPECT_EQ(f.calc->repaint, 0);
}

// A chip with fewer words than the simulator holds (the HP-41's twelve) is
// trusted the same way once the instance holds its words; its count must
// match, and a machine built afresh is compared again first.
TEST(CalcRun, OwnDisplayWordsOfFewerThanAllAreTrustedWithTheirCount) {
  run_fixture_t f("woodstock", "woodstock", "21", 200000);
  ASSERT_TRUE(open_or_fail(f));
  sim_t* sim = f.sim();
  for (int i = 0; i < SIM_DISPLAY_WORDS; i++) sim->display_words[i] = 700 + i;
  sim->display_changed = SIM_DISPLAY_NEW;  // not yet in step: compared and stored
  update_display_words(f.calc, 12, sim->display_words);
  EXPECT_EQ(f.calc->display_words[11], 711u);
  EXPECT_EQ(f.calc->display_words[12], 0u);  // past the count: 0, not the simulator's word
  EXPECT_EQ(f.calc->display_words_synced, 12);
  sim->display_words[0] = 5;  // said unchanged while in step: trusted, nothing stored
  sim->display_changed = SIM_DISPLAY_SAME;
  f.calc->repaint = 0;
  update_display_words(f.calc, 12, sim->display_words);
  EXPECT_EQ(f.calc->repaint, 0);
  EXPECT_EQ(f.calc->display_words[0], 700u);
  sim->display_changed = SIM_DISPLAY_NEW;  // said changed: the twelve stored, the rest left at 0
  update_display_words(f.calc, 12, sim->display_words);
  EXPECT_EQ(f.calc->repaint, 1);
  EXPECT_EQ(f.calc->display_words[0], 5u);
  EXPECT_EQ(f.calc->display_words[12], 0u);
  // Another count is compared (and holds the words past it as 0).
  sim->display_changed = SIM_DISPLAY_SAME;
  update_display_words(f.calc, 13, sim->display_words);
  EXPECT_EQ(f.calc->display_words[12], 712u);
  EXPECT_EQ(f.calc->display_words_synced, 13);
  // A machine built afresh says what it knows against its own hand-offs.
  ASSERT_TRUE(calc_rebuild_sim(f.calc, [](sim_t*, void*) { return true; }, nullptr));
  EXPECT_EQ(f.calc->display_words_synced, 0);
  sim = f.sim();
  for (int i = 0; i < SIM_DISPLAY_WORDS; i++) sim->display_words[i] = 0;
  sim->display_changed = SIM_DISPLAY_SAME;
  f.calc->repaint = 0;
  update_display_words(f.calc, 13, sim->display_words);
  EXPECT_EQ(f.calc->repaint, 1);
  EXPECT_EQ(f.calc->display_words[0], 0u);
  sim->display_changed = SIM_DISPLAY_UNKNOWN;
}

// With a computed dot-matrix display, words handed over unchanged still
// repaint once the machine sleeps (its value is decoded again then), but not
// while it is awake or with a blank display.
TEST(CalcRun, UnchangedDisplayWordsRepaintTheDotMatrixOnlyAsleep) {
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "nut-dm", 6300.0 * 56, nut_bench_program_assemble(), 16);
  test_definition_t def(vcd_text(&b));
  calc_t* calc = calc_open_definition(def.path.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  uint64_t shown[SIM_DISPLAY_WORDS] = {0x73, 0x50};
  update_display_words(calc, SIM_DISPLAY_WORDS, shown);
  const struct {
    const char* what;
    bool dm, awake, blank, repaint;
  } rows[] = {
      {"no dot matrix", false, false, false, false},
      {"asleep", true, false, false, true},
      {"awake", true, true, false, false},
      {"blank display", true, false, true, false},
  };
  for (const auto& r : rows) {
    calc->render.dm = r.dm ? dm_cache_new() : nullptr;
    nut_cpu_of_sim(calc->sim)->awake = r.awake;
    uint64_t words[SIM_DISPLAY_WORDS] = {};
    if (!r.blank) memcpy(words, shown, sizeof words);
    update_display_words(calc, SIM_DISPLAY_WORDS, words);  // the blank row's change
    calc->repaint = 0;
    update_display_words(calc, SIM_DISPLAY_WORDS, words);
    EXPECT_EQ(calc->repaint != 0, r.repaint) << r.what;
    dm_cache_free(calc->render.dm);
    calc->render.dm = nullptr;
  }
  calc_free(calc);
}

TEST(CalcRun, SpeedFactorForTheChosenMultiplierWithTurbo) {
  run_fixture_t f("woodstock", "woodstock", "21", 200000);
  ASSERT_TRUE(open_or_fail(f));
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  struct row_t {
    double chosen;
    bool turbo;
    double speed;  // 2 when the factor is refused
  } rows[] = {{0, false, 0},     {16, false, 16},  {0.1, false, 0.1}, {1, false, 1},   {0.05, false, 2},
              {17, false, 2},    {-1, false, 2},   {nan, false, 2},   {inf, false, 2}, {0.25, true, 16},
              {0, true, 0},      {8, false, 8}};
  for (const row_t& r : rows) {
    ASSERT_TRUE(set_speed_factor(f.calc, 2));
    set_speed_factor(f.calc, calc_speed_for(r.chosen, r.turbo));
    EXPECT_EQ(f.calc->speed, r.speed) << r.chosen << (r.turbo ? " turbo" : "");
  }
  EXPECT_FALSE(set_speed_factor(f.calc, nan));
  EXPECT_TRUE(set_speed_factor(f.calc, 16));
  EXPECT_FALSE(set_speed_factor(nullptr, 1));
}

int progress_calls;
void count_progress(paste_context_t*, void*) { progress_calls++; }

TEST(CalcRun, RunWithProgressRunsInChunksAndNotesAStop) {
  run_fixture_t f("woodstock", "woodstock", "21", 200000);
  ASSERT_TRUE(open_or_fail(f));
  paste_context_t paste = {f.calc, 0};
  progress_calls = 0;
  run_progress_setup(count_progress, nullptr, 0);
  run_with_progress(&paste, 10);
  EXPECT_EQ(progress_calls, 3);  // chunks of 4, 4 and 2
  EXPECT_EQ(f.sim()->cycle_count, 10u);
  EXPECT_EQ(paste.stopped, 0);
  sim_set_breakpoint(f.sim(), 15);
  run_progress_setup(count_progress, nullptr, 3);
  run_with_progress(&paste, 30);
  EXPECT_EQ(f.sim()->cycle_count, 15u);
  EXPECT_EQ(paste.stopped, 1);
  run_progress_setup(nullptr, nullptr, 0);
}

}  // namespace

namespace {

// A stand-in for the HP-41's Phineas clock: the registers the run loop reads.
struct fake_phineas_t {
  uint16_t status;
  uint64_t clock;
};
const register_descriptor_t fake_phineas_registers[] = {
    {"status", 16, 1, 2, offsetof(fake_phineas_t, status), 2, nullptr, nullptr, 0},
    {"clock", 56, 1, 16, offsetof(fake_phineas_t, clock), 8, nullptr, nullptr, 0},
};
const chip_descriptor_t fake_phineas_descriptor = {"Phineas clock", CHIP_KIND_PHINEAS, 2, fake_phineas_registers,
                                                   nullptr};

fake_phineas_t* add_phineas(calc_t* calc) {
  fake_phineas_t* state = (fake_phineas_t*)calloc(1, sizeof(fake_phineas_t));
  install_chip_record(calc->sim, nullptr, &fake_phineas_descriptor, state);
  return state;
}

TEST(CalcClocks, PhineasClockConvertsTheWholeTickAndResyncsWhenTheMachineSleeps) {
  run_fixture_t f("nut", "coconut", "41cx", 200000);
  ASSERT_TRUE(open_or_fail(f));
  EXPECT_EQ(calc_device_break_mask(f.calc), 0u);
  fake_phineas_t* clock = add_phineas(f.calc);
  EXPECT_EQ(calc_device_break_mask(f.calc), 3u);
  counting_cpu(f.sim())->loop_length = 100;  // busy, never in the idle loop
  EXPECT_EQ(f.tick(0.5), 357);  // still only 0.1 s of instructions ...
  EXPECT_NEAR(f.calc->fraction, 0.714286, 1e-5);  // ... but the fraction of the whole 0.5 s

  clock->status = 0x20;  // just reset: a resync waits for the status to clear
  EXPECT_TRUE(calc_sync_clock_mode(f.calc));
  EXPECT_EQ(f.calc->phineas_after_load, 1);
  f.tick(0.016);
  EXPECT_EQ(f.calc->phineas_resync, 1);
  EXPECT_EQ(f.calc->phineas_after_load, 0);
  clock->status = 0;
  f.tick(0.016);
  EXPECT_EQ(f.calc->phineas_resync, 1);  // awake
  counting_cpu(f.sim())->awake = 0;
  f.tick(0.016);
  EXPECT_EQ(f.calc->phineas_resync, 0);  // asleep: resynchronised
}

TEST(CalcClocks, DeviceBreakMaskOfTheCricket) {
  run_fixture_t f("cricket", "cricket", "01", 48000);
  ASSERT_TRUE(open_or_fail(f));
  EXPECT_EQ(calc_device_break_mask(f.calc), 12u);
  EXPECT_FALSE(calc_sync_clock_mode(f.calc));
}

TEST(CalcClocks, RealtimeRunIsBoundedAndStopsOffABoundary) {
  run_fixture_t f("woodstock", "woodstock", "21", 200000);
  ASSERT_TRUE(open_or_fail(f));
  sim_t* sim = f.sim();
  *sim->time_record = 0;  // long ago
  sim_run_realtime(sim);
  EXPECT_EQ(sim->cycle_count, 5000u);
  EXPECT_GT(*sim->time_record, 0u);
  sim_run_realtime(sim);  // just now: hardly anything due
  EXPECT_LT(sim->cycle_count, 5100u);
}

}  // namespace
