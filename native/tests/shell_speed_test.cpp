// The shell's speed choice reaches the main window's calculator.
#include <gtest/gtest.h>

#include "instance/calc.h"
#include "native/shell_speed.h"

namespace {

TEST(ShellSpeed, AppliesTheChosenMultiplierToTheCurrentCalculator) {
  calc_t* calc = calc_alloc();
  ASSERT_NE(calc, nullptr);
  struct row_t {
    double chosen;
    bool turbo;
    double speed;
  } rows[] = {{0.25, false, 0.25}, {0.25, true, 16}, {0, true, 0}, {8, false, 8}};
  shell_set_current_calc(calc);
  for (const row_t& r : rows) {
    shell_set_speed_multiplier(r.chosen);
    shell_set_turbo_held(r.turbo);
    calc_apply_speed();
    EXPECT_EQ(calc->speed, r.speed) << r.chosen << (r.turbo ? " turbo" : "");
  }
  shell_set_current_calc(nullptr);
  // A new choice that must not reach calc, which keeps the 8 from the last row.
  shell_set_speed_multiplier(2);
  calc_apply_speed();  // no calculator: nothing changes
  EXPECT_EQ(calc->speed, 8);
  // The choice and the turbo state belong to the shell and outlast this test, so they are reset.
  shell_set_speed_multiplier(1);
  shell_set_turbo_held(false);
  calc_free(calc);
}

}  // namespace
