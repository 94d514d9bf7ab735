// The Phineas clock: hundredth ticks from the steps, overflow and alarms, the
// catch-up by many steps, the service request, its register interface on
// peripheral address 0xFB, and host time.
#include <gtest/gtest.h>

#include <string>

#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/phineas_clock.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

namespace {

const uint64_t MAX14 = 99999999999999ull;

class Phineas : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = nut_test_sim(PLATFORM_COCONUT);
    cpu = nut_cpu_of_sim(sim);
    chip = phineas_create(sim, nullptr, CHIP_KIND_PHINEAS, 0, 0);
    ASSERT_NE(chip, nullptr);
    ph = (phineas_t*)chip->data;
  }
  void TearDown() override { sim_quit(sim); }
  // A new machine and clock for the next case of a table.
  void fresh() {
    sim_quit(sim);
    SetUp();
  }

  void set_bit(int k, bool on = true) {
    uint64_t status = 0;
    reg_get("status", 0, &status);
    status = on ? status | (1u << k) : status & ~(1u << k);
    ASSERT_TRUE(reg_set("status", 0, status));
  }
  bool bit(int k) {
    uint64_t status = 0;
    reg_get("status", 0, &status);
    return (status >> k) & 1;
  }
  bool reg_get(const char* name, int element, uint64_t* value) {
    return chip_register_get(sim, chip, sim_find_chip_register(sim, chip, name), element, value);
  }
  bool reg_set(const char* name, int element, uint64_t value) {
    return chip_register_set(sim, chip, sim_find_chip_register(sim, chip, name), element, value);
  }
  uint64_t clock(int i) { return bcd_value(ph->clock[i], PHINEAS_DIGITS); }
  void steps(int n) {
    for (int i = 0; i < n; i++) chip_event(sim, chip, EVENT_CYCLE, 0, 0, nullptr);
  }
  // Clock A runs from `value`; status bit 5 (power on) cleared.
  void run_clock_a(uint64_t value) {
    bcd_store(value, ph->clock[0], PHINEAS_DIGITS);
    set_bit(PHINEAS_POWER_ON, false);
    set_bit(PHINEAS_RUN_A);
  }

  sim_t* sim = nullptr;
  nut_cpu_t* cpu = nullptr;
  chip_t* chip = nullptr;
  phineas_t* ph = nullptr;
};

TEST_F(Phineas, SixtySevenStepsMakeOneHundredth) {
  struct {
    int steps;
    uint64_t hundredths;
  } cases[] = {{66, 0}, {67, 1}, {133, 1}, {134, 2}};
  for (const auto& c : cases) {
    fresh();
    run_clock_a(1000);
    steps(c.steps);
    EXPECT_EQ(clock(0), 1000 + c.hundredths) << c.steps << " steps";
  }
  // A stopped clock and a frozen one do not move.
  fresh();
  bcd_store(5, ph->clock[1], PHINEAS_DIGITS);
  steps(200);
  EXPECT_EQ(clock(1), 5u);
  run_clock_a(7);
  phineas_set_frozen(sim, true);
  steps(200);
  EXPECT_EQ(clock(0), 7u);
}

TEST_F(Phineas, OverflowAndAlarmOnATick) {
  struct {
    const char* name;
    int clock;  // 0 A, 1 B
    uint64_t from, alarm;
    uint64_t to;
    bool overflow, alarm_fires;
  } cases[] = {
      {"A wraps, alarm at 0", 0, MAX14, 0, 0, true, true},
      {"B wraps, alarm at 0", 1, MAX14, 0, 0, true, true},
      {"wrap, alarm still ahead", 0, MAX14, 1, 0, true, false},
      {"alarm one ahead", 0, 41, 42, 42, false, true},
      {"alarm already passed", 0, 42, 42, 43, false, false},
      {"alarm two ahead", 0, 41, 43, 42, false, false},
  };
  for (const auto& c : cases) {
    fresh();
    set_bit(PHINEAS_POWER_ON, false);
    set_bit(PHINEAS_RUN_A + c.clock);
    set_bit(PHINEAS_ALARM_ENABLE_A + c.clock);
    bcd_store(c.from, ph->clock[c.clock], PHINEAS_DIGITS);
    bcd_store(c.alarm, ph->alarm[c.clock], PHINEAS_DIGITS);
    cpu->ext_flag[13] = 0;
    steps(PHINEAS_STEPS_PER_HUNDREDTH);
    EXPECT_EQ(clock(c.clock), c.to) << c.name;
    EXPECT_EQ(bit(PHINEAS_OVERFLOW_A + 2 * c.clock), c.overflow) << c.name;
    EXPECT_EQ(bit(PHINEAS_ALARM_A + 2 * c.clock), c.alarm_fires) << c.name;
    EXPECT_EQ(cpu->ext_flag[13], c.overflow || c.alarm_fires) << c.name;
  }
}

