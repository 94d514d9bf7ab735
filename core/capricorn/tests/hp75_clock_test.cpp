// The HP-75 timer, the firmware's date arithmetic and the beeper traps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/capricorn/hp75_clock.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_roms.h"
#include "core/capricorn/testsupport/capricorn_asm.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/sim/sim.h"
#include "core/sound/beeper.h"

namespace {

// Checks the clock through the machine's timer fields and the beeper through the one pending sound
// request. bare_t owns a machine without a simulator and frees its modules before the machine they
// are reached through. The pending request is shared by the whole process, so the beeper tests
// take any leftover before they start. One of them runs assembled code in a full simulator; the
// other two set registers and inst_pc by hand and call the hook directly.
struct bare_t {
  hp75_machine_t* m = hp75_test_bare();
  ~bare_t() {
    hp75_free_modules(m);
    free(m);
  }
};

// timer counts 1/64 s and timer_low 1/256 of that, so one second adds 64 to the first and leaves
// the second alone.
TEST(Hp75Clock, TimerAdvance) {
  bare_t t;
  t.m->timer = 100;
  t.m->timer_low = 7;
  hp75_advance_timer(t.m, 1.0);
  EXPECT_EQ(t.m->timer, 164u);
  EXPECT_EQ(t.m->timer_low, 7u);
  // Half a step of timer_low is not lost but kept for the next call, which completes it.
  hp75_advance_timer(t.m, 1.0 / 32768);
  EXPECT_EQ(t.m->timer_low, 7u);
  hp75_advance_timer(t.m, 1.0 / 32768);
  EXPECT_EQ(t.m->timer_low, 8u);
  t.m->timer = 0xFFFFFFFF;
  t.m->timer_low = 0xFF;
  hp75_advance_timer(t.m, 1.0 / 16384);  // the 40-bit timer wraps
  EXPECT_EQ(t.m->timer, 0u);
  EXPECT_EQ(t.m->timer_low, 0u);
  hp75_advance_timer(t.m, -1);
  hp75_advance_timer(t.m, 0);
  EXPECT_EQ(t.m->timer_low, 0u);
  t.m->up = false;
  hp75_advance_timer(t.m, 1.0);
  EXPECT_EQ(t.m->timer, 0u);
}

TEST(Hp75Clock, DayCountOfTheFirmware) {
  struct row_t {
    int y, m, d;
    int64_t count;
  } rows[] = {
      {2000, 1, 1, 1},     {2000, 2, 29, 60},   {2000, 3, 1, 61},    {2000, 12, 31, 366},
      {2001, 1, 1, 366},   {2004, 1, 1, 1461},  {2004, 3, 1, 1521},  {2005, 1, 1, 1827},
      {2005, 3, 1, 1886},  {2099, 12, 31, 36524},
  };
  // The count starts at 1, so midnight of 1 January 2000 is already 86400 seconds. 31 December
  // 2000 and 1 January 2001 both give 366.
  for (const row_t& r : rows) EXPECT_EQ(hp75_day_count(r.y, r.m, r.d), r.count) << r.y << "-" << r.m << "-" << r.d;
  hp75_date_t d = {2000, 1, 1, 1, 2, 3};
  EXPECT_EQ(hp75_date_seconds(&d), 86400 + 3600 + 120 + 3);
}

TEST(Hp75Clock, SetClockThenDistanceIsZero) {
  bare_t t;
  // An offset the way the firmware keeps it: the 40-bit timer reaches the
  // date without wrapping (1000 timer units of 1/64 s here).
  hp75_date_t d = {2026, 3, 7, 13, 5, 8};
  // The offset below counts steps of 4 seconds, and a remainder would show up in the timer.
  ASSERT_EQ(hp75_date_seconds(&d) % 4, 0);
  // The sum runs modulo 2^32. The 1000 steps left out of the offset are what the timer must
  // supply: 4000 s at 64 per second is 256000, or 1000 * 256.
  uint32_t w = (uint32_t)(hp75_date_seconds(&d) / 4) - 1401393184u - 1000u;
  for (int i = 0; i < 6; i++) t.m->ram[0x394 + i] = 0;
  for (int i = 0; i < 4; i++) t.m->ram[0x396 + i] = (uint8_t)(w >> (8 * i));
  hp75_set_clock(t.m, &d);
  EXPECT_EQ(t.m->timer, 1000u * 256u);
  EXPECT_EQ(t.m->timer_low, 0u);
  EXPECT_DOUBLE_EQ(hp75_distance_to(t.m, &d), 0.0);
  hp75_date_t later = {2026, 3, 7, 13, 6, 8};
  EXPECT_DOUBLE_EQ(hp75_distance_to(t.m, &later), 60.0);
  hp75_date_t earlier = {2026, 3, 7, 13, 5, 0};
  EXPECT_DOUBLE_EQ(hp75_distance_to(t.m, &earlier), -8.0);
  hp75_advance_timer(t.m, 60.0);
  EXPECT_DOUBLE_EQ(hp75_distance_to(t.m, &later), 0.0);
  hp75_set_clock_back(t.m, 60.0);
  EXPECT_DOUBLE_EQ(hp75_distance_to(t.m, &d), 0.0);
  t.m->up = false;
  // With the machine down there is no time to measure from, and the result is NaN.
  EXPECT_TRUE(std::isnan(hp75_distance_to(t.m, &d)));
}

TEST(Hp75Clock, ClockFromHostRefusals) {
  bare_t t;
  // Years 2000 to 2099 are accepted; the two refused dates lie directly outside.
  hp75_date_t y2100 = {2100, 1, 1, 0, 0, 0}, y1999 = {1999, 12, 31, 23, 59, 59}, ok = {2099, 12, 31, 0, 0, 0};
  EXPECT_FALSE(hp75_machine_clock_from_host(t.m, &y2100, 0));
  EXPECT_FALSE(hp75_machine_clock_from_host(t.m, &y1999, 0));
  EXPECT_TRUE(hp75_machine_clock_from_host(t.m, &ok, 0));
  EXPECT_NEAR(hp75_distance_to(t.m, &ok), 0.0, 1.0 / 16384);
  t.m->diagnostic_rom = true;
  EXPECT_FALSE(hp75_machine_clock_from_host(t.m, &ok, 0));
}

// A melody: the system ROM selects the MEL page and calls it; the page
// clears the timer, captures a one-second target at the capture trap and
// toggles FF80 three times at the tone trap.
const char* const melody_system = R"(
      .org 0
      .word start
      .org 0x100
start: LDM R6,=9000H
      STBD R22,=0FF4EH
      JSB =7000H
sleep: LDB R22,=60H ; STBD R22,=0FF82H
      JMP sleep
)";

