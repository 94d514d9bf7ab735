// The HP-41 beeper: the flag-out toggling rate becomes the tone request.
#include <gtest/gtest.h>

#include "core/nut/nut_beep.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sound/beeper.h"

namespace {

uint64_t pitch(uint64_t word) { return word & 0x1FFFFF; }

TEST(NutBeep, TogglePeriodSetsThePitchAndExpiryWithdrawsIt) {
  beeper_take_request();
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  ASSERT_NE(sim, nullptr);
  sim->instruction_rate_us = 6300000.0 / (56 * 1e6);  // a 6.3 MHz clock
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  struct step_t {
    uint64_t cycle;
    uint8_t level;
    uint64_t pitch;  // of the pending request, 0 for none
  } steps[] = {
      {10, 1, 0},          // the first toggle has no period yet
      {110, 0, 56250},     // 100 instructions: 6.3 MHz / 11200 = 562.5 Hz
      {110, 0, 56250},     // the same level is no toggle
      {210, 1, 56250},     // the same period keeps the tone
      {260, 0, 112500},    // 50 instructions: 1125 Hz replaces it
  };
  for (const step_t& s : steps) {
    sim->cycle_count = s.cycle;
    nut_flag_out(sim, cpu, s.level);
    uint64_t word = beeper_peek_request();
    EXPECT_EQ(word ? pitch(word) : 0, s.pitch) << s.cycle;
  }
  EXPECT_EQ(beeper_sequence(beeper_peek_request()), (uint32_t)cpu->tone_request);
  EXPECT_EQ(sim->quiet_until, 0u);  // waiting-until is the HP-41C family's
  nut_tone_expire(cpu);
  EXPECT_EQ(beeper_peek_request(), 0u);
  EXPECT_EQ(cpu->tone_request, -1);

  sim->idle_address2_flag = true;
  sim->cycle_count = 300;
  nut_flag_out(sim, cpu, 1);
  EXPECT_EQ(sim->quiet_until, 700u);
  sim->cycle_count = 400;
  nut_flag_out(sim, cpu, 0);
  EXPECT_NE(beeper_peek_request(), 0u);
  sim_quit(sim);  // the machine's tone ends with it
  EXPECT_EQ(beeper_peek_request(), 0u);
}

}  // namespace
