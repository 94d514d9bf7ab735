// A Classic calculator run through the instance: ticks of real time, a key
// from the key queue that the firmware scans, and the display words that
// reach the instance.
#include <gtest/gtest.h>

#include "instance/calc_display.h"
#include "instance/calc_keys.h"
#include "instance/calc_registers.h"
#include "instance/calc_run.h"
#include "instance/testsupport/classic_calc.h"
#include "instance/testsupport/counting_family.h"

namespace {

// Waits for a key, jumps through its code and puts 7 into the display.
const char* const key_program =
    "       display toggle\n"
    "       0 -> a[w]\n"
    "       0 -> b[w]\n"
    "wait:  if s0 = 0\n"
    "       if no carry go to wait\n"
    "       keys -> rom address\n"
    ".org 043\n"
    "       12 -> p\n"
    "       load constant 7\n"
    "       c -> a[w]\n"
    "idle:  go to idle\n";

TEST(CalcClassic, KeyFromTheQueueReachesTheFirmwareAndTheDisplay) {
  test_definition_t def(classic_calc_definition(key_program, "35", 196000,
                                                "<keyboard><key user_keycode=\"24\" hw_keycode=\"0x23\"/></keyboard>"));
  calc_t* calc = calc_open_definition(def.path.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  EXPECT_EQ(keys_min_hold(calc), 1000);  // 196 kHz: 175 + 1 is below the floor
  for (int i = 0; i < 5; i++) calc_run_for(calc, 0.016);
  EXPECT_EQ(calc->sim->cycle_count, 280u);  // 3500 instructions per second
  EXPECT_EQ(calc->display_words[1], 0x3Fu);  // the 0 of the cleared A register
  calc->repaint = 0;
  keys_press(calc, 1, 24);
  calc_run_for(calc, 0.016);
  keys_release(calc, 1);  // held for the rest of the minimum hold first
  EXPECT_EQ(calc->sim->cycle_count, 280u + 1000u);
  calc_run_for(calc, 0.016);
  EXPECT_EQ(calc->repaint, 1);
  EXPECT_EQ(calc->display_words[1], 0x07u);  // the 7 the key put there
  EXPECT_STREQ(calc_display_text(calc), " 7000000000 00 ");  // read back through the definition's generator
  EXPECT_FALSE(display_is_blank(calc));
  EXPECT_EQ(cpu_register_value(calc, "a", 0), 0x7000000000000u);  // the 7 in digit 12 of A
  EXPECT_EQ(cpu_register_value(calc, "no such register", 0), 0u);
  EXPECT_GE(cpu_register_index(calc, "pc"), 0);
  EXPECT_EQ(cpu_register_index(calc, "no such register"), -1);
  EXPECT_EQ(nut_cpu_of_calc(calc), nullptr);  // a Classic machine
  calc_free(calc);
}

TEST(CalcClassic, NoCalculatorHasNoDisplayText) {
  EXPECT_EQ(calc_display_text(nullptr), nullptr);
  EXPECT_TRUE(display_is_blank(nullptr));
  EXPECT_EQ(cpu_register_value(nullptr, "a", 0), 0u);
  EXPECT_EQ(cpu_register_index(nullptr, "a"), -1);
  EXPECT_FALSE(cpu_is_awake(nullptr));
}

TEST(CalcClassic, BurstAtMaximumSpeedRunsFarAhead) {
  test_definition_t def(classic_calc_definition(key_program, "35", 196000, ""));
  calc_t* calc = calc_open_definition(def.path.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  ASSERT_TRUE(set_speed_factor(calc, 0));
  calc_run_for(calc, 0.016);
  EXPECT_GT(calc->sim->cycle_count, 56u * 4);  // more than four ticks at normal speed
  calc_free(calc);
}

}  // namespace
