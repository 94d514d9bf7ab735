// Each calculator gets its machine's table of services when its simulator
// is made: the HP-75's for the family that runs the HP-75, the default (no
// slots) for every other, and again when the simulator is rebuilt.
#include <gtest/gtest.h>

#include "instance/calc.h"
#include "instance/calc_keymap.h"
#include "instance/machine_services.h"
#include "instance/testsupport/counting_family.h"
#include "programs/keymap/keymap.h"

namespace {

bool accept(sim_t*, void*) { return true; }
bool refuse(sim_t*, void*) { return false; }

TEST(MachineServices, EachFamilyGetsItsTableAndKeepsItThroughARebuild) {
  const struct {
    const char* arch;
    const char* platform;
    const char* model;
    double hz;
    bool hp75;
  } rows[] = {
      {"classic", "classic", "45", 200000, false},  {"woodstock", "woodstock", "21", 200000, false},
      {"cricket", "cricket", "01", 48000, false},   {"nut", "coconut", "41c", 360000, false},
      {"nut", "voyager", "15c", 220000, false},     {"capricorn", "kangaroo", "75c", 614400, true},
  };
  for (const auto& r : rows) {
    counting_model_calc_t f(r.arch, r.platform, r.model, r.hz);
    ASSERT_NE(f.calc, nullptr) << r.model << ": " << calc_open_error();
    ASSERT_NE(f.calc->skin, nullptr);
    const machine_services_t* expected = r.hp75 ? hp75_machine_services() : default_machine_services();
    EXPECT_EQ(calc_machine(f.calc), expected) << r.model;
    EXPECT_EQ(machine_services_for(f.calc->sim), expected) << r.model;
    // The PC's modifier keys are keys of their own on the HP-75 only; the
    // code past Caps Lock off is no key on either.
    EXPECT_EQ(keymap_has_key_for(f.calc, PC_KEY_SHIFT), r.hp75) << r.model;
    EXPECT_EQ(keymap_has_key_for(f.calc, PC_KEY_CAPS_OFF), r.hp75) << r.model;
    EXPECT_FALSE(keymap_has_key_for(f.calc, PC_KEY_CAPS_OFF + 1)) << r.model;

    ASSERT_TRUE(calc_rebuild_sim(f.calc, accept, nullptr)) << r.model;
    EXPECT_EQ(calc_machine(f.calc), expected) << r.model << " rebuilt";
    ASSERT_FALSE(calc_rebuild_sim(f.calc, refuse, nullptr)) << r.model;
    EXPECT_EQ(calc_machine(f.calc), expected) << r.model << " after a refused rebuild";
  }
}

TEST(MachineServices, TheDefaultTableHasNoSlotsAndStandsInForNone) {
  const machine_services_t* none = default_machine_services();
  EXPECT_EQ(calc_machine(nullptr), none);
  calc_t* bare = calc_alloc();
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(calc_machine(bare), none);  // no simulator yet
  calc_free(bare);
  EXPECT_EQ(machine_services_for(nullptr), none);

  EXPECT_FALSE(none->beeper);
  EXPECT_FALSE(none->typewriter_keyboard);
  EXPECT_EQ(none->hp75_machine, nullptr);
  EXPECT_EQ(none->pc_key_event, nullptr);
  EXPECT_EQ(none->display_text, nullptr);
}

}  // namespace