TEST_F(Phineas, PowerOnBitHoldsTheServiceRequestUntilAStatusWrite) {
  set_bit(PHINEAS_RUN_A);
  set_bit(PHINEAS_ALARM_ENABLE_A);
  bcd_store(MAX14, ph->clock[0], PHINEAS_DIGITS);
  steps(PHINEAS_STEPS_PER_HUNDREDTH);
  EXPECT_TRUE(bit(PHINEAS_OVERFLOW_A));
  EXPECT_EQ(cpu->ext_flag[13], 0);
  // The program clears bit 5 by writing the status with C[1] = 1 (keep bit 4
  // clear, clear bit 5) and C[0] = 0xF (keep bits 0 to 3).
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0xFB; sel pfad; c=0 w; ldi 0x01F; reg=c 3"));
  nut_test_run(sim, 6);
  EXPECT_FALSE(bit(PHINEAS_POWER_ON));
  EXPECT_TRUE(bit(PHINEAS_OVERFLOW_A));
  EXPECT_EQ(cpu->ext_flag[13], 1);
  EXPECT_EQ(cpu->ext_flag[12], 1);  // 0xFB selected
  // A request wakes a sleeping processor.
  cpu->awake = 0;
  bcd_store(MAX14, ph->clock[0], PHINEAS_DIGITS);
  steps(PHINEAS_STEPS_PER_HUNDREDTH);
  EXPECT_EQ(cpu->awake, 1);
  // A status write with zeros clears the alarm and overflow bits: no request.
  ASSERT_TRUE(nut_test_load(sim, "nop; c=0 w; reg=c 3"));
  nut_test_run(sim, 3);
  EXPECT_FALSE(bit(PHINEAS_OVERFLOW_A));
  EXPECT_EQ(cpu->ext_flag[13], 0);
}

TEST_F(Phineas, AdvanceMovesByWholeHundredthsAndKeepsTheRemainder) {
  run_clock_a(500);
  EXPECT_FALSE(phineas_advance(sim, 66));
  EXPECT_EQ(clock(0), 500u);
  EXPECT_EQ(ph->update_counter, 1u);
  EXPECT_FALSE(phineas_advance(sim, 1));
  EXPECT_EQ(clock(0), 501u);
  EXPECT_EQ(ph->update_counter, 67u);
  // Ten seconds and five steps more.
  EXPECT_FALSE(phineas_advance(sim, 67 * 1000 + 5));
  EXPECT_EQ(clock(0), 1501u);
  EXPECT_EQ(ph->update_counter, 62u);
  steps(61);
  EXPECT_EQ(clock(0), 1501u);
  steps(1);
  EXPECT_EQ(clock(0), 1502u);
}

TEST_F(Phineas, AdvancePastAlarmsOverflowAndTimer) {
  struct {
    const char* name;
    uint64_t from, alarm, hundredths, to;
    bool alarm_fires, overflow;
  } cases[] = {
      {"alarm inside", 1000, 1500, 1000, 2000, true, false},
      {"alarm at the end", 1000, 2000, 1000, 2000, true, false},
      {"alarm beyond", 1000, 2001, 1000, 2000, false, false},
      {"wrap to the alarm", MAX14 - 9, 3, 14, 4, true, true},
      {"short of the wrap", MAX14 - 9, 3, 9, MAX14, false, false},
  };
  for (const auto& c : cases) {
    fresh();
    run_clock_a(c.from);
    set_bit(PHINEAS_ALARM_ENABLE_A);
    bcd_store(c.alarm, ph->alarm[0], PHINEAS_DIGITS);
    bool request = phineas_advance(sim, 67 * c.hundredths);
    EXPECT_EQ(clock(0), c.to) << c.name;
    EXPECT_EQ(bit(PHINEAS_ALARM_A), c.alarm_fires) << c.name;
    EXPECT_EQ(bit(PHINEAS_OVERFLOW_A), c.overflow) << c.name;
    EXPECT_EQ(request, c.alarm_fires || c.overflow) << c.name;
  }
  // The interval timer: terminal count 30 from 10; 25 hundredths pass it and
  // leave it at 5.
  fresh();
  set_bit(PHINEAS_POWER_ON, false);
  set_bit(PHINEAS_TIMER_RUN);
  bcd_store(30, ph->it_terminal_count, PHINEAS_TIMER_DIGITS);
  bcd_store(10, ph->interval_timer, PHINEAS_TIMER_DIGITS);
  EXPECT_TRUE(phineas_advance(sim, 67 * 25));
  EXPECT_TRUE(bit(PHINEAS_TIMER_DONE));
  EXPECT_EQ(bcd_value(ph->interval_timer, PHINEAS_TIMER_DIGITS), 5u);
  EXPECT_FALSE(phineas_fast_timer(sim));
  bcd_store(1, ph->it_terminal_count, PHINEAS_TIMER_DIGITS);
  EXPECT_TRUE(phineas_fast_timer(sim));
}

