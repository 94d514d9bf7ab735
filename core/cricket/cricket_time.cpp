// The time the watch follows: the host clocks (read once per run slice),
// the watch time derived from them or from executed instructions in frozen
// mode, and the switches between the two.
#include <cmath>

#include "core/cricket/cricket_state.h"
#include "core/util/clock.h"

namespace {

double computer_wall_seconds(void*) { return unix_time_seconds(); }
double computer_monotonic_seconds(void*) { return (double)get_microseconds() / 1e6; }

const cricket_host_clock_t computer_clock = {computer_wall_seconds, computer_monotonic_seconds, nullptr};

const double FROZEN_LIMIT = 8e10;

}  // namespace

void cricket_host_refresh(sim_t* sim, cricket_state_t* st) {
  const cricket_host_clock_t* clock = st->clock ? st->clock : &computer_clock;
  st->host_wall = clock->wall_seconds(clock->data);
  st->host_monotonic = clock->monotonic_seconds(clock->data);
  st->host_slice = sim->run_slices;
  st->tick_quiet_until = 0;
}

double cricket_watch_time(const sim_t* sim, const cricket_state_t* st) {
  // The instruction count may have been set back before the frozen start.
  if (st->frozen_time)
    return (double)(int64_t)(sim->cycle_count - st->frozen_start) / (double)CRICKET_FROZEN_RATE + st->frozen_base;
  return (double)st->clock_offset_us / 1e6 + st->host_wall;
}

int64_t cricket_seconds_to_us(double seconds) {
  double us = std::floor(seconds * 1e6 + 0.5);
  if (!(us > -9.2e18)) return INT64_MIN + 1;
  if (!(us < 9.2e18)) return INT64_MAX;
  return (int64_t)us;
}

bool cricket_set_time_source(sim_t* sim, double t) {
  cricket_state_t* st = cricket_state_of(sim);
  if (!st || !std::isfinite(t) || t > FROZEN_LIMIT) return false;
  cricket_host_refresh(sim, st);
  if (t < 0) {
    if (st->frozen_time) {
      st->clock_offset_us = cricket_seconds_to_us(cricket_watch_time(sim, st) - st->host_wall);
      st->frozen_time = 0;
      st->last_second = 0;
    }
  } else {
    st->frozen_time = 1;
    st->frozen_base = t;
    st->frozen_start = sim->cycle_count;
    st->last_second = -1;
    st->frozen_start_us = cricket_seconds_to_us(t);
  }
  st->last_hour = -1;
  st->tick_quiet_until = 0;
  return true;
}

bool cricket_set_host_clock(sim_t* sim, const cricket_host_clock_t* clock) {
  cricket_state_t* st = cricket_state_of(sim);
  if (!st) return false;
  st->clock = clock;
  cricket_host_refresh(sim, st);
  return true;
}
