// What the run loop and the debugger see of the ACT: the idle-loop mark, the
// instruction hook, the debugger record's instruction and call history, and
// breakpoints at instruction boundaries.
#include <gtest/gtest.h>

#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"

namespace {

// The idle address counts only at the first word of an instruction in the
// idle bank.
TEST(WoodstockDebug, IdleLoopMark) {
  struct {
    const char* model;
    const char* program;
    int start;
    int words;
    bool marked;
  } cases[] = {
      {"25", ".org 0277\nnop\nnop\n", 0277, 2, true},                        // 192 = 0300
      {"25c", ".org 0277\nif c[w] = 0\nthen go to 0\n", 0277, 2, false},  // 0300 is a branch target
      {"97", ".org 0244\nnop\n", 0244, 1, true},                             // 164
      {"test", ".org 0300\nnop\n", 0300, 1, false},                          // no idle row
  };
  for (const auto& c : cases) {
    woodstock_fixture_t fx;
    woodstock_options_t o;
    o.model = c.model;
    o.variant = strcmp(c.model, "25c") == 0 ? (uint32_t)WS_VARIANT_CMOS : 0u;
    ASSERT_TRUE(woodstock_open(&fx, c.program, o)) << c.model;
    fx.sim->ops->set_pc(fx.sim, (uint32_t)c.start);
    ws_set_reg(fx.st->c, 1);
    for (int i = 0; i < c.words; i++) fx.sim->ops->execute_cycle(fx.sim);
    EXPECT_EQ(fx.sim->idle_seen_at, c.marked ? (int64_t)c.words - 1 : -1) << c.model;
    woodstock_close(&fx);
  }
  // The 34C idles in bank 1 only.
  for (int bank : {0, 1}) {
    woodstock_fixture_t fx;
    woodstock_options_t o;
    o.model = "34c";
    o.platform = "spice";
    ASSERT_TRUE(woodstock_open(&fx, ".bank 1\n.org 03410\nnop\n", o));  // 1800 = 03410
    fx.st->bank = (uint8_t)bank;
    fx.sim->ops->set_pc(fx.sim, 03410);
    fx.sim->ops->execute_cycle(fx.sim);
    EXPECT_EQ(fx.sim->idle_seen_at, bank ? 0 : -1) << bank;
    woodstock_close(&fx);
  }
}

TEST(WoodstockDebug, RecorderSeesInstructionsCallsAndReturns) {
  woodstock_fixture_t fx;
  ASSERT_TRUE(woodstock_open(&fx, "jsb 3\nif c[w] = 0\nthen go to 5\nreturn\n"));
  sim_recorder_t* rec = sim_recorder_create(fx.sim);
  ASSERT_NE(rec, nullptr);
  int hook_calls = 0;
  sim_set_instruction_hook(fx.sim, [](sim_t*, void* data) { ++*(int*)data; }, &hook_calls);
  woodstock_run(&fx, 2);  // jsb, return
  fx.sim->ops->set_pc(fx.sim, 1);
  woodstock_run(&fx, 1);  // the test and its target: one instruction
  EXPECT_EQ(hook_calls, 3);
  EXPECT_EQ(rec->last_count, 3u);
  const history_entry_t& test = rec->last[(rec->last_pos + RECORDER_RING_SIZE - 1) % RECORDER_RING_SIZE];
  EXPECT_EQ(test.address, 1u);
  EXPECT_EQ(test.word_count, 2u);
  ASSERT_EQ(rec->calls_count, 2u);
  EXPECT_EQ(rec->calls[0].kind, INSTR_KIND_CALL);
  EXPECT_EQ(rec->calls[0].next_address, 3u);
  EXPECT_EQ(rec->calls[1].kind, INSTR_KIND_RETURN);
  EXPECT_EQ(rec->calls[1].next_address, 1u);
  woodstock_close(&fx);
}

// A breakpoint on a branch target never stops between a test and its target.
TEST(WoodstockDebug, BreakpointsStopAtBoundaries) {
  woodstock_fixture_t fx;
  ASSERT_TRUE(woodstock_open(&fx, "nop\nif c[w] = 0\nthen go to 0\nnop\nnop\n"));
  ws_set_reg(fx.st->c, 1);
  sim_set_breakpoint(fx.sim, 2);
  sim_set_breakpoint(fx.sim, 4);
  sim_start(fx.sim);
  sim_advance(fx.sim, 100);
  EXPECT_FALSE(sim_running(fx.sim));
  EXPECT_EQ(fx.st->pc, 4);
  EXPECT_EQ(fx.sim->cycle_count, 4u);
  woodstock_close(&fx);
}

}  // namespace
