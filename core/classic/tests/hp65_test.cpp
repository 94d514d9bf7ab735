// HP-65 program memory, program flags and the latched ROM and group selects.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/chips/chip.h"
#include "core/classic/testsupport/classic_fixture.h"

namespace {

// Opens the HP-65 variant for each test. Program memory is a row of codes with the top code at
// position 0 and a pointer code among the steps; the tests lay out that row, run an instruction
// and look at the row again.
class Hp65 : public ::testing::Test {
 protected:
  void SetUp() override { classic_fixture_open(&fx, CLASSIC_VARIANT_HP65); }
  void TearDown() override { classic_fixture_close(&fx); }
  // Runs one memory instruction (loaded at the current pc).
  void run(const char* text) {
    // Assembles at the place where the CPU will fetch next, so successive calls carry on from each
    // other even after a ROM or group change. Group 1, ROM 3, pc 050 gives 2048 + 768 + 40 = 2856,
    // written in decimal.
    std::string src = ".org " + std::to_string(fx.cpu->group * 2048 + fx.cpu->rom * 256 + fx.cpu->pc) + "\n" + text;
    ASSERT_TRUE(classic_fixture_load(&fx, src.c_str())) << text;
    classic_fixture_run(&fx, 1);
  }
  // Memory from position 0: the top code, then the given codes, zeros after.
  void set_memory(std::vector<uint8_t> codes) {
    // Clearing also removes the pointer that opening the fixture put at position 1, so a test that
    // needs one must include HP65_CODE_POINTER in its codes. At most HP65_PROGRAM_MAX - 1 codes
    // fit after the top code.
    memset(fx.cpu->hp65_program, 0, sizeof fx.cpu->hp65_program);
    fx.cpu->hp65_program[0] = HP65_CODE_TOP;
    for (size_t i = 0; i < codes.size(); i++) fx.cpu->hp65_program[i + 1] = codes[i];
  }
  uint8_t* mem() { return fx.cpu->hp65_program; }
  classic_fixture_t fx{};
};

TEST_F(Hp65, ResetInitializesTheMemory) {
  classic_state_t* cpu = fx.cpu;
  EXPECT_EQ(cpu->ram_max, 100);
  EXPECT_EQ(cpu->hp65_length, 102);
  EXPECT_EQ(mem()[0], 63);
  EXPECT_EQ(hp65_find_pointer(cpu), 1);
  EXPECT_EQ(cpu->hp65_buffer, 63);
  EXPECT_EQ(cpu->hp65_end, 0);
  EXPECT_EQ(cpu->hp65_busy, 7);
  ASSERT_TRUE(classic_fixture_load(&fx, "loop: go to loop\n"));
  // The busy count starts at 7 and drops by one per instruction. Flag 5 is still 0 after six and
  // is set by the seventh, which brings the count to 0.
  classic_fixture_run(&fx, 6);
  EXPECT_EQ(cpu->hp65_flags[5], 0);
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(cpu->hp65_flags[5], 1);
  EXPECT_EQ(cpu->hp65_busy, 0);
}

// The buffer code goes in where the pointer was, and the pointer and all after it move up one: 12
// goes from position 2 to 3, and the 077 at position 101 falls out.
TEST_F(Hp65, InsertAtTheTopPushesTheLastStepOut) {
  mem()[2] = 12;
  mem()[101] = 077;
  fx.cpu->hp65_buffer = 25;
  run("memory insert");
  EXPECT_EQ(mem()[1], 25);
  EXPECT_EQ(hp65_find_pointer(fx.cpu), 2);
  EXPECT_EQ(mem()[3], 12);
  EXPECT_EQ(mem()[101], 0);  // the old last step is gone
  EXPECT_EQ(fx.cpu->hp65_buffer, 25);
  EXPECT_EQ(fx.cpu->hp65_busy, 10);
}

TEST_F(Hp65, InsertWithThePointerAtTheEndOnlyRestartsTheBusyCount) {
  set_memory({1, 2});
  // These codes hold no pointer; it is put at position 101 by hand, where no place is left behind
  // it. The memory must stay as it is, and the busy count becomes 5, not the 10 of a real insert.
  mem()[101] = HP65_CODE_POINTER;
  mem()[2] = 5;
  std::vector<uint8_t> before(mem(), mem() + HP65_PROGRAM_MAX);
  run("memory insert");
  EXPECT_EQ(std::vector<uint8_t>(mem(), mem() + HP65_PROGRAM_MAX), before);
  EXPECT_EQ(fx.cpu->hp65_busy, 5);
}

TEST_F(Hp65, PointerAdvance) {
  // The pointer changes places with the step after it, and that step is copied to the buffer.
  set_memory({HP65_CODE_POINTER, 5, 6});
  run("pointer advance");
  EXPECT_EQ(mem()[1], 5);
  EXPECT_EQ(hp65_find_pointer(fx.cpu), 2);
  EXPECT_EQ(fx.cpu->hp65_buffer, 5);
  EXPECT_EQ(fx.cpu->hp65_busy, 7);

  set_memory({});
  // Fills positions 1 to 99 with codes that are not 0. Position 1 gets 2, which is the value
  // looked for at position 2 once the pointer is back at the top.
  for (int i = 1; i < 100; i++) mem()[i] = (uint8_t)(i % 40 + 1);
  mem()[100] = HP65_CODE_POINTER;
  mem()[101] = 9;
  run("pointer advance");  // onto the last position
  EXPECT_EQ(hp65_find_pointer(fx.cpu), 101);
  EXPECT_EQ(fx.cpu->hp65_end, 3);  // at the last position, which is not empty
  // With hp65_end at 3, "end -> a" puts 1 in digit 0 of A and also sets flag 2.
  run("end -> a");
  EXPECT_EQ(fx.cpu->a[0], 1);
  EXPECT_EQ(fx.cpu->hp65_flags[2], 1);

  // Putting the pointer back at position 1 moves all steps up by one, so the 9 that had dropped to
  // position 100 returns to 101.
  run("pointer advance");  // past the end: back to the top
  EXPECT_EQ(hp65_find_pointer(fx.cpu), 1);
  EXPECT_EQ(mem()[2], 2);  // the old first step
  EXPECT_EQ(mem()[101], 9);
  EXPECT_EQ(fx.cpu->hp65_buffer, 63);
  EXPECT_EQ(fx.cpu->hp65_end, 1);  // the last position holds a step
}

TEST_F(Hp65, DeleteRemovesTheStepBeforeThePointer) {
  // The 8 goes and the rest closes up. The buffer then holds the step now before the pointer, the
  // 7.
  set_memory({7, 8, HP65_CODE_POINTER, 9});
  run("memory delete");
  EXPECT_EQ(mem()[1], 7);
  EXPECT_EQ(mem()[2], HP65_CODE_POINTER);
  EXPECT_EQ(mem()[3], 9);
  EXPECT_EQ(fx.cpu->hp65_buffer, 7);
  EXPECT_EQ(fx.cpu->hp65_busy, 10);

  set_memory({HP65_CODE_POINTER, 4});  // at the top nothing is deleted
  // Set to 0 so that the 10 below shows that the count restarts even with nothing to delete.
  fx.cpu->hp65_busy = 0;
  run("memory delete");
  EXPECT_EQ(mem()[1], HP65_CODE_POINTER);
  EXPECT_EQ(mem()[2], 4);
  EXPECT_EQ(fx.cpu->hp65_busy, 10);
}

TEST_F(Hp65, SearchForLabelPutsThePointerBehindIt) {
  // A label is two codes, the label code and then the name that is compared with the buffer.
  // Taking the pointer out moves the steps down one, so it ends at position 4, behind the 20.
  set_memory({HP65_CODE_POINTER, 1, HP65_CODE_LABEL, 20, 2});
  fx.cpu->hp65_buffer = 20;
  run("search for label");
  EXPECT_EQ(mem()[1], 1);
  EXPECT_EQ(mem()[2], HP65_CODE_LABEL);
  EXPECT_EQ(mem()[3], 20);
  EXPECT_EQ(mem()[4], HP65_CODE_POINTER);
  EXPECT_EQ(mem()[5], 2);
  EXPECT_EQ(fx.cpu->hp65_buffer, 20);
  EXPECT_EQ(fx.cpu->hp65_busy, 12);

  fx.cpu->hp65_buffer = 21;  // no such label: the pointer goes to the top
  run("search for label");
  EXPECT_EQ(mem()[1], HP65_CODE_POINTER);
  EXPECT_EQ(mem()[4], 20);
}

TEST_F(Hp65, MarkAndSearch) {
  // The mark goes in behind the label that was found, and the length grows from 102 to 103. While
  // there is a mark, hp65_find_pointer returns its position, 7; once it is removed, the pointer is
  // found at 1 again and the 4 moves back from 8 to 7.
  set_memory({HP65_CODE_POINTER, 1, 2, 3, HP65_CODE_LABEL, 20, 4});
  fx.cpu->hp65_buffer = 20;
  run("mark and search");
  EXPECT_EQ(fx.cpu->hp65_length, 103);
  EXPECT_EQ(mem()[7], HP65_CODE_MARK);
  EXPECT_EQ(mem()[8], 4);
  EXPECT_EQ(hp65_find_pointer(fx.cpu), 7);
  EXPECT_EQ(fx.cpu->hp65_busy, 12);

  fx.cpu->hp65_buffer = 30;  // again, for a label that is not there: the mark goes
  run("mark and search");
  EXPECT_EQ(fx.cpu->hp65_length, 102);
  EXPECT_EQ(mem()[7], 4);
  EXPECT_EQ(hp65_find_pointer(fx.cpu), 1);
}

// "fs?c" can only set s11, never clear it. The last two calls test a clear flag with s11 at 0 and
// then at 1, and it must keep its value both times.
TEST_F(Hp65, ProgramFlags) {
  run("1 -> f 3");
  EXPECT_EQ(fx.cpu->hp65_flags[3], 1);
  run("fs?c 3");
  EXPECT_EQ(fx.cpu->s[11], 1);
  EXPECT_EQ(fx.cpu->hp65_flags[3], 0);
  fx.cpu->s[11] = 0;
  run("fs?c 3");  // clear flag: s11 stays as it was
  EXPECT_EQ(fx.cpu->s[11], 0);
  fx.cpu->s[11] = 1;
  run("fs?c 0");
  EXPECT_EQ(fx.cpu->s[11], 1);
}

TEST_F(Hp65, BufferOffsetsTheNextTakenBranch) {
  fx.cpu->hp65_buffer = 5;
  ASSERT_TRUE(classic_fixture_load(&fx,
                                   "buffer -> rom address\n"
                                   "c - 1 -> c[w]\n"         // borrow
                                   "if no carry go to 040\n"  // not taken: the offset waits
                                   "go to 010\n"));
  // C is 0, so the subtraction borrows and the jump at address 2 is not taken. The offset is then
  // added to the next taken target, 010 + 5 = 015 octal, and is used only once.
  classic_fixture_run(&fx, 3);
  EXPECT_EQ(fx.cpu->pc, 3);
  EXPECT_EQ(fx.cpu->hp65_offset, 5);
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->pc, 015);
  EXPECT_EQ(fx.cpu->hp65_offset, 0);
}

