/*
 * Judges from the cycle count whether the firmware is waiting, and turns elapsed time into steps.
 * The waiting test tries the idle window first, then the quiet count, and asks the processor table
 * last. The idle fields come from sim_apply_idle_rows.
 */
#include "core/sim/sim_idle.h"

#include "core/sim/sim_ops.h"
#include "core/util/clock.h"

constexpr int64_t REALTIME_MAX_STEPS = 5000;

bool sim_has_idle_rows(const sim_t* sim) {
  // The "none" values (-1) are not rows: only a model with an idle address
  // and a window, or with the second address, has one.
  bool row = sim->idle_address >= 0 && sim->idle_window > 0;
  return row || sim->idle_address2 >= 0 || sim->idle_address2_flag;
}

bool sim_in_idle_window(const sim_t* sim) {
  if (sim->idle_seen_at < 0 || sim->idle_window <= 0) return false;
  if (sim->cycle_count < (uint64_t)sim->idle_seen_at) return false;
  return sim->cycle_count - (uint64_t)sim->idle_seen_at <= (uint64_t)sim->idle_window;
}

bool sim_is_waiting(sim_t* sim) {
  if (sim_in_idle_window(sim) || sim->quiet_until >= sim->cycle_count) return true;
  const processor_ops_t* ops = sim_ops(sim);
  return ops->is_waiting && ops->is_waiting(sim);
}

void sim_run_realtime(sim_t* sim) {
  uint64_t now = get_microseconds();
  uint64_t since = now > *sim->time_record ? now - *sim->time_record : 0;
  double due = (double)since * sim->instruction_rate_us;
  // Compared as a double before the cast, which could overflow after a long pause. At 0.0035 steps
  // per microsecond, 20000 microseconds give 70 steps; a fraction is dropped.
  int64_t n = due >= REALTIME_MAX_STEPS ? REALTIME_MAX_STEPS : (int64_t)due;
  const processor_ops_t* ops = sim_ops(sim);
  for (int64_t i = 0; i < n && sim->run_flag; i++) {
    sim_advance(sim, 1);
    if (ops->at_instruction_boundary && !ops->at_instruction_boundary(sim)) break;
  }
  *sim->time_record = now;
}
