/*
 * Changes the HP-75's plugged-in modules in the order a user would: switch off, change, switch on,
 * settle. Each command finds the machine record, packs its argument and passes a small change
 * function to with_power_cycle, which runs that sequence. Switching off is done by the simulated
 * HP-75 itself, by queueing a key and running instructions until it reaches deep sleep, so it can
 * fail when the machine is busy.
 */
#include "instance/hp75_modules_command.h"

#include <cstdarg>
#include <cstdio>

#include "instance/calc.h"
#include "core/capricorn/capricorn.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_modules.h"
#include "core/capricorn/hp75_run.h"
#include "core/sim/sim.h"
#include "instance/machine_services.h"

namespace {

enum { ROUND = 10000, SHIFT_ATTN = 160 };

// Returns false each time, so a refusal can be worded and returned in one statement.
bool say(char* msg, size_t cap, const char* text) {
  if (msg && cap) snprintf(msg, cap, "%s", text);
  return false;
}

// Runs n instructions even while the window's run is stopped.
void advance(sim_t* sim, int64_t n) {
  // A simulator that was stopped is started just for these instructions and stopped again, which
  // leaves the window's run state as it was.
  bool running = sim_running(sim);
  if (!running) sim_start(sim);
  sim_advance(sim, n);
  if (!running) sim_stop(sim);
}

// `arg` must point to the type the chosen function casts it to, and needs to live only for the
// call; the commands pass the address of a local or a parameter.
typedef bool (*change_fn)(hp75_machine_t* m, const void* arg, char* msg, size_t cap);

// Turns the HP-75 off (unless `keep_on`), makes the change, switches it on
// and lets it settle.
bool with_power_cycle(calc_t* calc, bool keep_on, change_fn change, const void* arg, char* msg, size_t cap) {
  hp75_machine_t* m = capricorn_machine(calc->sim);
  if (!keep_on && !hp75_turn_off_for_change(calc, msg, cap)) return false;
  if (!change(m, arg, msg, cap)) return false;
  // With `keep_on` the machine may still be awake, so it is powered on only from deep sleep.
  // Settling then takes at most 50 rounds, or 500,000 instructions.
  if (m->deep_sleep) hp75_power_on(m);
  hp75_run_until_idle(calc, 50);
  calc->repaint = 1;
  return true;
}

struct port_arg_t {
  int port;
  const char* name;
};

bool change_port(hp75_machine_t* m, const void* arg, char* msg, size_t cap) {
  const port_arg_t* a = (const port_arg_t*)arg;
  return hp75_set_port_module(m, a->port, a->name, msg, cap);
}

bool change_memory(hp75_machine_t* m, const void* arg, char* msg, size_t cap) {
  return hp75_set_ram_module(m, *(const bool*)arg, msg, cap);
}

bool change_pod(hp75_machine_t* m, const void* arg, char* msg, size_t cap) {
  return hp75_set_expansion_pod(m, *(const uint32_t*)arg, msg, cap);
}

// The HP-75's machine record, none for another calculator or while the
// simulator has none.
hp75_machine_t* machine_of(const calc_t* calc) {
  // The service table has no hp75_machine entry for other calculators, so the entry is tested
  // before it is called.
  const auto hp75_machine = calc_machine(calc)->hp75_machine;
  return hp75_machine ? hp75_machine(calc->sim) : nullptr;
}

}  // namespace

void hp75_run_until_idle(calc_t* calc, int rounds) {
  if (!calc_machine(calc)->hp75_machine) return;
  for (int i = 0; i < rounds; i++) {
    if (capricorn_waiting(calc->sim)) return;
    advance(calc->sim, ROUND);
  }
}

bool hp75_turn_off_for_change(calc_t* calc, char* msg, size_t cap) {
  hp75_machine_t* m = machine_of(calc);
  if (!m) return say(msg, cap, "This calculator has no HP-75 ports.");
  if (m->diagnostic_rom) return say(msg, cap, "Remove the Diagnostic ROM before changing other modules.");
  if (m->deep_sleep) return true;
  // Held keys are let go and pending work is finished first, so that the queued key meets an idle
  // machine. Waiting and switching off each get up to 30 rounds, 300,000 instructions.
  calc_release_all_keys(calc);
  hp75_run_until_idle(calc, 30);
  capricorn_queue_key(calc->sim, SHIFT_ATTN);
  for (int i = 0; i < 30 && !m->deep_sleep; i++) advance(calc->sim, ROUND);
  if (!m->deep_sleep) return say(msg, cap, "The HP-75 did not turn off. Stop what it is doing (ATTN) and try again.");
  return true;
}

bool hp75_port_command(calc_t* calc, int port, const char* name, char* msg, size_t cap) {
  hp75_machine_t* m = machine_of(calc);
  if (!m) return say(msg, cap, "This calculator has no HP-75 ports.");
  // hp75_turn_off_for_change refuses while the Diagnostic ROM is in, which would also block its
  // removal. For ports 1 to 3 the power-off is therefore skipped in that state.
  bool running_diag = port >= 1 && port <= 3 && m->diagnostic_rom;
  port_arg_t arg = {port, name};
  return with_power_cycle(calc, running_diag, change_port, &arg, msg, cap);
}

bool hp75_memory_module_command(calc_t* calc, bool in, char* msg, size_t cap) {
  if (!machine_of(calc)) return say(msg, cap, "This calculator has no HP-75 memory slot.");
  return with_power_cycle(calc, false, change_memory, &in, msg, cap);
}

bool hp75_expansion_pod_command(calc_t* calc, uint32_t kb, char* msg, size_t cap) {
  if (!machine_of(calc))
    return say(msg, cap, "This calculator takes no HP-75 Expansion Pod.");
  return with_power_cycle(calc, false, change_pod, &kb, msg, cap);
}

uint32_t hp75_expansion_pod_kb(const calc_t* calc) {
  hp75_machine_t* m = machine_of(calc);
  return m ? m->pod_kb : 0;
}

const char* hp75_port_module_name(sim_t* sim, int port) {
  hp75_machine_t* m = capricorn_machine(sim);
  return m ? hp75_machine_port_name(m, port) : "";
}