TEST_F(Hp65, JumpCapturesItsTargetWhileFlagSevenIsSet) {
  ASSERT_TRUE(classic_fixture_load(&fx, "1 -> f 7\njsb 0123\n"));
  classic_fixture_run(&fx, 2);
  EXPECT_EQ(fx.cpu->pc, 0123);
  // The buffer keeps only six bits of the target: 0123 octal is 83, and 83 % 64 is 19. Flag 7 is
  // cleared, so just one jump is captured.
  EXPECT_EQ(fx.cpu->hp65_buffer, 0123 % 64);
  EXPECT_EQ(fx.cpu->hp65_flags[7], 0);
}

TEST_F(Hp65, DelayedSelectsAreLatchesThatJumpsUse) {
  ASSERT_TRUE(classic_fixture_load(&fx,
                                   "delayed rom 2\n"
                                   "delayed group 1\n"
                                   "nop\n"
                                   "jsb 040\n"));  // jsb takes the rom latch only
  // On this variant a delayed select does not set del_rom_flag and does not expire: it is still in
  // force after the nop.
  classic_fixture_run(&fx, 3);
  EXPECT_EQ(fx.cpu->rom, 0);
  EXPECT_EQ(fx.cpu->group, 0);
  EXPECT_EQ(fx.cpu->del_rom_flag, 0);
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->rom, 2);
  EXPECT_EQ(fx.cpu->group, 0);
  EXPECT_EQ(fx.cpu->pc, 040);
  run("1 -> s0");  // setting s0 takes the group latch
  EXPECT_EQ(fx.cpu->group, 1);
  EXPECT_EQ(fx.cpu->s[0], 1);
  // Clears the group latch by hand, so the group going from 1 to 0 shows that "select rom" takes
  // it. The instruction also writes its own number to the ROM latch.
  fx.cpu->del_group = 0;
  run("select rom 5");
  EXPECT_EQ(fx.cpu->rom, 5);
  EXPECT_EQ(fx.cpu->del_rom, 5);
  EXPECT_EQ(fx.cpu->group, 0);
}

