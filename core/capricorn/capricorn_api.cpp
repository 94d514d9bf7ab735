// The HP-75 services that the layers above call with a simulator.
#include "core/capricorn/capricorn.h"
#include "core/capricorn/hp75_clock.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_run.h"

namespace {

// Turns calls made with a simulator into reads and changes of its HP-75 machine record, looked up
// afresh in each call. Without a machine, setters do nothing and queries answer false. Key input
// enters the key FIFO, while held and latched modifiers are separate flags in the record. Matrix
// presses and the waiting test also need the machine up and out of deep sleep, which this helper
// checks.
hp75_machine_t* on_machine(sim_t* sim) {
  hp75_machine_t* m = capricorn_machine(sim);
  return m && m->up && !m->deep_sleep ? m : nullptr;
}

}  // namespace

void capricorn_press_key(sim_t* sim, int32_t code, bool shift, bool ctl) {
  hp75_machine_t* m = on_machine(sim);
  if (!m || code < 0 || code >= 128) return;
  // The modifiers travel inside the entry: code 5 with SHIFT queues HP75_KEY_MATRIX | 5 |
  // HP75_KEY_SHIFT. The record's own held and latched flags are not consulted.
  hp75_fifo_push(m, HP75_KEY_MATRIX | (uint32_t)code | (shift ? (uint32_t)HP75_KEY_SHIFT : 0u) |
                        (ctl ? (uint32_t)HP75_KEY_CTL : 0u));
  m->batch_countdown = 0;
}

void capricorn_queue_key(sim_t* sim, int32_t value) {
  // Not on_machine: a machine in deep sleep must still be reachable here, or 128 could not power
  // it on.
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m || !m->up || value <= 0 || value > 0xFFFF) return;
  if (m->deep_sleep) {
    if (value == 128) {
      hp75_power_on(m);
      m->poll_countdown = 0;
    }
    // While off nothing is queued: 128 is used up by the power-on and other values are dropped.
    return;
  }
  hp75_fifo_push(m, (uint32_t)value);
  m->batch_countdown = 0;
}

void capricorn_set_modifiers(sim_t* sim, bool shift_held, bool ctl_held) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m) return;
  m->shift_held = shift_held;
  m->ctl_held = ctl_held;
}

// Held flags stay, so capricorn_modifier_active can still answer true afterwards.
void capricorn_clear_latches(sim_t* sim) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (m) m->shift_latched = m->ctl_latched = false;
}

bool capricorn_modifier_active(sim_t* sim, int32_t code) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m) return false;
  if (code == 128 || code == 131) return m->shift_latched || m->shift_held;
  if (code == 129) return m->ctl_latched || m->ctl_held;
  return false;
}

void capricorn_advance_clock(sim_t* sim, double seconds) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (m) hp75_advance_timer(m, seconds);
}

void capricorn_set_host_timed(sim_t* sim, bool on) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (m) m->host_timed = on;
}

void capricorn_arm_clock_prompt(sim_t* sim) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (m) m->clock_prompt_armed = true;
}

void capricorn_disarm_clock_prompt(sim_t* sim) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (m) m->clock_prompt_armed = false;
}

bool capricorn_clock_from_host(sim_t* sim) {
  hp75_machine_t* m = capricorn_machine(sim);
  hp75_date_t d;
  double microseconds = 0;
  if (!m || !m->up || !hp75_host_date(&d, &microseconds)) return false;
  return hp75_machine_clock_from_host(m, &d, microseconds);
}

bool capricorn_waiting(sim_t* sim) {
  hp75_machine_t* m = on_machine(sim);
  // A key still queued during light sleep counts as not waiting.
  return m && m->light_sleep && hp75_fifo_empty(m);
}
