// The Hyster card reader: insertion, the register writes that set its modes
// and external flag 1, a track read and written word by word, and the wake of
// a sleeping processor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/chips/chip.h"
#include "core/nut/hyster_card_reader.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

namespace {

// Drives the card reader chip by running short programs: the fixture builds a machine with the
// chip in it, run() selects peripheral 0xFC and executes a few statements, and the checks read the
// chip's state and the processor's external flag 1. An inserted card stays in until its last word
// has passed or reg=c 12 takes it out, and until then another insertion is refused. Tests with
// several independent cases call TearDown and SetUp themselves to start each on a fresh machine.
// The counter is shared by the listener chip and the wake test, which clears it before use.
int woken;
int count_wake(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  if (event == EVENT_WAKE) woken++;
  return 0;
}
const chip_descriptor_t listener = {"listener", CHIP_KIND_UNKNOWN, 0, nullptr, count_wake};

class Hyster : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = nut_test_sim(PLATFORM_COCONUT);
    cpu = nut_cpu_of_sim(sim);
    chip = hyster_create(sim, nullptr, CHIP_KIND_HYSTER, 0, 0);
    ASSERT_NE(chip, nullptr);
    track.clear();
    // The words differ from one another, 0x0ABC000 up to 0x0ABC021, so a skipped or repeated word
    // shows in a read pass.
    for (uint32_t i = 0; i < HYSTER_TRACK_WORDS; i++) track.push_back(0x0ABC000 + i);
  }
  void TearDown() override { sim_quit(sim); }
  const hyster_t* state() { return reader_chip_state(sim); }
  // Runs "ldi 0xFC; sel pfad" and then the statements.
  void run(const std::string& statements, int count) {
    // count must equal the number of instructions in statements. The 3 added below covers nop, ldi
    // and sel pfad; ldi counts once although its constant takes a second ROM word.
    ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0xFC; sel pfad; " + statements));
    nut_test_run(sim, 3 + count);
  }

  sim_t* sim = nullptr;
  nut_cpu_t* cpu = nullptr;
  chip_t* chip = nullptr;
  std::vector<uint32_t> track;
};

TEST_F(Hyster, InsertionRefusals) {
  char message[128];
  struct {
    const char* name;
    size_t count;
    uint32_t bad_word;
    bool ok;
  } cases[] = {
      {"33 words", 33, 0, false},
      {"35 words", 35, 0, false},
      {"word of 29 bits", 34, 0x10000000, false},
      {"largest word", 34, 0x0FFFFFFF, true},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    std::vector<uint32_t> words(c.count, 1);
    // Index 5 exists in the shortest array too. The two count cases put 0 here, which fits in 28
    // bits, so only the length can cause their refusal.
    words[5] = c.bad_word;
    // Emptied first, so that text found afterwards was written by this call.
    message[0] = 0;
    EXPECT_EQ(insert_card_track(sim, words.data(), words.size(), true, message, sizeof message), c.ok) << c.name;
    EXPECT_EQ(state()->inserted, c.ok) << c.name;
    EXPECT_EQ(message[0] != 0, !c.ok) << c.name;
  }
  // The last case above was accepted, so its card is still in the reader and even a valid track is
  // refused.
  EXPECT_FALSE(insert_card_track(sim, track.data(), track.size(), true, message, sizeof message));
  EXPECT_STREQ(message, "A card is already moving through the reader.");
  // A machine without a reader refuses the card, here with no message buffer passed.
  sim_t* bare = nut_test_sim(PLATFORM_COCONUT);
  EXPECT_FALSE(insert_card_track(bare, nullptr, 34, true));
  sim_quit(bare);
  // One reader per machine.
  EXPECT_EQ(hyster_create(sim, nullptr, CHIP_KIND_HYSTER, 0, 0), nullptr);
}

