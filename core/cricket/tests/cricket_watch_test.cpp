// The watch: frozen and host time, the clock register and its wake-ups, the
// alarm, the stopwatch and the sixteen watch operations.
#include <gtest/gtest.h>

#include <cmath>

#include "core/cricket/testsupport/cricket_fixture.h"
#include "core/sound/beeper.h"
#include "core/debug/sim_recorder.h"

namespace {

// Counts timed wake-ups in A; the words at 0100 start a stopwatch counting
// down from A.
const char* const watch_program =
    "idle:  sleep\n"
    "       a + 1 -> a[w]\n"
    "       go to idle\n"
    "       .org 0100\n"
    "       a -> sw\n"
    "       sw dec\n"
    "       sw start\n"
    "wait:  sleep\n"
    "       go to wait\n";

const double T = 1700000000;  // 2023-11-14 22:13:20 UTC

class CricketWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    beeper_take_request();
    ASSERT_TRUE(cricket_open(&fx, watch_program));
    cricket_fake_clock(&fx, 1e9, 1000);
  }
  void TearDown() override {
    cricket_close(&fx);
    beeper_take_request();
  }

  void run_words_at(uint32_t address, int n) {
    fx.sim->ops->set_pc(fx.sim, address);
    fx.st->sleeping = 0;
    for (int i = 0; i < n; i++) fx.sim->ops->execute_instruction(fx.sim);
  }

  cricket_fixture_t fx;
};

uint64_t clock_of(double t) {
  uint8_t cl[16] = {};
  cricket_time_to_clock(cl, (int64_t)t);
  return cricket_get_reg(cl);
}

TEST(CricketClock, SecondsToClockDigits) {
  struct row_t {
    int64_t t;
    uint64_t cl;
    int64_t hours;
  } rows[] = {
      {0, 0x025567000000, 24 * 25567},
      {-1, 0x025566235959, 23 + 24 * 25566},
      {1700000000, 0x045242221320, 22 + 24 * 45242},
      {-25567 * 86400LL, 0x000000000000, 0},
      {-25567 * 86400LL - 1, 0x000000235959, 23},  // before day 0: the day shows 0
  };
  for (const row_t& r : rows) {
    uint8_t cl[16] = {};
    EXPECT_EQ(cricket_time_to_clock(cl, r.t), r.hours) << r.t;
    EXPECT_EQ(cricket_get_reg(cl), r.cl) << r.t;
  }
}

TEST(CricketClock, StopwatchHundredths) {
  uint8_t sw[16] = {};
  cricket_set_reg(sw, 0x01020345);  // 1:02:03.45
  EXPECT_EQ(cricket_sw_hundredths(sw), 372345);
  cricket_set_reg(sw, 0x99595999);
  EXPECT_EQ(cricket_sw_hundredths(sw), 35999999);
}

TEST_F(CricketWatch, FrozenModeCounts3200InstructionsASecond) {
  ASSERT_TRUE(cricket_set_time_source(fx.sim, T));
  cricket_advance(&fx, 1);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), clock_of(T));
  cricket_advance(&fx, 3199);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), clock_of(T));
  cricket_advance(&fx, 1);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), clock_of(T + 1));
  EXPECT_EQ(fx.st->last_second, (int64_t)T + 1);
  EXPECT_EQ(fx.st->frozen_start_us, ((int64_t)T + 1) * 1000000);
  // Host time does not move a frozen watch.
  fx.wall += 100;
  cricket_advance(&fx, 1);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), clock_of(T + 1));
}

TEST_F(CricketWatch, ClockFollowsOutsideChangesOfItsTimeBase) {
  ASSERT_TRUE(cricket_set_time_source(fx.sim, T));
  cricket_advance(&fx, 3201);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), clock_of(T + 1));
  // The instruction count set back before the frozen start: time runs back.
  sim_set_cycle_count(fx.sim, fx.st->frozen_start - 3200);
  cricket_advance(&fx, 1);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), clock_of(T - 1));
  // A debugger write of the last second makes the tick look again.
  ASSERT_TRUE(write_chip_register_by_name(fx.sim, fx.st->chip, "last_second", 0, 0));
  cricket_set_reg(fx.st->cl, 0);
  cricket_advance(&fx, 1);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), clock_of(T - 1));
}

