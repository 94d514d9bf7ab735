/*
 * Checks how a slide switch is tied to one ext flag bit: which bit a family uses, which positions
 * write it, and how a sync moves the switch to match. The classic tests load the definition in
 * switch_sim.h, whose switch 0 drives bit 2. Each simulator ends with sim_quit, so no state
 * carries over between cases.
 */
#include "skins/slide_switch.h"

#include <gtest/gtest.h>

#include <string>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/testsupport/fake_processor.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "skins/tests/switch_sim.h"

namespace {

void set_flag(sim_t* sim, int number, int value) { sim_event(sim, sim->first_chip, EVENT_SET_FLAG, number, value, nullptr); }

TEST(SlideSwitch, ExtFlagBitByFamily) {
  sim_t* nut = fake_sim_new(nullptr, ARCH_NUT);
  EXPECT_EQ(switch_ext_flag_bit(nut), -1);
  EXPECT_EQ(switch_state_ext_flag_bit(nut), -1);
  int set = 9, clear = 9;
  EXPECT_FALSE(switch_ext_flag_positions(nut, 0, &set, &clear));
  nut->switches[0] = 2;
  switch_sync_from_ext_flag(nut);  // nothing happens
  EXPECT_EQ(nut->switches[0], 2);
  sim_quit(nut);
  EXPECT_EQ(switch_ext_flag_bit(nullptr), -1);
}

TEST(SlideSwitch, PositionsThatSetAndClearTheBit) {
  sim_t* sim = classic_with_switches();
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  EXPECT_EQ(switch_ext_flag_bit(sim), 2);
  int set = -1, clear = -1;
  ASSERT_TRUE(switch_ext_flag_positions(sim, 0, &set, &clear));
  EXPECT_EQ(set, 0);
  EXPECT_EQ(clear, 2);  // the later clearing position wins
  EXPECT_FALSE(switch_ext_flag_positions(sim, 1, &set, &clear));  // drives f2, not the bit
  // The definition has only switches 0 and 1.
  EXPECT_FALSE(switch_ext_flag_positions(sim, 4, &set, &clear));
  sim_quit(sim);
}

// With the bit clear, position 0 contradicts it, so f1 decides between 1 and 2. Position 1 stays
// put even with f1 at 0, because it already agrees with the bit.
TEST(SlideSwitch, SyncFollowsTheRegister) {
  struct row {
    const char* what;
    int power_off, f1;
    uint8_t from, expected;
  } rows[] = {
      {"flag set: the set position", 1, 0, 2, 0},
      {"clear at the set position, f1 set: the position that agrees", 0, 1, 0, 1},
      {"clear at the set position, f1 clear: the clear position", 0, 0, 0, 2},
      {"clear elsewhere: left alone", 0, 0, 1, 1},
  };
  for (const auto& r : rows) {
    sim_t* sim = classic_with_switches();
    ASSERT_NE(sim, nullptr);
    set_flag(sim, 2, r.power_off);
    set_flag(sim, 0, r.f1);
    // Written straight into the array after the flags, so switch and register can disagree before
    // the sync.
    sim->switches[0] = r.from;
    sim->switches[1] = 1;
    switch_sync_from_ext_flag(sim);
    EXPECT_EQ(sim->switches[0], r.expected) << r.what;
    EXPECT_EQ(sim->switches[1], 1) << r.what;  // not bound to the bit
    sim_quit(sim);
  }
}

}  // namespace
