// What the debugger reads through the families' debug facts: the rotating
// two-level return stacks of the ACT and the Cricket, the Cricket's sleep
// in Step N and the command mask, and the report layout of each family.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cricket/testsupport/cricket_fixture.h"
#include "core/sim/sim.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "debugger/cpu_report.h"
#include "debugger/execution_control.h"

namespace {

struct stack_case_t {
  int sp;
  uint32_t most_recent, older;
};
// The most recent return is at sp + 1 (mod 2), the older one at sp.
const stack_case_t stack_cases[] = {{0, 0x222, 0x111}, {1, 0x111, 0x222}};

TEST(FamilyFacts, ActReturnStackRotatesAroundSp) {
  for (const stack_case_t& c : stack_cases) {
    woodstock_fixture_t fx;
    ASSERT_TRUE(woodstock_open(&fx, "loop: go to loop\n"));
    fx.st->stack[0] = 0x111;
    fx.st->stack[1] = 0x222;
    fx.st->sp = c.sp;
    debug_target_t target;
    target.sim = fx.sim;
    EXPECT_EQ(return_stack_entry(&target, 0), c.most_recent) << c.sp;
    EXPECT_EQ(return_stack_entry(&target, 1), c.older) << c.sp;
    woodstock_close(&fx);
  }
}

TEST(FamilyFacts, CricketReturnStackAndSleep) {
  for (const stack_case_t& c : stack_cases) {
    cricket_fixture_t fx;
    ASSERT_TRUE(cricket_open(&fx, "idle: sleep\n go to idle\n"));
    fx.st->stack[0] = 0x111;
    fx.st->stack[1] = 0x222;
    fx.st->sp = (uint8_t)c.sp;
    debug_target_t target;
    target.sim = fx.sim;
    EXPECT_EQ(return_stack_entry(&target, 0), c.most_recent) << c.sp;
    EXPECT_EQ(return_stack_entry(&target, 1), c.older) << c.sp;

    // Asleep: Step N runs nothing and only Run and Run to cursor are offered.
    fx.st->sleeping = 1;
    uint32_t mask = debugger_command_mask(&target, DEBUGGER_MODE_MACHINE, false, 1);
    EXPECT_TRUE(mask & 1u << DEBUGGER_RUN);
    EXPECT_FALSE(mask & 1u << DEBUGGER_INTO);
    EXPECT_EQ(debugger_step_n(&target, 3), 0u);
    fx.st->sleeping = 0;
    EXPECT_TRUE(debugger_command_mask(&target, DEBUGGER_MODE_MACHINE, false, 1) & 1u << DEBUGGER_INTO);
    EXPECT_EQ(debugger_step_n(&target, 1), 1u);
    cricket_close(&fx);
  }
}

TEST(FamilyFacts, EachFamilyReportsItsOwnProcessorSection) {
  std::vector<char> text(65536);
  woodstock_fixture_t ws;
  ASSERT_TRUE(woodstock_open(&ws, "loop: go to loop\n"));
  debug_target_t target;
  target.sim = ws.sim;
  cpu_state_report(&target, text.data(), text.size());
  EXPECT_NE(std::string(text.data()).find("[CPU ACT]\r\n"), std::string::npos);
  EXPECT_NE(std::string(text.data()).find("[RPN stack]"), std::string::npos);
  woodstock_close(&ws);

  cricket_fixture_t cr;
  ASSERT_TRUE(cricket_open(&cr, "idle: sleep\n go to idle\n"));
  target.sim = cr.sim;
  cpu_state_report(&target, text.data(), text.size());
  EXPECT_NE(std::string(text.data()).find("[CPU Cricket]"), std::string::npos);
  EXPECT_EQ(std::string(text.data()).find("[RPN stack]"), std::string::npos);
  cricket_close(&cr);
}

}  // namespace
