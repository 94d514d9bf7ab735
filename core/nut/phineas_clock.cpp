// The Phineas clock: its register interface on peripheral address 0xFB, the
// hundredth ticks driven by the processor's steps, the catch-up by a number
// of steps at once, and the service request on external flags 12 and 13.
#include "core/nut/phineas_clock.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

namespace {

// Keeps two decimal clocks with alarms and an interval timer, moved either step by step or by many
// steps at once. Both ways count update_counter down to the next hundredth, move the digits and
// set status bits, from which update_flags derives the processor's external flags and wake-up.
// Programs reach the registers through the C register, and only while the clock's peripheral
// address is selected; the event handler tracks that selection.
const uint64_t CLOCK_MAX = 99999999999999ull;  // 14 decimal digits
const uint64_t CLOCK_MODULUS = CLOCK_MAX + 1;

enum { DEVICE_TIMER = 1, DEVICE_ALARM = 2 };

// Each status byte holds four bits: bit 10 is mask 4 in digit 2.
bool status_bit(const phineas_t* ph, int k) { return (ph->status[k / 4] >> (k % 4)) & 1; }

void set_status_bit(phineas_t* ph, int k, bool on) {
  uint8_t mask = (uint8_t)(1u << (k % 4));
  if (on)
    ph->status[k / 4] |= mask;
  else
    ph->status[k / 4] &= (uint8_t)~mask;
}

// Alarm and timer bits also tell the debugger's device breakpoints.
void raise_status_bit(phineas_t* ph, int k) {
  set_status_bit(ph, k, true);
  // An overflow bit matches neither test, so a clock that wraps sets its bit without a device
  // breakpoint.
  if (k == PHINEAS_TIMER_DONE)
    sim_device_breakpoint(ph->sim, DEVICE_TIMER);
  else if (k == PHINEAS_ALARM_A || k == PHINEAS_ALARM_B)
    sim_device_breakpoint(ph->sim, DEVICE_ALARM);
}

phineas_t* phineas_of_sim(sim_t* sim) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  return cpu && cpu->clock_chip ? (phineas_t*)cpu->clock_chip->data : nullptr;
}

// Bits 0 to 4 (alarms, overflows, timer done) each make a request; the power-on bit masks them all
// until a status write clears it.
bool service_request(const phineas_t* ph) {
  if (status_bit(ph, PHINEAS_POWER_ON)) return false;
  for (int k = 0; k <= PHINEAS_TIMER_DONE; k++)
    if (status_bit(ph, k)) return true;
  return false;
}

// Flag 13 follows the request whether or not the clock is selected; flag 12 is written only while
// it is. A request wakes the processor, but its end does not put it back to sleep.
bool update_flags(phineas_t* ph) {
  nut_cpu_t* cpu = nut_cpu_of_sim(ph->sim);
  bool request = service_request(ph);
  if (!cpu) return request;
  cpu->ext_flag[13] = request;
  if (request) cpu->awake = 1;
  if (ph->selected) cpu->ext_flag[12] = request;
  return request;
}

}  // namespace

// One hundredth of a second.
void phineas_tick(phineas_t* ph) {
  // Clock A is 0 and B is 1. Run and alarm-enable bits lie side by side (+ i), while alarm and
  // overflow bits alternate (+ 2 * i).
  for (int i = 0; i < 2; i++) {
    if (!status_bit(ph, PHINEAS_RUN_A + i)) continue;
    uint64_t a = bcd_value(ph->clock[i], PHINEAS_DIGITS);
    uint64_t b = a + 1;
    bool overflow = b > CLOCK_MAX;
    if (overflow) {
      raise_status_bit(ph, PHINEAS_OVERFLOW_A + 2 * i);
      // 99999999999999 becomes 0.
      b = a - CLOCK_MAX;
    }
    bcd_store(b, ph->clock[i], PHINEAS_DIGITS);
    if (!status_bit(ph, PHINEAS_ALARM_ENABLE_A + i)) continue;
    uint64_t alarm = bcd_value(ph->alarm[i], PHINEAS_DIGITS);
    // Without a wrap the alarm is met when the new value equals it: 99 to 100 meets alarm 100.
    // After a wrap, alarm 0 is met by b >= alarm, which the plain range test would miss.
    bool reached = overflow ? (b >= alarm || a < alarm) : (a < alarm && alarm <= b);
    if (reached) raise_status_bit(ph, PHINEAS_ALARM_A + 2 * i);
  }
  if (status_bit(ph, PHINEAS_TIMER_RUN)) {
    uint64_t c = bcd_value(ph->interval_timer, PHINEAS_TIMER_DIGITS) + 1;
    // Terminal count 3 gives 1, 2, 0 with the done bit set on the third tick. Terminal count 0 is
    // met on every tick.
    if (c >= bcd_value(ph->it_terminal_count, PHINEAS_TIMER_DIGITS)) {
      raise_status_bit(ph, PHINEAS_TIMER_DONE);
      c = 0;
    }
    bcd_store(c, ph->interval_timer, PHINEAS_TIMER_DIGITS);
  }
  update_flags(ph);
}

