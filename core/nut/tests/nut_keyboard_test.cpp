// The Nut keyboard: key events while awake and asleep, the HP-41's
// clear-key and check-key instructions, the Voyager state machine.
#include <gtest/gtest.h>

#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

namespace {

// Sends key presses and releases to a simulated Nut processor as chip events and checks what they
// leave in the key buffer, the held-key array and the keyboard state. A test calls make first,
// which builds the machine for one platform and loads a three-word program. After that, sleep runs
// this program through its powoff, and exec steps single instruction words between key events. The
// order of events matters, because the state left by one decides what the next one does.
class NutKeys : public ::testing::Test {
 protected:
  void make(int32_t platform) {
    sim = nut_test_sim(platform);
    cpu = nut_cpu_of_sim(sim);
    ASSERT_TRUE(nut_test_load(sim, "nop; powoff; nop"));
  }
  void TearDown() override { sim_quit(sim); }
  void press(int key) { chip_event(sim, sim->first_chip, EVENT_KEY, key, 1, nullptr); }
  void release(int key) { chip_event(sim, sim->first_chip, EVENT_KEY, key, 0, nullptr); }
  void sleep() {
    sim->ops->set_pc(sim, 0);
    // Two steps from address 0 run the nop and then the powoff, which clears awake.
    nut_test_run(sim, 2);
    ASSERT_EQ(cpu->awake, 0);
  }
  // Runs one instruction word at `pc` without touching the program.
  void exec(int opcode) {
    rom_word_t w = (rom_word_t)opcode;
    // 0x100 lies past the three program words, and each call overwrites the word of the call
    // before.
    sim->ops->write_rom(sim, 0, 0x100, &w);
    sim->ops->set_pc(sim, 0x100);
    sim->ops->execute_instruction(sim);
  }
  sim_t* sim = nullptr;
  nut_cpu_t* cpu = nullptr;
};

// Check-key answers through the carry: 1 while a key is registered, 0 when none is.
enum { CLEAR_KEY = 0x3C8, CHECK_KEY = 0x3CC };

TEST_F(NutKeys, Hp41KeyInDeepSleepIsHeldButNeitherRegisteredNorWaking) {
  make(PLATFORM_COCONUT);
  sleep();
  press(0x12);
  EXPECT_EQ(cpu->held_keys[0x12], 1);
  EXPECT_EQ(cpu->awake, 0);
  EXPECT_EQ(cpu->key_down, 0);
  EXPECT_EQ(cpu->kb_state, NUT_KB_IDLE);
  release(0x12);
  // Code 24 wakes the processor where 0x12 did not, and it is registered at once.
  press(24);
  EXPECT_EQ(cpu->awake, 1);
  EXPECT_EQ(cpu->key_buf, 24);
  EXPECT_EQ(cpu->kb_state, NUT_KB_PRESSED);
}

TEST_F(NutKeys, Hp41ClearKeyWaitsForThreePassesAndTheRelease) {
  make(PLATFORM_COCONUT);
  press(0x31);
  exec(CHECK_KEY);
  EXPECT_EQ(cpu->carry, 1);
  exec(CLEAR_KEY);
  exec(CLEAR_KEY);
  // Two passes leave one to go; the third, run after the release, ends the pressed state.
  EXPECT_EQ(cpu->min_clrkey, 1);
  release(0x31);
  exec(CLEAR_KEY);
  EXPECT_EQ(cpu->kb_state, NUT_KB_RELEASED);
  exec(CHECK_KEY);
  EXPECT_EQ(cpu->carry, 0);
  EXPECT_EQ(cpu->kb_state, NUT_KB_IDLE);
  EXPECT_EQ(cpu->key_buf, 0);
}

TEST_F(NutKeys, Hp41RolloverInAKeyGroupHoldsTheRelease) {
  make(PLATFORM_COCONUT);
  press(0x71);
  press(0x72);
  press(0x73);
  release(0x71);  // the registered key is up, but 0x72 and 0x73 share its group
  // Four passes are more than the three needed, so it is the held keys that keep the state at
  // pressed.
  for (int i = 0; i < 4; i++) exec(CLEAR_KEY);
  EXPECT_EQ(cpu->kb_state, NUT_KB_PRESSED);
  // One other key left in the group does not hold the release as two did, so a single further pass
  // is enough.
  release(0x73);
  exec(CLEAR_KEY);
  EXPECT_EQ(cpu->kb_state, NUT_KB_RELEASED);
  exec(CHECK_KEY);  // the registered key went up: nothing is down
  EXPECT_EQ(cpu->carry, 0);
  EXPECT_EQ(cpu->key_buf, 0);
  exec(CHECK_KEY);  // 0x72 is still held: it becomes the key
  EXPECT_EQ(cpu->key_buf, 0x72);
  EXPECT_EQ(cpu->carry, 1);
}

TEST_F(NutKeys, VoyagerStateMachineWithDebounce) {
  make(PLATFORM_VOYAGER);
  press(0x13);
  EXPECT_EQ(cpu->kb_state, NUT_KB_PRESSED);
  exec(CHECK_KEY);
  EXPECT_EQ(cpu->carry, 1);
  // Here the release changes the state at once, without any clear-key passes.
  release(0x13);
  EXPECT_EQ(cpu->kb_state, NUT_KB_RELEASED);
  exec(CLEAR_KEY);
  EXPECT_EQ(cpu->kb_state, NUT_KB_WAIT_CHECK);
  exec(CHECK_KEY);
  EXPECT_EQ(cpu->carry, 0);
  EXPECT_EQ(cpu->kb_state, NUT_KB_DEBOUNCE);
  // The debounce lasts 32 cycle events: 31 leave it running and the next one ends it.
  for (int i = 0; i < 31; i++) chip_event(sim, nullptr, EVENT_CYCLE, 0, 0, nullptr);
  EXPECT_EQ(cpu->kb_state, NUT_KB_DEBOUNCE);
  chip_event(sim, nullptr, EVENT_CYCLE, 0, 0, nullptr);
  EXPECT_EQ(cpu->kb_state, NUT_KB_IDLE);
}

TEST_F(NutKeys, VoyagerOnHeldWithAnotherKeyRegistersItWhenOnIsReleased) {
  make(PLATFORM_VOYAGER);
  sleep();
  press(0x25);
  EXPECT_EQ(cpu->awake, 0);
  press(24);
  EXPECT_EQ(cpu->awake, 1);
  EXPECT_EQ(cpu->key_buf, 24);
  release(24);
  EXPECT_EQ(cpu->key_buf, 0x25);
  EXPECT_EQ(cpu->key_down, 1);
}

TEST_F(NutKeys, VoyagerReleaseOfOneOfTwoKeysRegistersTheOther) {
  make(PLATFORM_VOYAGER);
  press(0x11);
  press(0x12);  // a key is down: not registered
  EXPECT_EQ(cpu->key_buf, 0x11);
  release(0x11);
  EXPECT_EQ(cpu->key_buf, 0x12);
  EXPECT_EQ(cpu->key_down, 1);
  // Code -1 names no key, yet it releases 0x12, the one still held.
  release(-1);
  EXPECT_EQ(cpu->key_down, 0);
  EXPECT_EQ(cpu->held_keys[0x12], 0);
}

}  // namespace