// The traps go by instruction address, so capture and toggle must stay at their .org; the store in
// toggle follows a one-byte DRP prefix and so lies at 7DD4H. R43 on holds the target low byte
// first: 4000H is 16384 steps of 1/16384 s, one second.
const char* const melody_page = R"(
      .org 0x7000
      LDB R22,=10H ; STBD R22,=0FF81H
      LDM R43,=0,40H,0,0,0
      LDM R20,=100
      JSB =capture
      LDB R22,=1 ; JSB =toggle
      LDB R22,=0 ; JSB =toggle
      LDB R22,=1 ; JSB =toggle
      RTN
      .org 0x7DD3
toggle: STBD R22,=0FF80H
      RTN
      .org 0x7E58
capture: LDMD R24,=0FF81H
      RTN
)";

TEST(Hp75Beeper, MelodyMakesOneToneRequest) {
  std::vector<uint8_t> image;
  ASSERT_TRUE(hp75_test_rom(melody_system, &image));
  capricorn_program_t page_program;
  std::string error;
  ASSERT_TRUE(capricorn_assemble(melody_page, 0, &page_program, &error)) << error;
  std::vector<uint8_t> page(8192, 0);
  for (const auto& [address, byte] : page_program.bytes) page[address - 0x6000] = byte;
  beeper_take_request();
  sim_t* sim = hp75_test_sim(image);
  hp75_machine_t* m = capricorn_machine(sim);
  ASSERT_TRUE(hp75_add_module(m, page.data(), page.size(), 0, "MELROM_D.BIN", nullptr, 0));
  hp75_build_pages(m);
  // Publishing a request yields the current sequence number. The melody's request must then be the
  // very next one, which proves that three toggles make one request.
  uint32_t before = beeper_publish(0, BEEPER_CLICKS);
  beeper_take_request();
  for (int i = 0; i < 2000; i++) sim->ops->execute_cycle(sim);
  EXPECT_EQ(m->light_sleep, 1);
  uint64_t request = beeper_peek_request();
  EXPECT_EQ(beeper_sequence(request), before + 1);
  EXPECT_EQ(beeper_kind(request), BEEPER_TONE);
  // With 100 in R20 this is 611669.33 / 2544.33 = 240.40 Hz, carried in the low 21 bits as
  // hundredths. The length follows from bit 21 in steps of 1/16384 s.
  double f = 611669.3333333334 / ((100 * 11 + 172.16666666666666) * 2);
  EXPECT_EQ(request & 0x1FFFFF, (uint64_t)(f * 100));
  EXPECT_NEAR((double)(request & 0x1FFFFF) / 100, 240.40, 0.01);
  EXPECT_EQ((request >> 21) & 0xFFFFFF, 16384u);
  EXPECT_TRUE(m->tone_running);
  sim_quit(sim);
  EXPECT_EQ(beeper_peek_request(), 0u);  // freeing the machine withdrew it
}

}  // namespace

