// An HP-01 run through the instance: ticks of real time while it sleeps, a
// key from the definition's key map that wakes it, and the display words
// that reach the instance.
#include <gtest/gtest.h>

#include "instance/calc_keys.h"
#include "instance/calc_run.h"
#include "instance/testsupport/counting_family.h"
#include "core/cricket/testsupport/cricket_fixture.h"

namespace {

// Sleeps showing nothing; a key puts 7 at the left of the display.
const char* const key_program =
    "idle:  sleep\n"
    "       display on\n"
    "       11 -> p\n"
    "       load constant 7\n"
    "       a -> dsp\n"
    "       go to idle\n";

std::string hp01_definition() {
  cricket_fixture_t fx;
  cricket_options_t o;
  // User key 1 is the hardware code 25; user key 2 names a code beyond the
  // processor's six bits.
  o.calcdef_xml =
      "<keyboard><key user_keycode=\"1\" hw_keycode=\"25\"/><key user_keycode=\"2\" hw_keycode=\"200\"/></keyboard>";
  EXPECT_TRUE(cricket_open(&fx, key_program, o));
  std::string text = fx.definition;
  cricket_close(&fx);
  return text;
}

TEST(CalcCricket, KeyWakesTheWatchAndItsDisplayReachesTheInstance) {
  test_definition_t def(hp01_definition());
  calc_t* calc = calc_open_definition(def.path.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  cricket_state_t* st = cricket_state_of(calc->sim);
  ASSERT_NE(st, nullptr);
  ASSERT_TRUE(set_speed_factor(calc, 1));
  uint64_t before = calc->sim->cycle_count;
  for (int i = 0; i < 5; i++) calc_run_for(calc, 0.016);
  // 3200 steps a second, asleep or not.
  EXPECT_NEAR((double)(calc->sim->cycle_count - before), 256, 1);
  EXPECT_TRUE(st->sleeping);
  EXPECT_EQ(calc->display_words[0], 0u);

  keys_press_now(calc, 2);  // refused where it reaches the processor
  EXPECT_TRUE(st->sleeping);
  keys_release_current(calc);
  keys_press_now(calc, 1);
  EXPECT_EQ(st->key_buf, 25);
  calc_run_for(calc, 0.016);
  keys_release_current(calc);
  EXPECT_EQ(calc->display_words[0], 0x07u);
  EXPECT_EQ(calc->repaint, 1);
  EXPECT_TRUE(st->sleeping);
  calc_free(calc);
}

}  // namespace