TEST_F(CricketWatch, TimeSourceArguments) {
  EXPECT_FALSE(cricket_set_time_source(fx.sim, NAN));
  EXPECT_FALSE(cricket_set_time_source(fx.sim, INFINITY));
  EXPECT_FALSE(cricket_set_time_source(fx.sim, 8.0000001e10));
  EXPECT_FALSE(fx.st->frozen_time);
  EXPECT_TRUE(cricket_set_time_source(fx.sim, 8e10));
  EXPECT_TRUE(fx.st->frozen_time);
  EXPECT_EQ(fx.st->last_hour, -1);
  EXPECT_FALSE(cricket_set_time_source(nullptr, 0));
  // Leaving frozen mode keeps the watch time as an offset from the host.
  ASSERT_TRUE(cricket_set_time_source(fx.sim, 2e9));
  ASSERT_TRUE(cricket_set_time_source(fx.sim, -1));
  EXPECT_FALSE(fx.st->frozen_time);
  EXPECT_EQ(fx.st->clock_offset_us, 1000000000LL * 1000000);
  EXPECT_EQ(fx.st->last_second, 0);
  fx.wall += 5;
  cricket_advance(&fx, 1);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), clock_of(2e9 + 5));
}

TEST_F(CricketWatch, HostTimeIsReadOncePerRunSlice) {
  cricket_set_time_source(fx.sim, -1);
  fx.st->clock_offset_us = 0;
  fx.wall = T;
  cricket_advance(&fx, 1);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), clock_of(T));
  // Within a slice the host clock is not read again.
  fx.wall = T + 7;
  fx.sim->ops->execute_instruction(fx.sim);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), clock_of(T));
  cricket_advance(&fx, 1);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), clock_of(T + 7));
  // A single step requested of the simulator is a slice of its own.
  fx.wall = T + 9;
  sim_single_instruction(fx.sim);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), clock_of(T + 9));
}

TEST_F(CricketWatch, WakesOnTheHourAndWithScwpEverySecond) {
  ASSERT_TRUE(cricket_set_time_source(fx.sim, T - 13 * 60 - 21));  // 21:59:59
  cricket_set_reg(fx.st->a, 0);
  cricket_advance(&fx, 10);  // the first tick after the change wakes once
  EXPECT_EQ(cricket_get_reg(fx.st->a), 1u);
  EXPECT_EQ(fx.st->key_buf, CRICKET_TIMED_WAKEUP);
  cricket_advance(&fx, 3191);  // 22:00:00
  EXPECT_EQ(cricket_get_reg(fx.st->a), 2u);
  cricket_advance(&fx, 3 * 3200);
  EXPECT_EQ(cricket_get_reg(fx.st->a), 2u);
  fx.st->scwp = 1;
  cricket_advance(&fx, 3 * 3200);
  EXPECT_EQ(cricket_get_reg(fx.st->a), 5u);
}

TEST_F(CricketWatch, AlarmFiresOnceWithItsDeviceEventAndTone) {
  ASSERT_TRUE(cricket_set_time_source(fx.sim, T));
  cricket_advance(&fx, 10);
  uint8_t al[16] = {};
  cricket_time_to_clock(al, (int64_t)T + 2);
  ASSERT_TRUE(write_chip_register_by_name(fx.sim, fx.st->chip, "al", 0, cricket_get_reg(al) & 0xFFFFFF));
  ASSERT_TRUE(write_chip_register_by_name(fx.sim, fx.st->chip, "alarm_active", 0, 1));
  sim_recorder_t* rec = sim_recorder_create(fx.sim);
  ASSERT_NE(rec, nullptr);
  rec->device_watch_mask = 4;
  sim_breakpoints_enable(fx.sim, true);
  beeper_take_request();

  cricket_advance(&fx, 3200 - 9);  // 22:13:21
  EXPECT_TRUE(sim_running(fx.sim));
  EXPECT_EQ(fx.st->beep_count, 0);
  cricket_advance(&fx, 3200);  // 22:13:22: the alarm stops the run
  EXPECT_FALSE(sim_running(fx.sim));
  EXPECT_EQ(rec->device_fired, 4u);
  EXPECT_STREQ(rec->stop_reason, "Device breakpoint");
  EXPECT_EQ(fx.st->alarm_active, 0);
  EXPECT_EQ(fx.st->beep_count, 1);
  uint64_t tone = beeper_take_request();
  EXPECT_EQ(beeper_kind(tone), BEEPER_SHAPED);
  // 2.5 s, amplitude 0.4 x 32767 truncated, 4000 Hz in hundredths.
  EXPECT_EQ(tone & ((1ull << 48) - 1), 250ull << 36 | 13106ull << 21 | 400000ull);

  cricket_advance(&fx, 10 * 3200);
  EXPECT_EQ(fx.st->beep_count, 1);
  EXPECT_EQ(beeper_take_request(), 0u);
}