namespace {

// n hundredths at once, after the tick that the steps completed.
void add_hundredths(phineas_t* ph, uint64_t n) {
  for (int i = 0; i < 2; i++) {
    if (!status_bit(ph, PHINEAS_RUN_A + i)) continue;
    uint64_t c = bcd_value(ph->clock[i], PHINEAS_DIGITS);
    // Reducing n first keeps the sum from overflowing 64 bits.
    bcd_store((c + n % CLOCK_MODULUS) % CLOCK_MODULUS, ph->clock[i], PHINEAS_DIGITS);
    if (n >= CLOCK_MODULUS - c) raise_status_bit(ph, PHINEAS_OVERFLOW_A + 2 * i);
    if (!status_bit(ph, PHINEAS_ALARM_ENABLE_A + i)) continue;
    uint64_t e = bcd_value(ph->alarm[i], PHINEAS_DIGITS);
    // The distance to an alarm ahead is e - c; otherwise it runs through the wrap. An alarm equal
    // to the clock is therefore a full turn away, not due now.
    if (e <= CLOCK_MAX && n >= (c < e ? e - c : CLOCK_MODULUS - c + e)) raise_status_bit(ph, PHINEAS_ALARM_A + 2 * i);
  }
  if (status_bit(ph, PHINEAS_TIMER_RUN)) {
    uint64_t c = bcd_value(ph->interval_timer, PHINEAS_TIMER_DIGITS);
    uint64_t d = bcd_value(ph->it_terminal_count, PHINEAS_TIMER_DIGITS);
    if (c >= d) {
      raise_status_bit(ph, PHINEAS_TIMER_DONE);
      // The first tick finds the count at or past its end and restarts it, leaving n - 1. With c =
      // 7, d = 5, n = 8 the result is 7 % 5 = 2. The test of d avoids dividing by zero.
      c = d ? (n - 1) % d : 0;
    } else if (n >= d - c) {
      raise_status_bit(ph, PHINEAS_TIMER_DONE);
      // d - c ticks reach the end and the rest start from 0: c = 3, d = 10, n = 30 uses 7 and
      // leaves 23, so 3.
      c = (n - (d - c)) % d;
    } else {
      c += n;
    }
    bcd_store(c, ph->interval_timer, PHINEAS_TIMER_DIGITS);
  }
  update_flags(ph);
}

phineas_t* selected_clock(chip_t* cpu_chip) {
  nut_cpu_t* cpu = (nut_cpu_t*)cpu_chip->data;
  phineas_t* ph = cpu->clock_chip ? (phineas_t*)cpu->clock_chip->data : nullptr;
  return ph && ph->selected ? ph : nullptr;
}

// Copies just the digits the register has, so a shorter one leaves the other digits of C as they
// were. An n without a case changes nothing but still returns true.
bool phineas_read(chip_t* cpu_chip, int n, int pf_addr) {
  phineas_t* ph = selected_clock(cpu_chip);
  if (!ph) return false;
  uint8_t* c = ((nut_cpu_t*)cpu_chip->data)->c;
  int sel = ph->timer_sel;
  switch (n) {
    case 1: ph->hold = 1; [[fallthrough]];
    case 0: memcpy(c, ph->clock[sel], PHINEAS_DIGITS); break;
    case 2: memcpy(c, ph->alarm[sel], PHINEAS_DIGITS); break;
    case 3:
      if (sel)
        memcpy(c + 1, ph->accuracy_factor, 4);
      else
        memcpy(c, ph->status, 4);
      break;
    case 4: memcpy(c, ph->scratch[sel], PHINEAS_DIGITS); break;
    case 5: memcpy(c, ph->interval_timer, PHINEAS_TIMER_DIGITS); break;
    default: break;
  }
  return true;
}

// Writing the status register only clears bits 0 to 5: a bit stays where C
// holds a one.
void write_status(phineas_t* ph, const uint8_t* c) {
  // C digit 0 covers bits 0 to 3, and the low two bits of digit 1 cover bits 4 and 5.
  for (int k = 0; k < 4; k++)
    if (!((c[0] >> k) & 1)) set_status_bit(ph, k, false);
  if (!(c[1] & 1)) set_status_bit(ph, PHINEAS_TIMER_DONE, false);
  if (!(c[1] & 2)) set_status_bit(ph, PHINEAS_POWER_ON, false);
  // Clearing the last pending bit drops the request at once; clearing the power-on bit can instead
  // let one through that it was masking.
  update_flags(ph);
}

// Writes 14 and 15 choose clock B or A for the later reads and writes that use sel, so the choice
// has to come first.
bool phineas_write(chip_t* cpu_chip, int n, int pf_addr) {
  phineas_t* ph = selected_clock(cpu_chip);
  if (!ph) return false;
  const uint8_t* c = ((nut_cpu_t*)cpu_chip->data)->c;
  int sel = ph->timer_sel;
  switch (n) {
    case 0: memcpy(ph->clock[sel], c, PHINEAS_DIGITS); break;
    case 1:
      memcpy(ph->clock[sel], c, PHINEAS_DIGITS);
      ph->hold = 0;
      break;
    case 2: memcpy(ph->alarm[sel], c, PHINEAS_DIGITS); break;
    case 3:
      if (sel) {
        memcpy(ph->accuracy_factor, c + 1, 4);
        // Keeps 13 bits: three full digits and one bit of the top digit.
        ph->accuracy_factor[3] &= 1;
      } else {
        write_status(ph, c);
      }
      break;
    case 4: memcpy(ph->scratch[sel], c, PHINEAS_DIGITS); break;
    case 5:
      // Loading a terminal count also zeroes and starts the timer, so a load of 100 is done on the
      // 100th tick. Write 7 stops it without clearing the count.
      memcpy(ph->it_terminal_count, c, PHINEAS_TIMER_DIGITS);
      memset(ph->interval_timer, 0, PHINEAS_TIMER_DIGITS);
      set_status_bit(ph, PHINEAS_TIMER_RUN, true);
      break;
    case 7: set_status_bit(ph, PHINEAS_TIMER_RUN, false); break;
    case 8: set_status_bit(ph, 11 + sel, false); break;
    case 9: set_status_bit(ph, 11 + sel, true); break;
    case 10: set_status_bit(ph, PHINEAS_ALARM_ENABLE_A + sel, false); break;
    case 11: set_status_bit(ph, PHINEAS_ALARM_ENABLE_A + sel, true); break;
    case 12: set_status_bit(ph, PHINEAS_RUN_A + sel, false); break;
    case 13: set_status_bit(ph, PHINEAS_RUN_A + sel, true); break;
    case 14: ph->timer_sel = 1; break;
    case 15: ph->timer_sel = 0; break;
    default: break;
  }
  return true;
}

bool phineas_data_write(chip_t* cpu_chip, int reg, int pf_addr) { return false; }

// Does nothing unless this chip is the processor's current clock. It must run before the state is
// freed, as counting_clock points straight at that state.
void phineas_unhook(sim_t* sim, chip_t* chip) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || cpu->clock_chip != chip) return;
  cpu->clock_chip = nullptr;
  cpu->counting_clock = nullptr;
  nut_pf_detach(cpu, PHINEAS_PF_ADDR);
}

