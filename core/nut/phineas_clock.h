// The HP-41CX time module's Phineas clock chip (descriptor "Phineas clock"):
// two decimal clocks in hundredths of a second, two alarms, two scratch
// registers, an interval timer and a status register on peripheral address
// 0xFB; and the host-time services of the HP-41 clock.
#pragma once
#include <cstdint>

#include "core/util/platform_clock.h"

struct sim_t;
struct chip_t;
struct plugged_module_t;

enum {
  PHINEAS_PF_ADDR = 0xFB,
  PHINEAS_DIGITS = 14,
  PHINEAS_TIMER_DIGITS = 5,
  PHINEAS_STEPS_PER_HUNDREDTH = 67
};

// Status bits.
enum {
  PHINEAS_ALARM_A = 0,
  PHINEAS_OVERFLOW_A = 1,
  PHINEAS_ALARM_B = 2,
  PHINEAS_OVERFLOW_B = 3,
  PHINEAS_TIMER_DONE = 4,
  PHINEAS_POWER_ON = 5,  // set at reset; no service request while set
  PHINEAS_RUN_A = 6,
  PHINEAS_RUN_B = 7,
  PHINEAS_ALARM_ENABLE_A = 8,
  PHINEAS_ALARM_ENABLE_B = 9,
  PHINEAS_TIMER_RUN = 10
};

struct phineas_t {
  sim_t* sim;
  uint8_t timer_sel;  // 0 clock, alarm and scratch A; 1 B
  uint8_t hold;
  uint8_t status[4];  // 16 bits, bit k in digit k / 4
  uint8_t clock[2][PHINEAS_DIGITS];
  uint8_t alarm[2][PHINEAS_DIGITS];
  uint8_t scratch[2][PHINEAS_DIGITS];
  uint8_t interval_timer[PHINEAS_TIMER_DIGITS];
  uint8_t it_terminal_count[PHINEAS_TIMER_DIGITS];
  uint8_t accuracy_factor[4];
  uint8_t selected;  // 0xFB is the selected peripheral address
  uint32_t update_counter;  // steps until the next hundredth, 1..67
  uint8_t frozen;  // the clock follows host time instead of the steps
};

// Chip-type create function of "nut_phineas" (Nut only).
chip_t* phineas_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2);

// One hundredth of a second: the clocks, alarms and interval timer move.
void phineas_tick(phineas_t* ph);
// One step of a clock that counts steps (not frozen); every 67th makes a
// hundredth.
inline void phineas_count_step(phineas_t* ph) {
  if (ph->update_counter > 1) {
    ph->update_counter--;
    return;
  }
  ph->update_counter = PHINEAS_STEPS_PER_HUNDREDTH;
  phineas_tick(ph);
}

// One processor step.
inline void phineas_step(phineas_t* ph) {
  if (!ph->frozen) phineas_count_step(ph);
}

// Moves the clock by a number of processor steps at once; true when a service
// request is pending.
bool phineas_advance(sim_t* sim, uint64_t steps);
// The clock follows host time instead of the steps.
void phineas_set_frozen(sim_t* sim, bool on);
// The interval timer runs with a terminal count of exactly 1.
bool phineas_fast_timer(sim_t* sim);

// --- host time ---
// Where host time comes from: the platform's local time, or a test's.
typedef bool (*host_local_time_fn)(local_time_t* out);
// Replaces the source (none restores the platform's); returns the previous.
host_local_time_fn host_time_set_source(host_local_time_fn source);
// Hundredths of a second since 1900-01-01 00:00 of a local time; false before
// 1900.
bool host_time_hundredths_of(const local_time_t* t, uint64_t* out);
// Local date and time in hundredths of a second since 1900-01-01 00:00.
bool host_time_hundredths(uint64_t* out);
// The "HostClock" setting: the HP-41 clock follows the computer's clock.
bool hp41_host_clock();
void hp41_set_host_clock(bool on);

// --- decimal digits ---
// n decimal digits (digit 0 least significant) as a number.
uint64_t bcd_value(const uint8_t* digits, int n);
// The n low decimal digits of a value.
void bcd_store(uint64_t value, uint8_t* digits, int n);
