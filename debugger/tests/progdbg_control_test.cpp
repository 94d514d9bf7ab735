// The program debugger's hold on the calculator's keys: R/S and the 34C's
// two-key SST (25 24) while stopped at a step, the keys it lets through
// otherwise, the requests that press keys on an idle calculator and the run
// resumed after a key-started step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/debug/sim_recorder.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "debugger/progdbg_control.h"
#include "debugger/usercode.h"
#include "programs/keyrun/key_calc.h"

namespace {

// A calculator of the 34C's keys around a test machine: presses are logged.
struct fake_window {
  sim_t* sim = nullptr;
  std::vector<int32_t> pressed;
};

void op_key(void* owner, int32_t code, bool down) {
  if (down) ((fake_window*)owner)->pressed.push_back(code);
}
void op_run(void* owner, int64_t n) { sim_advance(((fake_window*)owner)->sim, n); }
const char* op_model(void*) { return "34c"; }
bool op_has_button(void*, int32_t) { return true; }
uint32_t op_rate(void*) { return 1200; }

const key_calc_ops_t ops = {
    .key = op_key, .run = op_run, .model = op_model, .has_button = op_has_button, .instruction_rate = op_rate};

struct progdbg_keys : testing::Test {
  fake_window window;
  key_calc_t calc;
  sim_recorder_t* rec = nullptr;
  void SetUp() override {
    vcd_builder_t b;
    nut_program_t program;
    program.words[0] = 0;
    nut_test_definition(&b, "voyager", "34c", 220000.0, program, 64);
    std::string text = vcd_text(&b);
    window.sim = sim_init_memory("34c.vcd", text.data(), text.size(), nullptr, nullptr);
    ASSERT_NE(window.sim, nullptr);
    calc.sim = window.sim;
    calc.owner = &window;
    calc.ops = &ops;
    // The 34C's row, attached as if its firmware matched it.
    rec = sim_recorder_create(window.sim);
    rec->program_memory = usercode_desc_find(window.sim);
    ASSERT_NE(rec->program_memory, nullptr);
  }
  void TearDown() override { sim_quit(window.sim); }
  void stop_at_step() {
    sim_stop(window.sim);
    rec->stop_decided = 1;
    rec->in_step = 1;
  }
};

TEST_F(progdbg_keys, StoppedAtAStepTheSstPairStepsOnce) {
  stop_at_step();
  EXPECT_TRUE(progdbg_take_key(&calc, 25));  // swallowed, waiting for the second key
  EXPECT_TRUE(rec->pair_key_seen);
  EXPECT_FALSE(sim_running(window.sim));
  EXPECT_TRUE(progdbg_take_key(&calc, 24));
  EXPECT_FALSE(rec->pair_key_seen);
  EXPECT_EQ(rec->step_mode, 1);
  EXPECT_TRUE(sim_running(window.sim));
  EXPECT_TRUE(window.pressed.empty());  // at a step the start is enough
}

TEST_F(progdbg_keys, StoppedAtAStepRsRunsAndOtherKeysPass) {
  stop_at_step();
  EXPECT_FALSE(progdbg_take_key(&calc, 11));
  EXPECT_FALSE(sim_running(window.sim));
  EXPECT_TRUE(progdbg_take_key(&calc, 25));
  EXPECT_TRUE(progdbg_take_key(&calc, 74));  // R/S after a lone 25: the pair is forgotten
  EXPECT_FALSE(rec->pair_key_seen);
  EXPECT_EQ(rec->step_mode, 0);
  EXPECT_TRUE(sim_running(window.sim));
  EXPECT_FALSE(rec->stop_decided);
}

TEST_F(progdbg_keys, RunningTheKeysGoToTheCalculator) {
  sim_start(window.sim);
  EXPECT_FALSE(progdbg_take_key(&calc, 25));
  EXPECT_FALSE(progdbg_take_key(&calc, 24));
  EXPECT_TRUE(rec->key_started_step);  // the calculator's own SST started this step
  EXPECT_FALSE(progdbg_take_key(&calc, 74));
  EXPECT_FALSE(rec->key_started_step);
  // While a step is under way nothing is looked at.
  rec->in_step = 1;
  rec->pair_key_seen = 0;
  EXPECT_FALSE(progdbg_take_key(&calc, 25));
  EXPECT_FALSE(rec->pair_key_seen);
  // Without the program-memory map the debugger takes nothing.
  rec->in_step = 0;
  stop_at_step();
  rec->program_memory = nullptr;
  EXPECT_FALSE(progdbg_take_key(&calc, 74));
}

TEST_F(progdbg_keys, RequestsOnAnIdleCalculatorPressItsKeys) {
  sim_stop(window.sim);
  ASSERT_TRUE(progdbg_request(&calc, 1, 0));
  EXPECT_EQ(window.pressed, (std::vector<int32_t>{25, 24}));
  EXPECT_TRUE(rec->key_started_step);
  EXPECT_EQ(rec->step_mode, 0);
  window.pressed.clear();
  ASSERT_TRUE(progdbg_request(&calc, 0, 0));
  EXPECT_EQ(window.pressed, (std::vector<int32_t>{74}));
  EXPECT_FALSE(rec->key_started_step);
  EXPECT_FALSE(progdbg_request(&calc, 3, 0));  // out at depth 0
}

TEST_F(progdbg_keys, ARunAskedDuringAKeyStartedStepResumesWithRs) {
  stop_at_step();
  rec->key_started_step = 1;
  ASSERT_TRUE(progdbg_take_key(&calc, 74));
  EXPECT_TRUE(rec->run_pending[0]);
  // Not while the step is under way.
  progdbg_resume(&calc);
  EXPECT_TRUE(window.pressed.empty());
  rec->in_step = 0;
  progdbg_resume(&calc);
  EXPECT_EQ(window.pressed, (std::vector<int32_t>{74}));
  EXPECT_FALSE(rec->run_pending[0]);
}

}  // namespace