int phineas_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  phineas_t* ph = (phineas_t*)chip->data;
  if (event == EVENT_CYCLE) {
    if (ph) phineas_step(ph);
    return 0;
  }
  if (!ph) return 0;
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  switch (event) {
    case EVENT_RESET:
      set_status_bit(ph, PHINEAS_POWER_ON, true);
      ph->update_counter = PHINEAS_STEPS_PER_HUNDREDTH;
      break;
    case EVENT_WAKE:
    case EVENT_RESTORE_COMPLETED:
      // Values outside 1..67 are replaced by a full hundredth; a larger one would delay the next
      // tick.
      if (ph->update_counter < 1 || ph->update_counter > PHINEAS_STEPS_PER_HUNDREDTH)
        ph->update_counter = PHINEAS_STEPS_PER_HUNDREDTH;
      update_flags(ph);
      break;
    case EVENT_PERIPH_SELECT: {
      bool was = ph->selected;
      ph->selected = cpu && cpu->pf_addr == PHINEAS_PF_ADDR;
      // update_flags leaves flag 12 alone once the clock is deselected, so a request shown there
      // has to be taken down here.
      if (was && !ph->selected && cpu) cpu->ext_flag[12] = 0;
      update_flags(ph);
      break;
    }
    case EVENT_RAM_SELECT:
      // Tested before selected is cleared, or flag 12 would keep its old value.
      if (ph->selected && cpu) cpu->ext_flag[12] = 0;
      ph->selected = 0;
      update_flags(ph);
      break;
    case EVENT_REMOVING:
      phineas_unhook(sim, chip);
      free(ph);
      // A null pointer makes later events return early instead of using freed state.
      chip->data = nullptr;
      break;
    default: break;
  }
  return 0;
}

// The element size comes from the field: clock has 28 bytes and 2 elements, so 14 each.
#define PH_REG(name, field, bits, elems, radix, get, set, count) \
  {name, bits, elems, radix, offsetof(phineas_t, field), sizeof(((phineas_t*)0)->field) / (elems), get, set, count}