TEST_F(CricketWatch, StopwatchCountsDownBeepsThenCountsUp) {
  ASSERT_TRUE(cricket_set_time_source(fx.sim, T));
  cricket_set_reg(fx.st->a, 0x10);  // 0.10 s
  run_words_at(0100, 3);
  EXPECT_TRUE(fx.st->sw_started);
  EXPECT_TRUE(fx.st->sw_decrement);
  EXPECT_EQ(fx.st->sw_base, 10);
  cricket_advance(&fx, 1);  // back to sleep
  cricket_advance(&fx, 318);
  EXPECT_EQ(cricket_get_reg(fx.st->sw), 0x01u);
  EXPECT_EQ(fx.st->beep_count, 0);
  cricket_advance(&fx, 1);
  EXPECT_EQ(cricket_get_reg(fx.st->sw), 0u);
  EXPECT_EQ(fx.st->beep_count, 1);
  EXPECT_FALSE(fx.st->sw_decrement);
  EXPECT_EQ(beeper_kind(beeper_take_request()), BEEPER_SHAPED);
  cricket_advance(&fx, 320);
  EXPECT_EQ(cricket_get_reg(fx.st->sw), 0x10u);
  EXPECT_EQ(fx.st->beep_count, 1);
}

TEST_F(CricketWatch, StopwatchShowsSecondsOrHoursAndStops) {
  ASSERT_TRUE(cricket_set_time_source(fx.sim, T));
  fx.st->c[11] = 2;  // the firmware shows the stopwatch
  cricket_set_reg(fx.st->sw, 0x00020345);
  run_words_at(0102, 1);  // sw start
  fx.sim->ops->execute_instruction(fx.sim);  // its first step
  EXPECT_EQ(fx.st->dsp[3], 5);
  EXPECT_EQ(fx.st->dsp[4], 4);
  EXPECT_EQ(fx.st->dsp[6], 3);
  EXPECT_EQ(fx.st->dsp[9], 2);
  // With hours the display moves up by two digits.
  cricket_set_reg(fx.st->sw, 0x01020345);
  fx.st->sw_base = cricket_sw_hundredths(fx.st->sw);
  fx.st->sw_start = cricket_watch_time(fx.sim, fx.st);
  fx.sim->ops->execute_instruction(fx.sim);
  EXPECT_EQ(fx.st->dsp[3], 3);
  EXPECT_EQ(fx.st->dsp[4], 0);
  EXPECT_EQ(fx.st->dsp[6], 2);
  EXPECT_EQ(fx.st->dsp[7], 0);
  EXPECT_EQ(fx.st->dsp[9], 1);
  EXPECT_EQ(fx.st->dsp[10], 0);
  // sw stop (1674) brings SW up to date and stops it.
  cricket_advance(&fx, 3200);
  rom_word_t stop = 01674;
  sim_write_rom(fx.sim, 0, 0200, &stop);
  run_words_at(0200, 1);
  EXPECT_FALSE(fx.st->sw_started);
  EXPECT_EQ(fx.st->sw_start, -1);
  uint64_t shown = cricket_get_reg(fx.st->sw);
  EXPECT_EQ(shown, 0x01020445u);
  cricket_advance(&fx, 3200);
  EXPECT_EQ(cricket_get_reg(fx.st->sw), shown);
}

// The watch operations as literal words, in frozen mode at T.
TEST_F(CricketWatch, WatchOperations) {
  ASSERT_TRUE(cricket_set_time_source(fx.sim, T));
  cricket_advance(&fx, 1);
  auto run = [&](uint16_t word) {
    rom_word_t w = word;
    sim_write_rom(fx.sim, 0, 0300, &w);
    run_words_at(0300, 1);
  };
  run(00074);  // cl -> a
  EXPECT_EQ(cricket_get_reg(fx.st->a), clock_of(T));
  run(01474);  // al -> a
  EXPECT_EQ(cricket_get_reg(fx.st->a), 0u);
  cricket_set_reg(fx.st->a, 0x000000123456);
  run(00474);  // a -> al toggles the alarm
  EXPECT_EQ(cricket_get_reg(fx.st->al), 0x000000123456u);
  EXPECT_EQ(fx.st->alarm_active, 1);
  run(01774);  // al toggle
  EXPECT_EQ(fx.st->alarm_active, 0);
  run(01774);
  cricket_set_reg(fx.st->dsp, 0);
  fx.st->dsp[3] = 10;
  run(01174);  // al -> dsp: armed, mark 10 becomes 14
  EXPECT_EQ(cricket_get_reg(fx.st->dsp), 0x00034056E000u);
  fx.st->dsp[3] = 0;
  run(01174);
  EXPECT_EQ(fx.st->dsp[3], 11);
  fx.st->alarm_active = 0;
  fx.st->dsp[3] = 10;
  run(01174);
  EXPECT_EQ(fx.st->dsp[3], 10);
  cricket_set_reg(fx.st->dsp, 0);
  run(00374);  // cl -> dsp: 22:13:20 shows minutes and seconds
  EXPECT_EQ(cricket_get_reg(fx.st->dsp), 0x000130200000u);
  cricket_set_reg(fx.st->a, 0x987654321098);
  run(01374);  // a -> dsp
  EXPECT_EQ(cricket_get_reg(fx.st->dsp), 0x987654321098u);
  cricket_set_reg(fx.st->a, 0x00000145);
  run(00674);  // a -> sw
  EXPECT_EQ(cricket_get_reg(fx.st->sw), 0x145u);
  EXPECT_EQ(fx.st->sw_base, 145);
  run(00574);  // sw -> a (stopped: unchanged)
  EXPECT_EQ(cricket_get_reg(fx.st->a), 0x145u);
  run(01074);  // sw dec
  EXPECT_EQ(fx.st->sw_decrement, 1);
  run(01274);  // sw inc
  EXPECT_EQ(fx.st->sw_decrement, 0);
  cricket_set_reg(fx.st->dsp, 0);
  run(00774);  // sw -> dsp
  EXPECT_EQ(cricket_get_reg(fx.st->dsp), 0x000001045000u);
}

