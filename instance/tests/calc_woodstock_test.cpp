// A Woodstock calculator run through the instance at four times its speed:
// the firmware's idle loop brings it back to normal speed.
#include <gtest/gtest.h>

#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "instance/calc_run.h"
#include "instance/testsupport/counting_family.h"

namespace {

// The definition text of an HP-25 (idle address 0300) with the program.
std::string hp25_definition(const char* source) {
  woodstock_fixture_t fx;
  woodstock_options_t o;
  o.model = "25";
  EXPECT_TRUE(woodstock_open(&fx, source, o));
  std::string text = fx.definition;
  woodstock_close(&fx);
  return text;
}

TEST(CalcWoodstock, IdleLoopRunsAtNormalSpeedAndBusyFirmwareFaster) {
  struct row_t {
    const char* name;
    const char* source;
    int64_t last_tick;
  } rows[] = {
      {"waits in the idle loop", ".org 0300\nidle: go to idle\n", 57},
      {"busy elsewhere", "loop: go to loop\n", 228},
  };
  for (const row_t& r : rows) {
    test_definition_t def(hp25_definition(r.source));
    calc_t* calc = calc_open_definition(def.path.c_str());
    ASSERT_NE(calc, nullptr) << calc_open_error();
    ASSERT_TRUE(set_speed_factor(calc, 4));
    int64_t n = 0;
    for (int i = 0; i < 20; i++) {
      uint64_t before = calc->sim->cycle_count;
      calc_run_for(calc, 0.016);
      n = (int64_t)(calc->sim->cycle_count - before);
    }
    EXPECT_TRUE(n == r.last_tick || n == r.last_tick + 1) << r.name << ": " << n;
    calc_free(calc);
  }
}

}  // namespace