#define PH_DIGITS(name, field, bits, elems, digits) PH_REG(name, field, bits, elems, 16, digits_get, digits_set, digits)

const register_descriptor_t phineas_registers[] = {
    PH_REG("selected", selected, 1, 1, 2, nullptr, nullptr, 0),
    PH_REG("timer_sel", timer_sel, 1, 1, 2, nullptr, nullptr, 0),
    PH_REG("hold", hold, 1, 1, 2, nullptr, nullptr, 0),
    PH_REG("update_counter", update_counter, 32, 1, 10, nullptr, nullptr, 0),
    PH_DIGITS("clock", clock, 56, 2, PHINEAS_DIGITS),
    PH_DIGITS("alarm", alarm, 56, 2, PHINEAS_DIGITS),
    PH_DIGITS("scratch", scratch, 56, 2, PHINEAS_DIGITS),
    PH_DIGITS("status", status, 16, 1, 4),
    PH_DIGITS("interval_timer", interval_timer, 20, 1, PHINEAS_TIMER_DIGITS),
    PH_DIGITS("it_terminal_count", it_terminal_count, 20, 1, PHINEAS_TIMER_DIGITS),
    PH_DIGITS("accuracy_factor", accuracy_factor, 16, 1, 4),
};

const chip_descriptor_t phineas_descriptor = {
    "Phineas clock", CHIP_KIND_PHINEAS, (int32_t)(sizeof phineas_registers / sizeof phineas_registers[0]),
    phineas_registers, phineas_event};

}  // namespace

// Works from the top digit down. A digit above 9 counts at its full value: low digit 15 with 1
// above it gives 25.
uint64_t bcd_value(const uint8_t* digits, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = v * 10 + digits[i];
  return v;
}

// Higher digits are dropped: 123456 stored in 5 digits leaves 23456.
void bcd_store(uint64_t value, uint8_t* digits, int n) {
  for (int i = 0; i < n; i++) {
    digits[i] = (uint8_t)(value % 10);
    value /= 10;
  }
}

// Returns null unless the simulator is a Nut. The zeroed state has both run bits clear, so the
// clocks stand at 0 until write 13 starts them.
chip_t* phineas_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || sim->arch != ARCH_NUT) return nullptr;
  phineas_t* ph = (phineas_t*)alloc_zeroed(sizeof(phineas_t));
  ph->sim = sim;
  set_status_bit(ph, PHINEAS_POWER_ON, true);
  ph->update_counter = PHINEAS_STEPS_PER_HUNDREDTH;
  nut_pf_attach(cpu, PHINEAS_PF_ADDR, phineas_read, phineas_write, phineas_data_write);
  chip_t* chip = install_chip_record(sim, module, &phineas_descriptor, ph);
  cpu->clock_chip = chip;
  cpu->counting_clock = chip ? ph : nullptr;
  return chip;
}

// The first u steps complete the current hundredth, and the rest are divided by 67. With u = 10
// and 200 steps, 190 remain: one tick, 2 more hundredths, 56 steps over and a new counter of 11. A
// remainder of 0 gives 67, so the counter stays within 1..67.
bool phineas_advance(sim_t* sim, uint64_t steps) {
  phineas_t* ph = phineas_of_sim(sim);
  if (!ph) return false;
  uint64_t u = ph->update_counter;
  if (u < 1 || u > PHINEAS_STEPS_PER_HUNDREDTH) u = PHINEAS_STEPS_PER_HUNDREDTH;
  if (steps < u) {
    ph->update_counter = (uint32_t)(u - steps);
    return service_request(ph);
  }
  uint64_t rest = steps - u;
  ph->update_counter = (uint32_t)(PHINEAS_STEPS_PER_HUNDREDTH - rest % PHINEAS_STEPS_PER_HUNDREDTH);
  phineas_tick(ph);
  uint64_t n = rest / PHINEAS_STEPS_PER_HUNDREDTH;
  if (n > 0) add_hundredths(ph, n);
  return service_request(ph);
}

// The frozen state is kept twice, as the flag phineas_step tests and as a null counting_clock;
// both must change together.
void phineas_set_frozen(sim_t* sim, bool on) {
  phineas_t* ph = phineas_of_sim(sim);
  if (ph) ph->frozen = on;
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (cpu && ph) cpu->counting_clock = on ? nullptr : ph;
}

// With a terminal count of 1 the timer is done on every hundredth.
bool phineas_fast_timer(sim_t* sim) {
  phineas_t* ph = phineas_of_sim(sim);
  return ph && status_bit(ph, PHINEAS_TIMER_RUN) && bcd_value(ph->it_terminal_count, PHINEAS_TIMER_DIGITS) == 1;
}