TEST_F(CricketWatch, SettingTheClock) {
  const uint64_t set = 0x045000123456;  // day 45000, 12:34:56
  const double t = (45000.0 - 25567) * 86400 + 12 * 3600 + 34 * 60 + 56;
  ASSERT_TRUE(cricket_set_time_source(fx.sim, T + 0.5));
  fx.st->sw_started = 1;
  fx.st->sw_start = T;
  auto run = [&](uint16_t word) {
    rom_word_t w = word;
    sim_write_rom(fx.sim, 0, 0300, &w);
    run_words_at(0300, 1);
  };
  cricket_set_reg(fx.st->a, set);
  run(00274);  // a -> cl keeps the fraction of a second
  EXPECT_DOUBLE_EQ(fx.st->frozen_base, t + 0.5);
  EXPECT_EQ(fx.st->last_second, (int64_t)t);
  EXPECT_EQ(cricket_get_reg(fx.st->cl), set);
  EXPECT_NEAR(fx.st->sw_start, T + (t - T), 1e-3);  // the stopwatch keeps its elapsed time
  run(00174);  // a -> cl (rs) starts the second afresh
  EXPECT_DOUBLE_EQ(fx.st->frozen_base, t);
  // On the host clock the offset moves instead.
  ASSERT_TRUE(cricket_set_time_source(fx.sim, -1));
  cricket_advance(&fx, 1);
  run(00174);
  EXPECT_EQ(fx.st->clock_offset_us, (int64_t)((t - fx.wall) * 1e6));
  EXPECT_FALSE(fx.st->frozen_time);
}

TEST_F(CricketWatch, StateSaveAndRestoreKeepTheStopwatchRunning) {
  ASSERT_TRUE(cricket_set_time_source(fx.sim, -1));
  fx.st->clock_offset_us = 0;
  fx.wall = 1000;
  cricket_advance(&fx, 1);
  cricket_set_reg(fx.st->sw, 0);
  run_words_at(0102, 1);  // sw start
  fx.wall = 1005;
  cricket_advance(&fx, 1);
  sim_event(fx.sim, fx.st->chip, EVENT_SAVE_STARTING, 0, 0, nullptr);
  EXPECT_EQ(cricket_sw_hundredths(fx.st->sw), 500);
  EXPECT_EQ(fx.st->sw_saved_at_us, 1005000000);
  // Restored a minute later: the stopwatch ran on meanwhile.
  fx.wall = 1065;
  sim_event(fx.sim, fx.st->chip, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  EXPECT_EQ(fx.st->last_second, -1);
  cricket_advance(&fx, 1);
  EXPECT_EQ(cricket_sw_hundredths(fx.st->sw), 6500);
}

TEST_F(CricketWatch, RestoreInFrozenMode) {
  ASSERT_TRUE(cricket_set_time_source(fx.sim, T));
  cricket_advance(&fx, 3200);
  sim_event(fx.sim, fx.st->chip, EVENT_SAVE_STARTING, 0, 0, nullptr);
  EXPECT_EQ(fx.st->frozen_start_us, ((int64_t)T + 1) * 1000000);
  fx.st->frozen_base = 0;
  sim_event(fx.sim, fx.st->chip, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  EXPECT_DOUBLE_EQ(cricket_watch_time(fx.sim, fx.st), T + 1);
  // A frozen base that is not a number ends frozen mode.
  fx.st->frozen_base = NAN;
  sim_event(fx.sim, fx.st->chip, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  EXPECT_FALSE(fx.st->frozen_time);
}

}  // namespace