namespace {

TEST(Hp75Beeper, ClickTrainEndsWhenTheTogglesStop) {
  for (uint16_t c : {5, 1}) {
    bare_t t;
    t.m->tone_id = -1;
    t.m->rom_slot = HP75_PAGE_ALT;
    t.m->r[020] = (uint8_t)c;
    t.m->inst_pc = 0x7289;
    beeper_take_request();
    hp75_beeper_hook(t.m, 0xFF80, 1, 1);  // bit 0 differs from comparator_status: a toggle
    uint64_t request = beeper_peek_request();
    EXPECT_EQ(beeper_kind(request), BEEPER_CLICKS);
    EXPECT_EQ(request & 0xFFFF, c);
    t.m->instructions += 800;
    hp75_beeper_check(t.m);
    EXPECT_EQ(beeper_peek_request(), request);  // 800 instructions: still the same train
    t.m->instructions += 1;
    hp75_beeper_check(t.m);
    // The 801st instruction after the toggle ends the train. The request for 5 is withdrawn, the
    // one for 1 stays, and click_period returns to 0 for both.
    EXPECT_EQ(beeper_peek_request(), c == 1 ? request : 0u) << c;
    EXPECT_EQ(t.m->click_period, 0u);
  }
}

TEST(Hp75Beeper, ToneEndTrapWithdrawsAnUnfinishedTone) {
  bare_t t;
  t.m->tone_id = -1;
  t.m->rom_slot = HP75_PAGE_MEL;
  t.m->r[020] = 100;
  t.m->inst_pc = 0x7DD4;
  beeper_take_request();
  hp75_beeper_hook(t.m, 0xFF80, 1, 1);  // nothing captured: the shortest tone
  uint64_t request = beeper_peek_request();
  EXPECT_EQ(beeper_kind(request), BEEPER_TONE);
  double f = 611669.3333333334 / ((100 * 11 + 172.16666666666666) * 2);
  // Half a cycle, rounded up: 8192 / 240.40 is 34.08, so 35 steps of 1/16384 s.
  EXPECT_EQ((request >> 21) & 0xFFFFFF, (uint64_t)std::ceil(8192 / f));
  t.m->inst_pc = 0x7DEC;
  hp75_beeper_hook(t.m, 0xFF80, 0, 1);
  EXPECT_EQ(beeper_peek_request(), 0u);
  EXPECT_FALSE(t.m->tone_running);
  t.m->inst_pc = 0x7DD5;  // another address of the page makes no sound
  hp75_beeper_hook(t.m, 0xFF80, 1, 1);
  EXPECT_EQ(beeper_peek_request(), 0u);
}

}  // namespace
