// sim_advance while the run loop watches for the idle loop of a family whose
// bursts do not end at the idle address (the Nut): the run ends at the first
// multiple of 32 steps at which the machine is waiting, in bursts and step
// by step alike, and at once when it is waiting already.
#include <gtest/gtest.h>

#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_idle.h"
#include "core/sim/sim_ops.h"
#include "core/sim/arch.h"

namespace {

TEST(SimAdvanceWatch, EndsAtTheFirstWaitingTestAfterTheIdleAddress) {
  const struct {
    const char* what;
    bool watch;
    bool steps;             // step by step (a run-to that never arrives), not in bursts
    uint32_t start;         // the words from here to the idle address 412 are no-operations
    uint64_t quiet_until;   // waiting while the cycle count has not passed this
    int64_t expected;
  } rows[] = {
      {"not watched", false, false, 253, 0, 1000},
      {"the idle word is the 160th", true, false, 253, 0, 160},
      {"the idle word is the 161st", true, false, 252, 0, 192},
      {"step by step, the 160th", true, true, 253, 0, 160},
      {"step by step, the 161st", true, true, 252, 0, 192},
      {"waiting already", true, false, 253, 5, 0},
      {"waiting already, not watched", false, false, 253, 5, 1000},
  };
  for (const auto& r : rows) {
    sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
    ASSERT_NE(sim, nullptr);
    sim_apply_idle_rows(sim, "41cx");
    ASSERT_EQ(sim->idle_address, 412);
    ASSERT_TRUE(nut_test_load(sim, "nop"));
    nut_cpu_of_sim(sim)->pc = (uint16_t)r.start;
    sim->cycle_count = 1;
    sim->quiet_until = r.quiet_until;
    if (r.steps) {
      sim->run_to_flag = true;
      sim->run_to_address = 4000;
      sim->run_to_bank = 0;
    }
    sim->stop_when_waiting = r.watch;
    sim_start(sim);
    sim_advance(sim, 1000);
    EXPECT_EQ((int64_t)(sim->cycle_count - 1), r.expected) << r.what;
    EXPECT_TRUE(sim_running(sim)) << r.what;
    sim_quit(sim);
  }
}

}  // namespace
