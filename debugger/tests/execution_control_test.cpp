/*
 * Drives the debugger's execution commands on short programs and checks where the processor stops
 * and why. A test loads a program, sets the program counter, return stack or sleep state it needs,
 * issues a command or arms a step out, and then reads the processor and the recorder's stop
 * reason. Commands that start a run return while the simulator is still running, so their stop
 * shows only after sim_advance. Most tests use the four-level return stack of the Nut; one uses
 * the Classic, which holds a single return.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/classic/classic_state.h"
#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/classic/testsupport/classic_fixture.h"
#include "core/testsupport/fake_processor.h"
#include "debugger/execution_control.h"

namespace {

// One bit per command, at the position of the command's number, to compare with the mask from
// debugger_command_mask.
enum : uint32_t {
  RUN = 1u << DEBUGGER_RUN,
  BREAK = 1u << DEBUGGER_BREAK,
  INTO = 1u << DEBUGGER_INTO,
  OVER = 1u << DEBUGGER_OVER,
  OUT = 1u << DEBUGGER_OUT,
  CURSOR = 1u << DEBUGGER_TO_CURSOR,
  TOGGLE = 1u << DEBUGGER_TOGGLE,
  SWITCH = 1u << DEBUGGER_SWITCH
};

// Five nested calls below the routine that the step out leaves.
const char* const nested_calls =
    "start: gosub 0x0100\n"
    "       goto start\n"
    ".org 0x0100\n"
    "       gosub 0x0200\n"
    "       rtn\n"
    ".org 0x0200\n"
    "       gosub 0x0300\n"
    "       rtn\n"
    ".org 0x0300\n"
    "       gosub 0x0400\n"
    "       rtn\n"
    ".org 0x0400\n"
    "       gosub 0x0500\n"
    "       rtn\n"
    ".org 0x0500\n"
    "       rtn\n";

struct NutControl : ::testing::Test {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  debug_target_t target;
  void SetUp() override {
    target.sim = sim;
    sim->ops->create_ram(sim, 0, 16);
  }
  void TearDown() override { sim_quit(sim); }
  // Loads the program with the carry clear, so that its first call is taken.
  bool load(const char* source) {
    if (!nut_test_load(sim, source)) return false;
    cpu->carry = 0;
    return true;
  }
};

TEST_F(NutControl, StepOutStopsOnTheFourthNestedCall) {
  ASSERT_TRUE(load( nested_calls));
  // Waits for a return to 0x0002, the word after the two-word call at 0. Arming also starts the
  // simulator.
  sim_arm_step_out(sim, 0, 0x0002);
  ASSERT_TRUE(sim_running(sim));
  sim_advance(sim, 100);
  EXPECT_FALSE(sim_running(sim));
  EXPECT_STREQ(sim_recorder_get(sim)->stop_reason, "Hardware return slot overwritten");
  // The calls enter 0x0100, 0x0200, 0x0300 and 0x0400. The fourth needs the stack level that held
  // the awaited return, so that return can no longer be recognised and the run ends before the
  // fifth call.
  EXPECT_EQ(cpu->pc, 0x0400);  // stopped right after the fourth call
  EXPECT_EQ(sim_halt_count(sim), 1u);
}

TEST_F(NutControl, StepOutReturnsToItsContinuationOrElsewhere) {
  ASSERT_TRUE(load( nested_calls));
  ASSERT_TRUE(nut_test_run_to(sim, 0x0200));  // called from 0x0100
  // From 0x0200 only three more calls follow, to 0x0300, 0x0400 and 0x0500. The awaited return to
  // 0x0102 moves down to the fourth level but is not lost, so the step out completes.
  sim_arm_step_out(sim, 0, 0x0102);
  sim_advance(sim, 100);
  EXPECT_STREQ(sim_recorder_get(sim)->stop_reason, "Returned to continuation");
  EXPECT_EQ(cpu->pc, 0x0102);
  sim->ops->set_pc(sim, 0x0200);
  // The stack really returns to 0x0102 while the step out waits for 0x0999, so the run stops with
  // the other reason.
  cpu->stack[0] = 0x0102;
  sim_arm_step_out(sim, 0, 0x0999);
  sim_advance(sim, 100);
  EXPECT_STREQ(sim_recorder_get(sim)->stop_reason, "Returned to a different address or bank");
}

TEST_F(NutControl, StepNBoundsAndBreakpoints) {
  ASSERT_TRUE(load( "loop: a=a+1 w\n goto loop\n"));
  struct {
    int64_t n;
    uint32_t executed;
  } rows[] = {{0, 0}, {-1, 0}, {100001, 0}, {1, 1}, {5, 5}, {100000, 100000}};
  for (const auto& row : rows) {
    uint64_t before = sim->cycle_count;
    EXPECT_EQ(debugger_step_n(&target, row.n), row.executed) << row.n;
    EXPECT_EQ(sim->cycle_count - before, row.executed) << row.n;
  }
  // A breakpoint at the start does not hold the first step; one ahead does.
  sim->ops->set_pc(sim, 0);
  sim_set_breakpoint(sim, 0);
  // Five steps are asked for, but the loop is two instructions long and comes back to the
  // breakpoint at 0 after two.
  EXPECT_EQ(debugger_step_n(&target, 5), 2u);
  EXPECT_EQ(cpu->pc, 0);
  EXPECT_EQ(debugger_step_n(nullptr, 5), 0u);
  // A sleeping processor executes nothing: stepping ends at once.
  cpu->awake = 0;
  EXPECT_EQ(debugger_step_n(&target, STEP_N_MAX), 0u);
}

TEST(StepN, AFamilyWithoutAnInstructionSlotStepsNothing) {
  // Every slot in this table is null, so stepping must notice the absent instruction function
  // before calling it.
  static const processor_ops_t no_instruction = {};
  sim_t* sim = sim_alloc(ARCH_NUT, &no_instruction);
  debug_target_t target;
  target.sim = sim;
  EXPECT_EQ(debugger_step_n(&target, STEP_N_MAX), 0u);
  sim_quit(sim);
}

TEST_F(NutControl, CommandMaskFollowsRunningSleepingAndTheReturnStack) {
  ASSERT_TRUE(load( "loop: goto loop\n"));
  cpu->stack[0] = 0;
  // A return address of zero counts as no caller, so step out is not offered. Without a cursor
  // row, toggle and run to cursor are left out too.
  EXPECT_EQ(debugger_command_mask(&target, DEBUGGER_MODE_MACHINE, false, 1), SWITCH | RUN | INTO | OVER);
  cpu->stack[0] = 0x0123;
  EXPECT_EQ(debugger_command_mask(&target, DEBUGGER_MODE_MACHINE, true, 1),
            SWITCH | TOGGLE | RUN | INTO | OVER | OUT | CURSOR);
  cpu->awake = 0;
  // A sleeping processor has no next instruction to step, which removes into, over and out; run
  // and run to cursor remain.
  EXPECT_EQ(debugger_command_mask(&target, DEBUGGER_MODE_MACHINE, true, 1), SWITCH | TOGGLE | RUN | CURSOR);
  cpu->awake = 1;
  sim_start(sim);
  EXPECT_EQ(debugger_command_mask(&target, DEBUGGER_MODE_MACHINE, true, 1), BREAK | SWITCH);
  // A command outside the mask is refused when issued as well: toggling is not offered while the
  // simulator runs.
  EXPECT_FALSE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_TOGGLE, 0, 0x10));
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_BREAK, 0, -1));
  EXPECT_FALSE(sim_running(sim));
  // Program steps are not offered by any model yet.
  EXPECT_EQ(debugger_command_mask(&target, DEBUGGER_MODE_PROGRAM, true, 1), 0u);
  EXPECT_FALSE(debugger_control(&target, DEBUGGER_MODE_PROGRAM, DEBUGGER_RUN, 0, 0));
}

TEST_F(NutControl, IntoOverToCursorAndToggle) {
  ASSERT_TRUE(load(
                            "start: gosub sub\n"
                            "       a=a+1 w\n"
                            "       goto start\n"
                            "sub:   a=a+1 w\n"
                            "       a=a+1 w\n"
                            "       rtn\n"));
  // To cursor on the row of the program counter: nothing, and success.
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_TO_CURSOR, 0, 0));
  EXPECT_FALSE(sim_running(sim));
  // Over a call runs until the call returns.
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_OVER, 0, 0));
  // Stepping over a call only starts the run; the stop at the return comes while the simulator is
  // advanced.
  EXPECT_TRUE(sim_running(sim));
  sim_advance(sim, 50);
  EXPECT_FALSE(sim_running(sim));
  // The call takes words 0 and 1, so it returns to 2.
  EXPECT_EQ(cpu->pc, 2);
  // Over a plain instruction is one step.
  uint64_t before = sim->cycle_count;
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_OVER, 0, 2));
  EXPECT_FALSE(sim_running(sim));
  EXPECT_EQ(sim->cycle_count - before, 1u);
  // Into at a breakpoint executes it; toggling the row cycles it.
  sim->ops->set_pc(sim, 0);
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_TOGGLE, 0, 0));
  EXPECT_EQ(sim_breakpoint_count(sim), 1);
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_INTO, 0, 0));
  // `sub` starts at word 4, after the two-word call and two one-word instructions, so the step
  // went into the call.
  EXPECT_EQ(cpu->pc, 4);
  // Over a call that meets a breakpoint inside stops there.
  sim->ops->set_pc(sim, 0);
  // Word 6 is the return at the end of `sub`. The breakpoint at 0 from the toggle above is still
  // set and does not hold back the start of the run.
  sim_set_breakpoint(sim, 6);
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_OVER, 0, 0));
  sim_advance(sim, 50);
  EXPECT_EQ(cpu->pc, 6);
}

TEST_F(NutControl, SwitchSetPcProfileAndOutOfRangeCommands) {
  ASSERT_TRUE(load( "loop: goto loop\n"));
  EXPECT_FALSE(debugger_control(&target, DEBUGGER_MODE_MACHINE, 11, 0, 0));
  EXPECT_FALSE(debugger_control(&target, DEBUGGER_MODE_MACHINE, -1, 0, 0));
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_SWITCH, 0, 0));
  // The last argument is the new state of the switch, 0 for off and 1 for on, and not an address.
  EXPECT_FALSE(sim_breakpoints_enabled(sim));
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_SWITCH, 0, 1));
  EXPECT_TRUE(sim_breakpoints_enabled(sim));
  // A row of -1 means that there is no address to set.
  EXPECT_FALSE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_SET_PC, 0, -1));
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_SET_PC, 0, 0x0000));
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_PROFILE, 0, 1));
  EXPECT_TRUE(sim_recorder_get(sim)->profile_recording);
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_PROFILE, 0, 0));
  EXPECT_FALSE(sim_recorder_get(sim)->profile_recording);
}

// A chip that names the HP-41 timer, for the device-breakpoint mask.
const chip_descriptor_t timer_named = {.name = "Phineas clock", .kind = CHIP_KIND_PHINEAS};

TEST_F(NutControl, DeviceWatchBitsMustBeOffered) {
  ASSERT_TRUE(load( "loop: goto loop\n"));
  EXPECT_EQ(device_break_mask(&target), 0u);
  // With no chip that offers device breakpoints the mask is 0, and any watch request is refused.
  EXPECT_FALSE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_DEVICE_WATCH, 1, 1));
  install_chip_record(sim, nullptr, &timer_named, calloc(1, 8));  // sim_quit frees it
  EXPECT_EQ(device_break_mask(&target), 3u);
  struct {
    // A request must be nonzero and lie wholly within the offered mask 3. The value 5 is refused
    // as a whole because of its bit 4, although bit 1 alone would be accepted.
    int32_t bits;
    bool accepted;
  } rows[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {8, false}, {5, false}};
  for (const auto& row : rows)
    EXPECT_EQ(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_DEVICE_WATCH, row.bits, 1), row.accepted)
        << row.bits;
  sim_recorder_t* rec = sim_recorder_get(sim);
  // Accepted bits add up, and the refused rows after them have changed nothing. Clearing bit 2
  // below then leaves 1.
  EXPECT_EQ(rec->device_watch_mask, 3u);
  EXPECT_TRUE(debugger_control(&target, DEBUGGER_MODE_MACHINE, DEBUGGER_DEVICE_WATCH, 2, 0));
  EXPECT_EQ(rec->device_watch_mask, 1u);

  // Stopped, or not watched: nothing. Watched while running: a stop.
  sim_device_breakpoint(sim, 1);
  EXPECT_EQ(rec->device_fired, 0u);
  sim_start(sim);
  // Only bit 1 is still watched, so an event with bit 2 alone lets the simulator run on.
  sim_device_breakpoint(sim, 2);
  EXPECT_TRUE(sim_running(sim));
  EXPECT_EQ(rec->device_fired, 0u);
  sim_device_breakpoint(sim, 3);
  EXPECT_FALSE(sim_running(sim));
  // The watched bit 1 causes the stop, but the record keeps all the bits of the event, the
  // unwatched one included.
  EXPECT_EQ(rec->device_fired, 3u);
  EXPECT_STREQ(rec->stop_reason, "Device breakpoint");
}

TEST(ClassicControl, StepOutStopsOnTheFirstCallAndReturnStackEntry) {
  classic_fixture_t fx;
  classic_fixture_open(&fx, 0);
  ASSERT_TRUE(classic_fixture_load(&fx,
                                   "start: jsb sub\n"
                                   "       go to start\n"
                                   "sub:   jsb deeper\n"
                                   "       return\n"
                                   "deeper: return\n"));
  debug_target_t target;
  target.sim = fx.sim;
  fx.cpu->ret_pc = 0x05;
  fx.cpu->rom = 2;
  fx.cpu->pc = 0x40;
  // The return register holds only the place within a ROM; the number of the current ROM goes in
  // front, so ROM 2 and 0x05 give 0x205.
  EXPECT_EQ(return_stack_entry(&target, 0), 0x205u);  // the return stays in the current ROM
  fx.cpu->rom = 0;
  fx.cpu->pc = 0;
  // The processor has a single return register, so the first call, at address 0, already
  // overwrites it and ends the step out.
  sim_arm_step_out(fx.sim, 0, 0x01);
  sim_advance(fx.sim, 20);
  EXPECT_FALSE(sim_running(fx.sim));
  EXPECT_STREQ(sim_recorder_get(fx.sim)->stop_reason, "Hardware return slot overwritten");
  classic_fixture_close(&fx);
}

TEST(StepNText, CountTextAndResult) {
  struct {
    const char* text;
    bool ok;
    uint32_t count;
  } rows[] = {{"1", true, 1},       {"100", true, 100}, {"100000", true, 100000}, {"0", false, 0},
              {"100001", false, 0}, {"12a", false, 0},  {"", false, 0},           {" 5", false, 0}};
  for (const auto& row : rows) {
    uint32_t n = 0;
    EXPECT_EQ(step_n_parse_count(row.text, &n), row.ok) << row.text;
    // The count is compared only for accepted texts.
    if (row.ok) {
      EXPECT_EQ(n, row.count);
    }
  }
  char text[64];
  step_n_result_text(3, text, sizeof text);
  EXPECT_STREQ(text, "Stepped 3 instruction(s); paused");
}

}  // namespace
