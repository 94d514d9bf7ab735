// Nut control flow: calls and returns, the carry between instructions, jumps,
// the return stack, power-off, ROM fetch and load immediate.
#include <gtest/gtest.h>

#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

namespace {

// Keeps the assembled program beside the simulator so that tests can name addresses by label. Many
// programs end in words that jump to themselves: reaching pass or done succeeds, while a wrong
// turn circles at fail until the step limit of nut_test_run_to is used up.
class NutControl : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = nut_test_sim(PLATFORM_COCONUT);
    cpu = nut_cpu_of_sim(sim);
  }
  void TearDown() override { sim_quit(sim); }
  // Valid only once load has filled program.
  uint32_t label(const char* name) { return program.labels.at(name); }
  bool load(const std::string& source) {
    std::string error;
    if (!nut_assemble(source, 0, &program, &error)) {
      // ADD_FAILURE records the assembler's message but does not leave the function, so the false
      // result is what lets the caller's ASSERT_TRUE stop the test.
      ADD_FAILURE() << error;
      return false;
    }
    return nut_program_load(sim, 0, program);
  }
  sim_t* sim = nullptr;
  nut_cpu_t* cpu = nullptr;
  nut_program_t program;
};

TEST_F(NutControl, CallToAZeroWordReturnsAtOnce) {
  ASSERT_TRUE(load(R"(
        nop
        gosub zero
  back: nop
  .org 0x100
  zero: .word 0
        a=a+1 w
  )"));
  nut_test_run(sim, 3);  // nop, the call, the zero word taken as a return
  EXPECT_EQ(cpu->pc, label("back"));
  EXPECT_EQ(cpu->stack[0], 0);
  // One cycle for nop, two for the two-word call and one for the zero word. A stays zero because
  // the a=a+1 behind that word is not reached.
  EXPECT_EQ(sim->cycle_count, 4u);
  EXPECT_EQ(nut_test_digits(cpu->a), 0u);
}

TEST_F(NutControl, AZeroWordReachedByAJumpIsANoOperation) {
  ASSERT_TRUE(load(R"(
        nop
        golong zero
  .org 0x100
  zero: .word 0
  next: nop
  )"));
  nut_test_run(sim, 3);
  EXPECT_EQ(cpu->pc, label("next"));
  // The mark that turns a zero word into a return belongs to calls; after a jump it is clear, and
  // the word is passed over.
  EXPECT_EQ(cpu->xq_nop_return, 0);
}

TEST_F(NutControl, CarryIsConsumedByTheNextWordOnly) {
  // The test's carry reaches the jump right after it; one word later it is gone.
  ASSERT_TRUE(load(R"(
        nop
        a=a+1 w
        ? a#0 w
        ?c goto hit1
        goto fail
  hit1: ? a#0 w
        nop
        ?c goto fail
        goto pass
  fail: goto fail
  pass: goto pass
  )"));
  EXPECT_TRUE(nut_test_run_to(sim, label("pass"), 20));
}

// A long jump takes two words, and an ordinary word uses up the carry. The condition must
// therefore be held over from before the first word, or the jump would fall through to fail.
TEST_F(NutControl, LongTransferSeesTheCarryFromBeforeItsFirstWord) {
  ASSERT_TRUE(load(R"(
        nop
        a=a+1 w
        ? a#0 w
        ?c golong far
        goto fail
  fail: goto fail
  .org 0x2345
  far:  goto far
  )"));
  EXPECT_TRUE(nut_test_run_to(sim, label("far"), 10));
}

TEST_F(NutControl, CountingLoopWithABackwardShortJump) {
  ASSERT_TRUE(load(R"(
        nop
        c=0 w
        pt= 0
        lc 5
        a=c w
  loop: a=a-1 x
        ? a#0 x
        ?c goto loop
  done: goto done
  )"));
  ASSERT_TRUE(nut_test_run_to(sim, label("done"), 100));
  EXPECT_EQ(nut_test_digits(cpu->a), 0u);
  EXPECT_EQ(cpu->p, 13);  // lc at pointer 0 moves it to 13
  // Five words of setup, then five passes of three words. The last pass counts in full, since the
  // jump that is not taken still costs its cycle.
  EXPECT_EQ(sim->cycle_count, 5u + 5u * 3u);
}

TEST_F(NutControl, ReturnStackKeepsFourAndUnderflowsToZero) {
  // Push 1..5 through C digits 6..3, then pop six times into N's digits.
  std::string source = "nop\n";
  // lc writes the digit at the pointer and then moves the pointer down, so pt= 3 has to be
  // repeated for each value. Digit 3 is the lowest of the four that form an address, so lc 5
  // pushes the address 5.
  for (int v = 1; v <= 5; v++) source += "pt= 3\nlc " + std::to_string(v) + "\nstk=c\n";
  ASSERT_TRUE(load(source));
  nut_test_run(sim, 1 + 5 * 3);
  EXPECT_EQ(cpu->stack[0], 5);
  EXPECT_EQ(cpu->stack[3], 2);  // 1 was lost
  uint16_t popped[6];
  for (uint16_t& p : popped) p = nut_stack_pop(cpu);
  EXPECT_EQ(popped[0], 5);
  EXPECT_EQ(popped[3], 2);
  // Pops past the fourth entry give zero, not a repeat of the oldest address.
  EXPECT_EQ(popped[4], 0);
  EXPECT_EQ(popped[5], 0);
}

// The test of A is repeated before the second return because the untaken ?nc rtn has used up the
// first carry.
TEST_F(NutControl, ReturnsAndGotoC) {
  ASSERT_TRUE(load(R"(
        nop
        gosub sub
  back: pt= 6
        lc 3
        lc 2
        lc 1
        lc 0
        goto c
  .org 0x200
  sub:  a=a+1 w
        ? a#0 w
        ?nc rtn
        ? a#0 w
        ?c rtn
  .org 0x3210
  target: goto target
  )"));
  ASSERT_TRUE(nut_test_run_to(sim, label("back"), 10));
  EXPECT_EQ(sim->cycle_count, 1u + 2u + 5u);  // the return on no carry was not taken
  // With the pointer starting at 6, the four lc fill digits 6 to 3 with 3, 2, 1 and 0, which goto
  // c takes as the address 0x3210.
  EXPECT_TRUE(nut_test_run_to(sim, 0x3210, 10));
}

TEST_F(NutControl, PowerOffSleepsOnlyBeforeAZeroWord) {
  ASSERT_TRUE(load(R"(
        nop
        powoff
        .word 5
  awake: powoff
        .word 0
  )"));
  nut_test_run(sim, 2);
  // The word after powoff belongs to it. As 5 is not zero, it is skipped and the processor stays
  // awake.
  EXPECT_EQ(cpu->pc, label("awake"));
  EXPECT_EQ(cpu->awake, 1);
  nut_test_run(sim, 1);
  EXPECT_EQ(cpu->awake, 0);
  EXPECT_EQ(cpu->pc, 0);
  uint64_t cycles = sim->cycle_count;
  // Asleep, the processor reports that nothing ran, and the cycle count stands still.
  EXPECT_FALSE(sim->ops->execute_cycle(sim));
  EXPECT_EQ(sim->cycle_count, cycles);
}

TEST_F(NutControl, RomFetchKeepsThePcAndLoadImmediateAdvancesIt) {
  ASSERT_TRUE(load(R"(
        nop
        pt= 6
        lc 0
        lc 1
        lc 2
        lc 3
        cxisa
  after: ldi 0x2a5
  last: nop
  .org 0x123
        .word 0x3c7
  )"));
  ASSERT_TRUE(nut_test_run_to(sim, label("after"), 20));
  // The fetched word replaces the low three digits of C, while the address in digits 6 to 3 stays
  // as it was.
  EXPECT_EQ(nut_test_digits(cpu->c, 3), 0x3c7u);
  EXPECT_EQ(nut_test_digits(cpu->c + 3, 4), 0x0123u);
  sim->ops->execute_cycle(sim);  // ldi
  sim->ops->execute_cycle(sim);  // its operand
  EXPECT_EQ(cpu->pc, label("last"));
  EXPECT_EQ(nut_test_digits(cpu->c, 3), 0x2a5u);
}

TEST_F(NutControl, GotoKeysAndCEqualsKeys) {
  ASSERT_TRUE(load(R"(
        nop
        c=keys
        goto keys
  )"));
  cpu->key_buf = 0x87;
  nut_test_run(sim, 3);
  EXPECT_EQ(nut_test_digits(cpu->c + 3, 2), 0x87u);
  // goto keys replaces the low byte of the program counter with the key code and keeps the high
  // byte, zero here.
  EXPECT_EQ(cpu->pc, 0x0087);
}

TEST_F(NutControl, IllegalOpcodeIsReportedAndSkipped) {
  ASSERT_TRUE(load("nop\ncon 0x080\nnop\n"));
  testing::internal::CaptureStdout();
  nut_test_run(sim, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "illegal opcode 080 at 0001\n");
  EXPECT_EQ(cpu->pc, 2);
}

TEST_F(NutControl, EndlessPeripheralModeEndsTheInstructionAfterOnePass) {
  // After selpf every word of an empty ROM is 0 (bit 0 clear): the mode never ends.
  ASSERT_TRUE(load("nop\nselpf 3\n"));
  nut_test_run(sim, 1);
  // The call has to come back although the mode is still on; waiting for a word with bit 0 set
  // would loop forever.
  EXPECT_TRUE(sim->ops->execute_instruction(sim));
  EXPECT_EQ(cpu->inst_state, NUT_INST_PERIPHERAL);
}

}  // namespace
