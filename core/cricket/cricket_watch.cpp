// The watch of the HP-01: the clock register and its tick, the stopwatch,
// the alarm and its beep, and the sixteen watch operations.
#include <cmath>
#include <cstring>

#include "core/cricket/cricket_state.h"
#include "core/sound/beeper.h"

namespace {

enum : int64_t {
  SECONDS_PER_DAY = 86400,
  HUNDREDTHS_PER_DAY = 8640000,
  HUNDREDTHS_SHOWN = 36000000,  // 100 hours
};

// Digit bases of the stopwatch, hundredths first.
const uint8_t sw_bases[8] = {10, 10, 10, 6, 10, 6, 10, 10};

// Hundredths elapsed between two watch times; the small guard keeps a
// boundary that two sums of floating seconds reach exactly from falling a
// hundredth short (an instruction is 3 hundredths of a hundredth).
int64_t hundredths_between(double from, double to) {
  double e = std::floor((to - from) * 100 + 0.001);
  if (!(e > 0)) return 0;
  return e < 1e15 ? (int64_t)e : (int64_t)1e15;
}

void put_decimal(uint8_t* digits, int first, int count, int64_t value) {
  for (int i = 0; i < count; i++) {
    digits[first + i] = (uint8_t)(value % 10);
    value /= 10;
  }
}

// Whether two registers hold the same twelve digits.
bool same_digits(const uint8_t* x, const uint8_t* y) {
  uint64_t x0, y0;
  uint32_t x1, y1;
  memcpy(&x0, x, 8);
  memcpy(&y0, y, 8);
  memcpy(&x1, x + 8, 4);
  memcpy(&y1, y + 8, 4);
  return ((x0 ^ y0) | (x1 ^ y1)) == 0;
}

int pair(const uint8_t* digits, int low) { return digits[low + 1] % 10 * 10 + digits[low] % 10; }

void time_to_display(cricket_state_t* st, const uint8_t* from) {
  st->dsp[4] = from[0];
  st->dsp[5] = from[1];
  st->dsp[7] = from[2];
  st->dsp[8] = from[3];
  st->dsp_dirty = 1;
}

}  // namespace

int64_t cricket_time_to_clock(uint8_t* cl, int64_t t) {
  int64_t day = t / SECONDS_PER_DAY, second = t % SECONDS_PER_DAY;
  if (second < 0) {
    second += SECONDS_PER_DAY;
    day--;
  }
  put_decimal(cl, 0, 2, second % 60);
  put_decimal(cl, 2, 2, second / 60 % 60);
  put_decimal(cl, 4, 2, second / 3600);
  int64_t day_number = day + CRICKET_DAY_1970;
  if (day_number < 0) day_number = 0;
  put_decimal(cl, 6, 6, day_number);
  return second / 3600 + 24 * day_number;
}

int64_t cricket_sw_hundredths(const uint8_t* sw) {
  static const int64_t weights[8] = {1, 10, 100, 1000, 6000, 60000, 360000, 3600000};
  int64_t v = 0;
  for (int i = 0; i < 8; i++) v += sw[i] * weights[i];
  return v;
}

void cricket_beep(cricket_state_t* st) {
  if (st->beep_count != -1) st->beep_count++;
  beeper_tone_shaped(4000, 0.4, 2.5, beeper_square_wave, 2);
}

void cricket_stopwatch_update(sim_t* sim, cricket_state_t* st) {
  if (!st->sw_started) return;
  double now = cricket_watch_time(sim, st);
  int64_t e = hundredths_between(st->sw_start, now);
  int64_t v;
  if (st->sw_decrement) {
    v = st->sw_base - e;
    if (v <= 0) {
      st->sw_decrement = 0;
      st->sw_base = 0;
      st->sw_start = now;
      cricket_beep(st);
      v = 0;
    }
  } else {
    v = (e + st->sw_base) % HUNDREDTHS_PER_DAY;
  }
  v = v < 0 ? 0 : v % HUNDREDTHS_SHOWN;
  for (int i = 0; i < 8; i++) {
    st->sw[i] = (uint8_t)(v % sw_bases[i]);
    v /= sw_bases[i];
  }
}

void cricket_sw_to_display(cricket_state_t* st) {
  static const uint8_t places[6] = {3, 4, 6, 7, 9, 10};
  const uint8_t* from = st->sw[6] || st->sw[7] ? &st->sw[2] : &st->sw[0];
  for (int i = 0; i < 6; i++) st->dsp[places[i]] = from[i];
  st->dsp_dirty = 1;
}

// A new watch second: CL follows it, the hour (or with scwp every second)
// wakes the processor, and an armed alarm at this time rings.
static void new_second(sim_t* sim, cricket_state_t* st, int64_t t) {
  st->last_second = t;
  if (st->frozen_time) st->frozen_start_us = cricket_seconds_to_us((double)t);
  int64_t hours = cricket_time_to_clock(st->cl, t);
  if (hours != st->last_hour) {
    st->last_hour = hours;
    st->wakeup_pending = 1;
  }
  if (st->scwp) st->wakeup_pending = 1;
  if (st->c[11] == 3) time_to_display(st, st->cl);
  if (st->alarm_active && memcmp(st->cl, st->al, 6) == 0) {
    st->alarm_active = 0;
    sim_device_breakpoint(sim, 4);
    cricket_beep(st);
  }
}

