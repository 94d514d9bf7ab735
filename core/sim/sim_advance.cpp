// The run loop's inner part: up to n execution steps with the debugger's
// stop tests before each and the pending device stop after each. A family
// with a burst slot runs the stretches that nothing watches step by step in
// bursts, which stop before any address with a breakpoint; the stop test
// then runs for that one step as it does for every step without the slot.
// While the run loop watches for the idle loop (stop_at_idle), a step at the
// idle address ends the call; where the family's bursts do not stop there
// (stop_when_waiting), the call ends at the first multiple of
// SIM_WAIT_TEST_STEPS steps at which the machine is waiting.
#include <cstdint>

#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "core/sim/sim_idle.h"
#include "core/sim/sim_ops.h"

static void advance_stop(sim_t* sim) {
  sim_cancel_stepping(sim);
  sim->debugger_stops++;
  sim_stopwatch_stop(sim);
  sim->run_flag = 0;
}

// Whether the debugger stops the run before the next step.
static bool stop_before_step(sim_t* sim, const processor_ops_t* ops) {
  if (sim->pass_once_flag) {
    int32_t a = breakpoint_current_address(sim);
    if ((uint32_t)a != sim->pass_once_address || sim_effective_bank(sim, (uint32_t)a) != sim->pass_once_bank)
      sim->pass_once_flag = false;
  }
  if (sim->pass_once_flag) return false;
  sim_recorder_t* rec = sim->recorder;
  if (rec && sim_recorder_stepping(rec) && ops->at_instruction_boundary && ops->at_instruction_boundary(sim)) {
    int32_t a = breakpoint_current_address(sim);
    if (sim_usercode_step_check(sim, (uint32_t)a)) return true;
  }
  return (sim->run_to_flag || sim->breakpoint_count) && sim_breakpoint_hit(sim);
}

// One execution step with the stop tests; false when the run stopped before it.
static bool advance_one_step(sim_t* sim, const processor_ops_t* ops) {
  if ((sim->pass_once_flag || sim->recorder || sim->run_to_flag || sim->breakpoint_count) &&
      stop_before_step(sim, ops)) {
    advance_stop(sim);
    return false;
  }
  sim->executing = true;
  bool done = ops->execute_cycle(sim);
  sim->executing = false;
  if (done) sim->pass_once_flag = false;
  sim_recorder_t* rec = sim->recorder;
  if (rec && rec->device_stop_pending && ops->at_instruction_boundary && ops->at_instruction_boundary(sim)) {
    rec->device_stop_pending = 0;
    advance_stop(sim);
  }
  return true;
}

void sim_advance(sim_t* sim, int64_t n) {
  if (!sim->run_flag || sim->hold_flag) return;
  const processor_ops_t* ops = sim_ops(sim);
  if (!ops->execute_cycle) return;
  // The step count at which the waiting test comes next: never unless asked.
  int64_t test_at = INT64_MAX;
  if (sim->stop_when_waiting) {
    if (sim_is_waiting(sim)) return;
    test_at = SIM_WAIT_TEST_STEPS;
  }
  sim->run_slices++;
  for (int64_t i = 0; i < n && sim->run_flag;) {
    if (ops->run_burst && !sim->pass_once_flag && !sim->recorder && !sim->run_to_flag) {
      const int64_t end = test_at < n ? test_at : n;
      sim->executing = true;
      i += ops->run_burst(sim, end - i, sim_breakpoint_map(sim));
      sim->executing = false;
      if (i >= n || !sim->run_flag) return;
      if (sim->stop_at_idle && sim_idle_just_seen(sim)) return;
      if (i >= test_at) {
        if (sim_is_waiting(sim)) return;
        test_at = i + SIM_WAIT_TEST_STEPS;
        continue;
      }
    }
    if (!advance_one_step(sim, ops)) return;
    i++;
    if (sim->stop_at_idle && sim_idle_just_seen(sim)) return;
    if (i >= test_at) {
      if (sim_is_waiting(sim)) return;
      test_at = i + SIM_WAIT_TEST_STEPS;
    }
  }
}
