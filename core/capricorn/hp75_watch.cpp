// Stops for the HP-75's write watches. The stop text names what changed and
// where: "Wrote 41 to 8300 NAME, by the instruction at 1234 NAME".
#include "core/capricorn/hp75_watch.h"

#include <cstdio>

#include "core/capricorn/capricorn_disasm.h"
#include "core/capricorn/hp75_machine.h"
#include "core/debug/breakpoint.h"
#include "core/sim/sim.h"

namespace {

// Turns a recorded memory write or a changed register into a stop text and halts the simulator.
// Both report functions word what happened, and stop_with adds where. The run loop reports with -1
// before an instruction, so a write still pending then is put down to an interrupt, and with the
// instruction's address after it.
const char* blank_or(const char* name) { return name ? " " : ""; }
const char* name_or_empty(const char* name) { return name ? name : ""; }

// Halts with "what, ..." when the breakpoints' master switch is on.
void stop_with(sim_t* sim, hp75_machine_t* m, const char* what, int32_t instruction) {
  if (!sim || !sim_breakpoints_enabled(sim)) return;
  if (instruction < 0) {
    snprintf(m->watch_text, sizeof m->watch_text, "%s, as an interrupt was taken", what);
  } else {
    const char* name = hp75_address_label(m, (uint16_t)instruction);
    snprintf(m->watch_text, sizeof m->watch_text, "%s, by the instruction at %04X%s%s", what,
             (unsigned)instruction, blank_or(name), name_or_empty(name));
  }
  sim_halt(sim, m->watch_text);
}

}  // namespace

void hp75_watch_report(sim_t* sim, hp75_machine_t* m, int32_t instruction) {
  if (!m->watch_hit) return;
  // Cleared even if stop_with then does nothing, so a hit made with breakpoints off does not cause
  // a late stop.
  m->watch_hit = false;
  const char* name = hp75_address_label(m, m->watch_hit_address);
  char what[80];
  snprintf(what, sizeof what, "Wrote %02X to %04X%s%s", m->watch_hit_byte, m->watch_hit_address, blank_or(name),
           name_or_empty(name));
  stop_with(sim, m, what, instruction);
}

void hp75_register_watch_report(sim_t* sim, hp75_machine_t* m, const uint8_t* before, int32_t instruction) {
  for (int i = 0; i < HP75_REGISTERS; i++) {
    // Compares values before and after, so writing the same value again is no change.
    if (!(m->register_watches >> i & 1) || before[i] == m->r[i]) continue;
    char what[32];
    // Register numbers are octal: index 10 appears as R12.
    snprintf(what, sizeof what, "Changed R%o to %02X", i, m->r[i]);
    stop_with(sim, m, what, instruction);
    // One stop for each instruction; the lowest changed register is named.
    return;
  }
}