// The instruction count before which the watch second cannot change: on the
// host clock not within the run slice, in frozen mode not before the count
// at which the next second begins (one less, for the rounding).
static uint64_t tick_quiet_until(const sim_t* sim, const cricket_state_t* st) {
  if (!st->frozen_time) return UINT64_MAX;
  double next = (double)st->frozen_start +
                std::floor(((double)st->last_second + 1 - st->frozen_base) * (double)CRICKET_FROZEN_RATE) - 1;
  if (!(next > (double)sim->cycle_count)) return 0;
  return next < 1.8e19 ? (uint64_t)next : UINT64_MAX;
}

void cricket_clock_tick(sim_t* sim, cricket_state_t* st) {
  int64_t t = (int64_t)std::floor(cricket_watch_time(sim, st));
  if (t != st->last_second) new_second(sim, st, t);
  st->tick_quiet_until = tick_quiet_until(sim, st);
  st->tick_checked_at = sim->cycle_count;
}

void cricket_set_time_from_clock(sim_t* sim, cricket_state_t* st, bool keep_fraction) {
  double before = cricket_watch_time(sim, st);
  int64_t day_number = 0;
  for (int i = 11; i >= 6; i--) day_number = day_number * 10 + st->cl[i] % 10;
  double t = (double)((day_number - CRICKET_DAY_1970) * SECONDS_PER_DAY + pair(st->cl, 4) * 3600 +
                      pair(st->cl, 2) * 60 + pair(st->cl, 0));
  if (keep_fraction) t += before - std::floor(before);
  if (st->frozen_time) {
    st->frozen_base = t;
    st->frozen_start = sim->cycle_count;
  } else {
    st->clock_offset_us = cricket_seconds_to_us(t - st->host_wall);
  }
  if (st->sw_started) st->sw_start += t - before;
  st->clock_running = 1;
  st->last_second = (int64_t)std::floor(t);
  st->last_hour = cricket_time_to_clock(st->cl, st->last_second);
  st->tick_quiet_until = 0;
}

void cricket_watch_op(sim_t* sim, cricket_state_t* st, int n) {
  switch (n) {
    case 0: memcpy(st->a, st->cl, CRICKET_DIGITS); break;  // cl -> a
    case 1:                                                // a -> cl (rs)
    case 2:                                                // a -> cl
      memcpy(st->cl, st->a, CRICKET_DIGITS);
      cricket_set_time_from_clock(sim, st, n == 2);
      break;
    case 3: {  // cl -> dsp
      // CL is remade only when the second or CL itself changed since.
      int64_t t = (int64_t)std::floor(cricket_watch_time(sim, st));
      if (t != st->cl_made_second || !same_digits(st->cl, st->cl_made)) {
        cricket_time_to_clock(st->cl, t);
        memcpy(st->cl_made, st->cl, CRICKET_DIGITS);
        st->cl_made_second = t;
      }
      time_to_display(st, st->cl);
      break;
    }
    case 4:  // a -> al
      memcpy(st->al, st->a, CRICKET_DIGITS);
      st->alarm_active ^= 1;
      break;
    case 5:  // sw -> a
      cricket_stopwatch_update(sim, st);
      memcpy(st->a, st->sw, CRICKET_DIGITS);
      break;
    case 6:  // a -> sw
      memcpy(st->sw, st->a, CRICKET_DIGITS);
      st->sw_base = cricket_sw_hundredths(st->sw);
      if (st->sw_started) st->sw_start = cricket_watch_time(sim, st);
      break;
    case 7:  // sw -> dsp
      cricket_stopwatch_update(sim, st);
      cricket_sw_to_display(st);
      break;
    case 8: st->sw_decrement = 1; break;  // sw dec
    case 9:                               // al -> dsp
      if (st->alarm_active) st->dsp[3] = st->dsp[3] == 10 ? 14 : 11;
      time_to_display(st, st->al);
      break;
    case 10: st->sw_decrement = 0; break;  // sw inc
    case 11:                               // a -> dsp
      memcpy(st->dsp, st->a, CRICKET_DIGITS);
      st->dsp_dirty = 1;
      break;
    case 12: memcpy(st->a, st->al, CRICKET_DIGITS); break;  // al -> a
    case 13:                                                // sw start
      st->sw_base = cricket_sw_hundredths(st->sw);
      st->sw_started = 1;
      st->sw_start = cricket_watch_time(sim, st);
      break;
    case 14:  // sw stop
      cricket_stopwatch_update(sim, st);
      st->sw_started = 0;
      st->sw_start = -1;
      break;
    case 15: st->alarm_active ^= 1; break;  // al toggle
  }
}
