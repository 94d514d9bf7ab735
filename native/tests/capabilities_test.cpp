// What the shell asks of the open calculator's machine: whether it beeps,
// the HP-75's capability, and the PC keys that go to a typewriter keyboard.
#include <gtest/gtest.h>

#include "instance/calc.h"
#include "instance/testsupport/counting_family.h"
#include "native/capabilities.h"
#include "native/capability_word.h"
#include "native/main_window_state.h"
#include "native/pc_keyboard_dispatch.h"

namespace {

TEST(Capabilities, BeeperAndTheHp75CapabilityFollowTheMachine) {
  const struct {
    const char* arch;
    const char* platform;
    const char* model;
    double hz;
    bool beeper, hp75;
  } rows[] = {
      {"woodstock", "woodstock", "21", 200000, false, false},
      {"nut", "voyager", "15c", 220000, false, false},
      {"nut", "coconut", "41c", 360000, true, false},  // the HP-41 beeps by its platform
      {"capricorn", "kangaroo", "75c", 614400, true, true},
  };
  for (const auto& r : rows) {
    counting_model_calc_t f(r.arch, r.platform, r.model, r.hz);
    ASSERT_NE(f.calc, nullptr) << r.model << ": " << calc_open_error();
    EXPECT_EQ(calc_has_beeper(f.calc), r.beeper) << r.model;
    EXPECT_EQ((calc_capabilities(f.calc) & CAP_HP75) != 0, r.hp75) << r.model;
  }
  EXPECT_FALSE(calc_has_beeper(nullptr));
  EXPECT_EQ(calc_capabilities(nullptr), 0u);
}

// The PC's Shift goes to the HP-75 as its own key (a held row on the face);
// on another calculator the window passes it on.
TEST(Capabilities, ShiftReachesOnlyATypewriterKeyboard) {
  const pc_keyboard_ops_t ops = {nullptr, [](void*, int) {}, [](void*, bool) {}, [](void*) {}, [](void*) {},
                                 [](void*) -> uint64_t { return 0; }};
  const pc_key_message_t shift = {PC_MSG_KEYDOWN, PC_VK_SHIFT, 0x2A << 16 | 1, false, true, false, false};
  const struct {
    const char* arch;
    const char* platform;
    const char* model;
    double hz;
    bool handled;
    int32_t rows;
  } rows[] = {
      {"woodstock", "woodstock", "21", 200000, false, 0},
      {"capricorn", "kangaroo", "75c", 614400, true, 1},
  };
  for (const auto& r : rows) {
    counting_model_calc_t f(r.arch, r.platform, r.model, r.hz);
    ASSERT_NE(f.calc, nullptr) << r.model << ": " << calc_open_error();
    main_window_state_t st{};
    st.calc = f.calc;
    EXPECT_EQ(pc_keyboard_handle(&st, &shift, pc_key_context_t{}, &ops), r.handled) << r.model;
    EXPECT_EQ(f.calc->hp75_held_count, r.rows) << r.model;
  }
}

}  // namespace