TEST_F(Hyster, AReadPassConsumesTheTrack) {
  ASSERT_TRUE(insert_card_track(sim, track.data(), track.size(), false));
  EXPECT_EQ(cpu->ext_flag[1], 1);
  // Motor on (reg=c 7, word 0x1E8), read mode (reg=c 3, word 0x0E8).
  run(".word 0x1E8; .word 0x0E8", 2);
  EXPECT_EQ(state()->motor, 1);
  EXPECT_EQ(state()->reading, 1);
  for (int i = 0; i < HYSTER_TRACK_WORDS; i++) {
    // The peripheral selected by run() stays selected, so the reloaded program needs no sel pfad.
    ASSERT_TRUE(nut_test_load(sim, "nop; c=data"));
    nut_test_run(sim, 2);
    uint64_t w = track[(size_t)i];
    // A word is 28 bits, or 7 digits, and a read fills the 14 digits of C with it twice: 0x0ABC001
    // gives 0x0ABC0010ABC001.
    EXPECT_EQ(nut_test_digits(cpu->c), w << 28 | w) << i;
    // The card leaves with word 33, the last one, without any further register write.
    EXPECT_EQ(state()->inserted, i < HYSTER_TRACK_WORDS - 1) << i;
  }
  // Past the end a read leaves C zero; a new card goes in now.
  ASSERT_TRUE(nut_test_load(sim, "nop; c=data"));
  nut_test_run(sim, 2);
  EXPECT_EQ(nut_test_digits(cpu->c), 0u);
  run("reg=c 12", 1);
  EXPECT_TRUE(insert_card_track(sim, nullptr, HYSTER_TRACK_WORDS, true));
}

TEST_F(Hyster, CardOutAllowsAnotherInsertion) {
  ASSERT_TRUE(insert_card_track(sim, track.data(), track.size(), true));
  run("reg=c 7", 1);
  EXPECT_FALSE(insert_card_track(sim, track.data(), track.size(), true));
  run("reg=c 12", 1);
  EXPECT_EQ(state()->inserted, 0);
  EXPECT_EQ(state()->motor, 0);
  EXPECT_EQ(cpu->ext_flag[1], 0);
  EXPECT_TRUE(insert_card_track(sim, track.data(), track.size(), true));
}

TEST_F(Hyster, MotorlessWritesReachOnlyTheFirstThreeWords) {
  // A null track inserts a blank card; words that are not written stay 0.
  ASSERT_TRUE(insert_card_track(sim, nullptr, HYSTER_TRACK_WORDS, true));
  // DATA=C takes C digits 12..6 as the word.
  for (int i = 0; i < 5; i++) {
    ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0xFC; sel pfad; data=c"));
    nut_test_run(sim, 3);
    // C is set after three steps because ldi has just overwritten part of it. The shift by 24 bits
    // moves the seven digits up to digits 6..12.
    nut_test_set_digits(cpu->c, (uint64_t)(0x1234560 + i) << 24);
    nut_test_run(sim, 1);
  }
  // Writes four and five are dropped: the position stops at 3 and word 3 keeps its 0.
  EXPECT_EQ(state()->position, 3u);
  EXPECT_EQ(state()->word[0], 0x1234560u);
  EXPECT_EQ(state()->word[2], 0x1234562u);
  EXPECT_EQ(state()->word[3], 0u);
  EXPECT_EQ(state()->write_pulse, 1);
}

TEST_F(Hyster, WritesWithTheMotorInWriteMode) {
  ASSERT_TRUE(insert_card_track(sim, nullptr, HYSTER_TRACK_WORDS, true));
  run("reg=c 7; reg=c 1", 2);
  EXPECT_EQ(state()->writing, 1);
  EXPECT_EQ(state()->write_pulse, 1);  // the motor runs
  for (int i = 0; i < HYSTER_TRACK_WORDS; i++) {
    ASSERT_TRUE(nut_test_load(sim, "nop; data=c"));
    // Stops after the nop, so that C can be given its value just before data=c runs.
    nut_test_run(sim, 1);
    nut_test_set_digits(cpu->c, (uint64_t)i << 24);
    nut_test_run(sim, 1);
  }
  EXPECT_EQ(state()->word[33], 33u);
  EXPECT_EQ(state()->inserted, 0);
}

