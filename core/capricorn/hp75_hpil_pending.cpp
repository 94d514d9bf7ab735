// Placeholder until the HP-75's HP-IL interface chip is built: its registers
// hold what was written, it sends nothing into its hook chains, so no frame
// is ever in flight, and it never asks for an interrupt.
#include <cstring>

#include "core/capricorn/hp75_machine.h"

uint8_t hp75_hpil_read(hp75_machine_t* m, int reg) { return m->hpil[reg & 7]; }
void hp75_hpil_write(hp75_machine_t* m, int reg, uint8_t value) { m->hpil[reg & 7] = value; }
bool hp75_hpil_in_flight(const hp75_machine_t* m) { return m->hpil_in_flight; }
bool hp75_hpil_interrupt(const hp75_machine_t*) { return false; }
void hp75_hpil_reset(hp75_machine_t* m) {
  memset(m->hpil, 0, sizeof m->hpil);
  m->hpil_in_flight = false;
}