TEST_F(Phineas, IntervalTimerReachesItsTerminalCount) {
  // reg=c 5 sets the terminal count from C and starts the timer.
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0xFB; sel pfad; c=0 w; ldi 3; reg=c 5"));
  nut_test_run(sim, 6);
  EXPECT_TRUE(bit(PHINEAS_TIMER_RUN));
  set_bit(PHINEAS_POWER_ON, false);
  steps(67 * 2);
  EXPECT_FALSE(bit(PHINEAS_TIMER_DONE));
  steps(67);
  EXPECT_TRUE(bit(PHINEAS_TIMER_DONE));
  EXPECT_EQ(bcd_value(ph->interval_timer, PHINEAS_TIMER_DIGITS), 0u);
}

// The instruction words themselves, written out: ldi 0xFB (0x130, 0x0FB),
// sel pfad (0x3F0), reg=c 13 (0x368: clock A runs), reg=c 14 (0x3A8: B
// selected), reg=c 11 (0x2E8: alarm B on), reg=c 15 (0x3E8: A again), c=reg 1
// (0x078: read clock A and hold).
TEST_F(Phineas, RegisterInstructionsAsLiteralWords) {
  bcd_store(123456, ph->clock[0], PHINEAS_DIGITS);
  ASSERT_TRUE(nut_test_load(sim, R"(
        nop
        .word 0x130
        .word 0x0FB
        .word 0x3F0
        .word 0x368
        .word 0x3A8
        .word 0x2E8
        .word 0x3E8
        .word 0x078
  )"));
  nut_test_run(sim, 8);
  EXPECT_EQ(ph->selected, 1);
  EXPECT_TRUE(bit(PHINEAS_RUN_A));
  EXPECT_TRUE(bit(PHINEAS_ALARM_ENABLE_B));
  EXPECT_FALSE(bit(PHINEAS_ALARM_ENABLE_A));
  EXPECT_EQ(ph->timer_sel, 0);
  EXPECT_EQ(ph->hold, 1);
  EXPECT_EQ(nut_test_digits(cpu->c), 0x123456u);
}

TEST_F(Phineas, RegistersFollowTheTimerSelect) {
  struct {
    const char* program;
    uint64_t c;  // C after the program
  } cases[] = {
      // Write alarm B, read it back; alarm A stays 0.
      {"ldi 0x77; reg=c 14; reg=c 2; c=0 w; c=reg 2", 0x77},
      {"ldi 0x77; reg=c 14; reg=c 2; c=0 w; reg=c 15; c=reg 2", 0},
      // Scratch A.
      {"ldi 0x99; reg=c 4; c=0 w; c=reg 4", 0x99},
      // Status with A selected: digits 0..3 (bit 5 set at reset).
      {"c=reg 3", 0x20},
      // Register 6 does nothing; a read of 7 leaves C zero.
      {"ldi 5; reg=c 6; c=reg 7", 0},
  };
  for (const auto& c : cases) {
    fresh();
    ASSERT_TRUE(nut_test_load(sim, std::string("nop; ldi 0xFB; sel pfad; c=0 w; ") + c.program));
    nut_test_run(sim, 40);
    EXPECT_EQ(nut_test_digits(cpu->c), c.c) << c.program;
  }
  // The accuracy factor with B selected: C digits 1..4, the top one keeping
  // only bit 0; it reads back in the same digits.
  fresh();
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0xFB; sel pfad; reg=c 14; nop; reg=c 3; c=0 w; c=reg 3"));
  nut_test_run(sim, 4);
  nut_test_set_digits(cpu->c, 0xF3234A);
  nut_test_run(sim, 4);
  uint64_t af = 0;
  reg_get("accuracy_factor", 0, &af);
  EXPECT_EQ(af, 0x1234u);
  EXPECT_EQ(nut_test_digits(cpu->c), 0x12340u);
}

TEST_F(Phineas, AccessesWhileAnotherAddressIsSelectedAreNotTaken) {
  ASSERT_TRUE(sim->ops->create_ram(sim, 0, 16));
  // Peripheral 0xFD selected: reg=c 0 writes data register 0, not the clock.
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0xFD; sel pfad; ldi 0x55; reg=c 0"));
  nut_test_run(sim, 5);
  EXPECT_EQ(ph->selected, 0);
  EXPECT_EQ(clock(0), 0u);
  EXPECT_EQ(nut_test_digits(cpu->ram[0]), 0x55u);
  // With 0xFB selected and a register that does not exist: no stray warning.
  fresh();
  bcd_store(42, ph->clock[0], PHINEAS_DIGITS);
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0x200; sel ram; ldi 0xFB; sel pfad; c=reg 0"));
  nut_test_run(sim, 5);
  testing::internal::CaptureStdout();
  nut_test_run(sim, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(nut_test_digits(cpu->c), 0x42u);
  // Selecting a data register deselects the clock: the next read is stray.
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0x200; sel ram; c=reg 0"));
  nut_test_run(sim, 3);
  EXPECT_EQ(ph->selected, 0);
  testing::internal::CaptureStdout();
  nut_test_run(sim, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "warning: stray read RAM 200 PF fb reg 0\n");
}

bool fixed_time(local_time_t* out) {
  *out = local_time_t{2026, 12, 19, 7, 5, 3, 120000};
  return true;
}

TEST(HostTime, HundredthsSince1900) {
  struct {
    local_time_t t;
    bool ok;
    uint64_t hundredths;
  } cases[] = {
      {{1900, 1, 1, 0, 0, 0, 0}, true, 0},
      {{1900, 3, 1, 0, 0, 0, 0}, true, 59ull * 8640000},  // 1900 is no leap year
      {{1900, 2, 28, 23, 59, 59, 999999}, true, (58ull * 86400 + 86399) * 100 + 99},
      {{1970, 1, 1, 0, 0, 0, 0}, true, 25567ull * 8640000},
      {{2000, 3, 1, 0, 0, 1, 10000}, true, (36584ull * 86400 + 1) * 100 + 1},  // 2000 is one
      {{1899, 12, 31, 23, 59, 59, 0}, false, 0},
  };
  for (const auto& c : cases) {
    uint64_t out = 0;
    EXPECT_EQ(host_time_hundredths_of(&c.t, &out), c.ok) << c.t.year << "-" << c.t.month << "-" << c.t.day;
    if (c.ok) {
      EXPECT_EQ(out, c.hundredths) << c.t.year << "-" << c.t.month << "-" << c.t.day;
    }
  }
  host_local_time_fn old = host_time_set_source(fixed_time);
  uint64_t now = 0;
  EXPECT_TRUE(host_time_hundredths(&now));
  local_time_t t = {2026, 12, 19, 7, 5, 3, 120000};
  uint64_t want = 0;
  host_time_hundredths_of(&t, &want);
  EXPECT_EQ(now, want);
  host_time_set_source(old);
}

TEST(HostTime, HostClockSettingDefaultsToOn) {
  EXPECT_TRUE(hp41_host_clock());
  hp41_set_host_clock(false);
  EXPECT_FALSE(hp41_host_clock());
  hp41_set_host_clock(true);
  EXPECT_TRUE(hp41_host_clock());
}

TEST(PhineasCreate, OnlyOnTheNut) {
  sim_t* sim = sim_alloc(ARCH_WOODSTOCK, nullptr);
  EXPECT_EQ(phineas_create(sim, nullptr, CHIP_KIND_PHINEAS, 0, 0), nullptr);
  sim_quit(sim);
}

}  // namespace