TEST_F(Hyster, WriteProtectedCard) {
  ASSERT_TRUE(insert_card_track(sim, track.data(), track.size(), false));
  run("reg=c 5", 1);
  EXPECT_EQ(cpu->ext_flag[1], 1);
  // C is filled with its highest digits, so a write that got through would change word 0, which
  // holds 0x0ABC000.
  run("reg=c 7; reg=c 1; c=0 w; c=c-1 w; data=c", 5);
  EXPECT_EQ(state()->word[0], track[0]);
  EXPECT_EQ(state()->position, 0u);
  // A writable card reports no protection.
  TearDown();
  SetUp();
  ASSERT_TRUE(insert_card_track(sim, track.data(), track.size(), true));
  // The same register write that gave 1 for the protected card gives 0 here, so the flag follows
  // the card.
  run("reg=c 5", 1);
  EXPECT_EQ(cpu->ext_flag[1], 0);
}

TEST_F(Hyster, RegisterWritesSetTheFlag) {
  // Register 11 answers by state: 1 when idle, 0 while reading with the motor on, and in write
  // mode the pulse, which it consumes, so a second write of 11 gives 0.
  struct {
    const char* name;
    bool inserted, motor;
    const char* statements;
    int count;
    uint8_t flag;
  } cases[] = {
      {"9 with a card", true, false, "reg=c 9", 1, 1},
      {"9 without", false, false, "reg=c 9", 1, 0},
      {"7 without a card", false, false, "reg=c 7", 1, 0},
      {"11 idle", false, false, "reg=c 11", 1, 1},
      {"11 reading, motor on", true, true, "reg=c 3; reg=c 11", 2, 0},
      {"11 not reading, motor on", true, true, "reg=c 0; reg=c 11", 2, 1},
      {"11 write mode reports the pulse", true, true, "reg=c 1; reg=c 11", 2, 1},
      {"11 write mode, pulse taken", true, true, "reg=c 1; reg=c 11; reg=c 11", 3, 0},
      {"13", true, false, "reg=c 9; reg=c 13", 2, 0},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    if (c.inserted) {
      ASSERT_TRUE(insert_card_track(sim, track.data(), track.size(), true));
    }
    if (c.motor) run("reg=c 7", 1);
    run(c.statements, c.count);
    EXPECT_EQ(cpu->ext_flag[1], c.flag) << c.name;
    // The chip keeps its own copy of the flag, which must agree with the processor's.
    EXPECT_EQ(state()->flag, c.flag) << c.name;
  }
}

TEST_F(Hyster, InsertWakesASleepingProcessor) {
  install_chip_record(sim, nullptr, &listener, nullptr);
  woken = 0;
  // Put to sleep by hand; the insertion has to set awake again and send one wake event to the
  // listener.
  cpu->awake = 0;
  ASSERT_TRUE(insert_card_track(sim, track.data(), track.size(), true));
  EXPECT_EQ(cpu->awake, 1);
  EXPECT_EQ(woken, 1);
  // Awake already: no wake event.
  run("reg=c 12", 1);
  ASSERT_TRUE(insert_card_track(sim, track.data(), track.size(), true));
  EXPECT_EQ(woken, 1);
}

TEST_F(Hyster, RemovalUnhooksTheReader) {
  sim_remove_chip(sim, chip);
  EXPECT_EQ(reader_chip_state(sim), nullptr);
  // The address must be released as well, or a program selecting it would still reach the removed
  // reader.
  EXPECT_FALSE(cpu->pf_present[HYSTER_PF_ADDR]);
  EXPECT_FALSE(insert_card_track(sim, track.data(), track.size(), true));
}

}  // namespace