TEST_F(Hp65, GoToTakesBothLatchesAndKeysCaptureTheTarget) {
  ASSERT_TRUE(classic_fixture_load(&fx,
                                   "delayed rom 3\n"
                                   "delayed group 1\n"
                                   "go to 050\n"  // carry clear: taken, with rom and group latches
                                   ".org 05450\n"  // group 1, rom 3, address 050
                                   "1 -> f 7\n"
                                   "keys -> rom address\n"));
  classic_fixture_run(&fx, 3);
  EXPECT_EQ(fx.cpu->group, 1);
  EXPECT_EQ(fx.cpu->rom, 3);
  EXPECT_EQ(fx.cpu->pc, 050);
  // The key code has to arrive before "keys -> rom address" runs, since that instruction jumps to
  // it. Flag 7, set just before, makes the buffer take 0105 % 64 = 5.
  chip_event(fx.sim, fx.cpu->chip, EVENT_KEY, 0105, 1, nullptr);
  classic_fixture_run(&fx, 2);
  EXPECT_EQ(fx.cpu->pc, 0105);
  EXPECT_EQ(fx.cpu->hp65_buffer, 0105 % 64);
  EXPECT_EQ(fx.cpu->hp65_flags[7], 0);
}

TEST_F(Hp65, DataAddressIsTwoDecimalDigits) {
  ASSERT_TRUE(classic_fixture_load(&fx, "c -> data address\nc -> data\n"));
  // C[12] = 4 and C[11] = 2 give 10 * 4 + 2 = 42.
  classic_set_reg(fx.cpu->c, 0x04200000000007);
  classic_fixture_run(&fx, 2);
  EXPECT_EQ(fx.cpu->ram_addr, 42);
  EXPECT_EQ(classic_get_reg(fx.cpu->ram[42]), 0x04200000000007u);
}

TEST_F(Hp65, StatusThreeFollowsFlagZeroExactly) {
  ASSERT_TRUE(classic_fixture_load(&fx, "loop: go to loop\n"));
  // Set by hand to show that s3 is also cleared: each instruction makes it equal to ext_flag[0],
  // whatever it held before.
  fx.cpu->s[3] = 1;
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->s[3], 0);
  fx.cpu->ext_flag[0] = 1;
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->s[3], 1);
}

TEST_F(Hp65, MemoryInitializeRestoresTheEmptyMemory) {
  set_memory({1, 2, HP65_CODE_POINTER, 3});
  // 103 is the length with a mark in memory, so the initialize has to bring back 102 as well as
  // clear the steps.
  fx.cpu->hp65_length = 103;
  run("memory initialize");
  EXPECT_EQ(fx.cpu->hp65_length, 102);
  EXPECT_EQ(mem()[1], HP65_CODE_POINTER);
  for (int i = 2; i < HP65_PROGRAM_MAX; i++) EXPECT_EQ(mem()[i], 0) << i;
  EXPECT_EQ(fx.cpu->hp65_busy, 7);
}

}  // namespace
