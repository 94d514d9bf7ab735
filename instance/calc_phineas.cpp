// Setting the HP-41's clock from the computer's.
#include "instance/calc.h"
#include "instance/calc_run.h"
#include "core/nut/phineas_clock.h"

bool phineas_set_from_host(calc_t* calc) {
  if (!calc || !calc->sim) return false;
  sim_t* sim = calc->sim;
  chip_t* chip = sim_find_chip(sim, "Phineas clock");
  uint64_t now = 0;
  if (!chip || !host_time_hundredths(&now)) return false;
  uint8_t digits[PHINEAS_DIGITS];
  bcd_store(now, digits, PHINEAS_DIGITS);
  uint64_t packed = 0;
  // Digit 13 goes in first, so digit i ends in bits 4i to 4i+3: digits 4, 3, 2, 1 and then zeros
  // pack to 0x1234.
  for (int i = PHINEAS_DIGITS - 1; i >= 0; i--) packed = packed << 4 | digits[i];
  int clock = sim_find_chip_register(sim, chip, "clock");
  int status = sim_find_chip_register(sim, chip, "status");
  // Both registers are looked up before the write, so a chip lacking either keeps its time. A
  // status failure further down returns false with the clock already set.
  if (clock < 0 || status < 0 || !sim_write_register(sim, chip, clock, 0, &packed)) return false;
  uint64_t bits = 0;
  if (!sim_read_register(sim, chip, status, 0, &bits)) return false;
  const uint64_t clock_a_runs = 1u << PHINEAS_RUN_A;
  if (!(bits & clock_a_runs)) {
    bits |= clock_a_runs;
    if (!sim_write_register(sim, chip, status, 0, &bits)) return false;
  }
  return true;
}
