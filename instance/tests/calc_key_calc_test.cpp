// The keystroke tools' table over a calculator window: the skin's model and
// buttons, the unique scancode binding of a PC character, keys reaching the
// simulator, the window's own held keys, and a shadow refused for a model
// without a key-programming descriptor.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/sim/sim.h"
#include "instance/calc_key_calc.h"
#include "instance/testsupport/counting_family.h"
#include "skins/kml_skin.h"

namespace {

TEST(CalcKeyCalc, TheTableReadsTheWindowsCalculator) {
  counting_family_scope_t scope;
  test_definition_t def(counting_definition("classic", "classic", "70", 200000, 4));
  calc_t* calc = counting_calc_open(def);
  ASSERT_NE(calc, nullptr);
  std::string skin = "global model \"70\" end\n";
  for (int code : {10, 11, 12}) skin += "button " + std::to_string(code) + " offset 0 0 size 4 4 end\n";
  skin += "scancode 49 map 49 10 end\nscancode 50 map 50 11 map 50 12 end\n";
  calc->skin = kml_load_memory(skin.data(), skin.size());
  ASSERT_NE(calc->skin, nullptr);

  key_calc_t k = calc_key_calc(calc);
  EXPECT_EQ(k.sim, calc->sim);
  EXPECT_STREQ(key_calc_model(&k), "70");
  EXPECT_TRUE(key_calc_has_button(&k, 11));
  EXPECT_FALSE(key_calc_has_button(&k, 13));
  EXPECT_EQ(kml_scancode_unique_key(calc, '1'), 10);
  EXPECT_EQ(kml_scancode_unique_key(calc, '2'), INT32_MIN);  // two keys
  EXPECT_EQ(kml_scancode_unique_key(calc, '3'), INT32_MIN);  // none
  EXPECT_EQ(k.ops->scancode_key(k.owner, '1'), 10);

  EXPECT_FALSE(k.ops->key_held(k.owner));
  calc->key_queue_length = 1;
  EXPECT_TRUE(k.ops->key_held(k.owner));
  calc->key_queue_length = 0;

  counting_events.clear();
  key_calc_key(&k, 1, true);
  key_calc_run(&k, 10);
  key_calc_key(&k, 1, false);
  int key_events = 0;
  for (const counting_event_t& e : counting_events) key_events += e.event == 12;
  EXPECT_EQ(key_events, 2);

  key_calc_t shadow;
  EXPECT_FALSE(k.ops->shadow_open(k.owner, &shadow));  // the 70 has no key programming
  EXPECT_EQ(calc_live_count(), 1);
  calc_free(calc);
}

}  // namespace
