// The run loop: each timer tick turns real time into instructions from the
// definition's clock, the family's cycles per word and the speed factor,
// carrying the fraction to the next tick; at maximum speed it runs bursts of
// at most 16 ms; around the run it keeps the clock chips on real time and
// serves deferred keys, the printer key and the links.
#include "instance/calc_progdbg.h"
#include "instance/calc_run.h"

#include <cmath>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/nut/phineas_clock.h"
#include "core/sim/sim_display_change.h"
#include "core/sim/sim_idle.h"
#include "core/sim/sim_ops.h"
#include "core/util/clock.h"
#include "hpil/hpil_links.h"
#include "instance/calc_keys.h"
#include "instance/calc_links.h"
#include "instance/frame/dm_update.h"
#include "instance/machine_services.h"
#include "programs/paste_context.h"

namespace {

constexpr int64_t BURST_SLICE = 256, PROGRESS_CHUNK = 4;
// A burst's slices grow while one takes less than this, so that the clock is
// read every quarter of a millisecond or so rather than every 256 words;
// they never outgrow what the budget has left. With idle rows the idle loop
// is still seen within 32 words: the family ends a burst at the idle address
// itself, or sim_advance tests for waiting every 32 steps (watch_idle).
constexpr uint64_t BURST_SLICE_US = 250;
constexpr int64_t BURST_SLICE_MAX = 1 << 16;
const char* const PHINEAS_NAME = "Phineas clock";
const uint64_t PHINEAS_STATUS_RESET = 0x20;  // status bit 5: set at reset

run_progress_fn progress_callback;
void* progress_data;
int progress_chunk;

chip_t* phineas_chip(sim_t* sim) { return sim_find_chip(sim, PHINEAS_NAME); }

bool read_named(sim_t* sim, chip_t* chip, const char* name, int element, uint64_t* value) {
  int reg = sim_find_chip_register(sim, chip, name);
  return reg >= 0 && sim_read_register(sim, chip, reg, element, value);
}

// Fourteen BCD digits (digit i in bits 4i..4i+3) as a number.
uint64_t bcd14_value(uint64_t digits) {
  uint64_t v = 0;
  for (int i = 13; i >= 0; i--) v = v * 10 + ((digits >> (4 * i)) & 15);
  return v;
}

void poll_links(calc_t* calc, bool with_tcp) {
  printer_link_poll(calc->serial_printer_link);
  pilbox_poll(calc->pilbox_link);
  if (with_tcp) hpil_tcp_poll(calc->tcp_link);
}

// The HP-41's clock after a state load and while the machine sleeps.
void phineas_tick(calc_t* calc) {
  sim_t* sim = calc->sim;
  chip_t* clock = phineas_chip(sim);
  if (!clock) {
    calc->phineas_resync = 0;
    return;
  }
  uint64_t status = 0;
  read_named(sim, clock, "status", 0, &status);
  if (status & PHINEAS_STATUS_RESET) {
    calc->phineas_resync = hp41_host_clock();
    calc->phineas_after_load = 0;
    return;
  }
  if (!calc->phineas_resync) return;
  uint64_t awake = 1;
  if (!read_named(sim, sim->first_chip, "awake", 0, &awake) || awake) return;
  calc->phineas_resync = 0;
  if (!hp41_host_clock()) return;
  uint64_t host = 0, digits = 0;
  if (calc->phineas_after_load && host_time_hundredths(&host) && read_named(sim, clock, "clock", 0, &digits)) {
    uint64_t now = bcd14_value(digits);
    if (now < host) calc_advance_clocks(calc, (double)(host - now) / 100.0);
  }
  calc->phineas_after_load = 0;
  phineas_set_from_host(calc);
}

void printer_automation_tick(calc_t* calc, double x) {
  if (!(calc->printer_auto & CALC_PRINTER_AUTO_SCHEDULED)) return;
  calc->printer_countdown -= x;
  if (!calc->printer_pending && calc->printer_countdown <= 0 && calc->paper.advancing == 0)
    printer_key_begin(calc);
}

// The next slice of a burst without idle rows, from the time the last one
// took (elapsed_us; before the first, the time since the burst began) and
// the budget left: twice as long while slices are short, at most what the
// time left holds at the last slice's rate, and never below the first size.
int64_t next_slice(int64_t slice, uint64_t elapsed_us, uint64_t left_us) {
  int64_t next = slice;
  if (elapsed_us < BURST_SLICE_US && slice < BURST_SLICE_MAX) next = slice * 2;
  if (elapsed_us > 0) {
    double fits = (double)slice * (double)left_us / (double)elapsed_us;
    if (fits < (double)next) next = (int64_t)fits;
  }
  return next < BURST_SLICE ? BURST_SLICE : next;
}

// While the run loop watches for the idle loop: the family ends its bursts
// at the idle address, or else sim_advance ends a run once the machine waits.
void watch_idle(sim_t* sim, bool on) {
  const processor_ops_t* ops = sim_ops(sim);
  const bool idle_stops = ops->run_burst && ops->burst_ends_at_idle;
  sim->stop_at_idle = on && idle_stops;
  sim->stop_when_waiting = on && !idle_stops;
}

// Maximum speed: slices until the burst time is used up, the machine stops
// or (with idle rows) it reaches its idle loop.
void run_burst(calc_t* calc, double b, bool idle_rows) {
  sim_t* sim = calc->sim;
  uint64_t start = calc_now_us(calc);
  double budget = b < CALC_BURST_SECONDS ? b : CALC_BURST_SECONDS;
  uint64_t budget_us = (uint64_t)(budget * 1e6);
  int64_t slice = BURST_SLICE;
  calc->fraction = 0;
  watch_idle(sim, idle_rows);
  uint64_t last = start;
  while (sim->run_flag) {
    uint64_t now = calc_now_us(calc);
    if (now - start >= budget_us) break;
    slice = next_slice(slice, now - last, budget_us - (now - start));
    last = now;
    poll_links(calc, false);
    uint64_t before = sim->cycle_count;
    sim_run_cycles_holding_key(calc, slice);
    if (sim->cycle_count == before) break;
    if (idle_rows && sim_is_waiting(sim)) break;
  }
  watch_idle(sim, false);
}

}  // namespace

uint64_t calc_now_us(calc_t* calc) { return calc->clock ? calc->clock(calc->clock_data) : get_microseconds(); }

void calc_run_for(calc_t* calc, double x) {
  if (!calc_has_sim(calc) || !std::isfinite(x) || x <= 0) return;
  sim_t* sim = calc->sim;
  calc->host_time += x;
  calc->defer_clock += x < KEYS_SETTLE_SECONDS ? x : KEYS_SETTLE_SECONDS;
  keys_finish_deferred(calc);
  phineas_tick(calc);
  paper_tick(&calc->paper, x);
  const machine_services_t* machine = calc_machine(calc);
  if (machine->tick) machine->tick(calc, x);
  printer_automation_tick(calc, x);
  progdbg_resume_run(calc);

  double b = x < CALC_TICK_CAP_SECONDS ? x : CALC_TICK_CAP_SECONDS;
  bool keys_busy = calc->key_queue_length > 0 || pilbox_busy(calc->pilbox_link);
  bool idle_rows = sim_has_idle_rows(sim);
  double e;
  if (idle_rows) {
    if (keys_busy || calc->speed == 1.0) {
      idle_rows = false;
      e = 1;
    } else {
      e = sim_is_waiting(sim) ? 1 : calc->speed;
    }
  } else {
    e = keys_busy ? 1 : calc->speed;
  }
  clocks_set_scaled(calc, e != 1);
  bool will_run = sim->run_flag && !sim->hold_flag && !sim_breakpoint_hit(sim);
  if (e != 1 && will_run) calc_advance_clocks(calc, x);

  if (e == 0) {
    run_burst(calc, b, idle_rows);
  } else {
    double r = instruction_rate(sim);
    if (will_run && e == 1 && machine->advance_clock && x > b) calc_advance_clocks(calc, x - b);
    bool has_phineas = phineas_chip(sim) != nullptr;
    long double o = (long double)(has_phineas ? x : b) * r * e + calc->fraction;
    if (o < 18446744073709551615.0L) {
      long double t = floorl(o);
      long double cap = floorl((long double)b * r * e + calc->fraction);
      uint32_t n = (uint32_t)(t < cap ? t : cap);
      if (will_run) {
        calc->fraction = (double)(o - t);
        if ((long double)n < t && e == 1) phineas_advance(sim, (uint64_t)(t - n));
      }
      poll_links(calc, true);
      if (e != 1 && idle_rows) {
        // Up to the idle loop, seen within 32 words (watch_idle).
        watch_idle(sim, true);
        if (sim->run_flag && !sim_is_waiting(sim)) sim_run_cycles_holding_key(calc, n);
        watch_idle(sim, false);
      } else {
        sim_run_cycles_holding_key(calc, n);
      }
      poll_links(calc, true);
    }
  }
  if (machine->ran) machine->ran(calc);
}

void sim_run_cycles_holding_key(calc_t* calc, int64_t n) {
  if (n <= 0) return;
  sim_t* sim = calc->sim;
  if (calc->printer_pending) {
    uint64_t since = sim->cycle_count - calc->printer_press_cycles;
    if (since < PRINTER_KEY_HOLD) {
      int64_t first = (int64_t)(PRINTER_KEY_HOLD - since);
      if (first > n) first = n;
      hpil_run_paced(calc, first);
      n -= first;
      // Short of the 400th instruction (too few asked, or the machine
      // stopped) the key stays down.
      if (sim->cycle_count - calc->printer_press_cycles < PRINTER_KEY_HOLD) return;
    }
    printer_key_send_up(calc);
  }
  if (n > 0) hpil_run_paced(calc, n);
}

bool set_speed_factor(calc_t* calc, double factor) {
  if (!calc) return false;
  if (factor != 0 && !(std::isfinite(factor) && factor >= 0.1 && factor <= 16)) return false;
  calc->speed = factor;
  return true;
}

double calc_speed_for(double chosen, bool turbo) { return chosen != 0 && turbo ? 16 : chosen; }

void calc_advance_clocks(calc_t* calc, double seconds) {
  sim_t* sim = calc->sim;
  if (phineas_chip(sim)) {
    long double ticks = (long double)seconds * instruction_rate(sim) + calc->clock_fraction;
    if (ticks >= 0 && ticks < 18446744073709551616.0L) {
      long double whole = floorl(ticks);
      phineas_advance(sim, (uint64_t)whole);
      calc->clock_fraction = (double)(ticks - whole);
    }
  }
  if (const auto advance_clock = calc_machine(calc)->advance_clock) advance_clock(sim, seconds);
}

void clocks_set_scaled(calc_t* calc, bool scaled) {
  calc->clocks_scaled = scaled;
  sim_t* sim = calc->sim;
  if (phineas_chip(sim)) phineas_set_frozen(sim, scaled);
  if (const auto machine_clocks_scaled = calc_machine(calc)->clocks_scaled) machine_clocks_scaled(sim, scaled);
}

bool calc_sync_clock_mode(calc_t* calc) {
  if (!calc_has_sim(calc)) return false;
  if (phineas_chip(calc->sim)) {
    bool host = hp41_host_clock();
    calc->phineas_resync = host;
    calc->phineas_after_load = host;
    return host;
  }
  if (const auto sync_clock = calc_machine(calc)->sync_clock) sync_clock(calc);
  return false;
}

uint32_t calc_device_break_mask(calc_t* calc) {
  if (!calc_has_sim(calc)) return 0;
  return sim_ops(calc->sim)->device_break_mask | (phineas_chip(calc->sim) ? 3u : 0u);
}

void run_progress_setup(run_progress_fn callback, void* data, int chunk) {
  progress_callback = callback;
  progress_data = data;
  progress_chunk = chunk;
}

void run_with_progress(paste_context_t* context, int64_t n) {
  calc_t* calc = context->calc;
  if (!calc_has_sim(calc)) return;
  sim_t* sim = calc->sim;
  if (!progress_callback) {
    sim_run_cycles_holding_key(calc, n);
  } else {
    int64_t chunk = progress_chunk > 0 ? progress_chunk : PROGRESS_CHUNK;
    while (n > 0 && sim->run_flag) {
      int64_t k = n < chunk ? n : chunk;
      sim_run_cycles_holding_key(calc, k);
      n -= k;
      progress_callback(context, progress_data);
    }
  }
  if (!sim->run_flag) context->stopped = 1;
}

// The words differ from the instance's: store them, zeros after the count.
[[gnu::noinline]] static void store_display_words(calc_t* calc, size_t n, const uint64_t* words) {
  memcpy(calc->display_words, words, n * sizeof(uint64_t));
  for (size_t i = n; i < SIM_DISPLAY_WORDS; i++) calc->display_words[i] = 0;
  calc->repaint = 1;
}

// The instance's words are these n, zeros after them.
static bool display_words_equal(const calc_t* calc, size_t n, const uint64_t* words) {
  bool same = memcmp(calc->display_words, words, n * sizeof(uint64_t)) == 0;
  for (size_t i = n; i < SIM_DISPLAY_WORDS && same; i++) same = calc->display_words[i] == 0;
  return same;
}

// The computed dot-matrix display decodes the value again once the
// calculator has gone to sleep, with the words unchanged.
[[gnu::noinline]] static void note_same_display_words(calc_t* calc) {
  if (!calc->repaint && dm_display_shown(calc) && dm_cache_stale(calc)) calc->repaint = 1;
}

// The words handed over compared with the instance's and stored when they
// differ; the instance then holds them in step with the simulator's own
// words when it handed those over saying what it knows of them.
[[gnu::noinline]] static bool compare_display_words(calc_t* calc, const sim_t* sim, int count,
                                                    const uint64_t* words) {
  const size_t n = count <= 0 ? 0 : count < SIM_DISPLAY_WORDS ? (size_t)count : (size_t)SIM_DISPLAY_WORDS;
  const bool same = display_words_equal(calc, n, words);
  if (!same) store_display_words(calc, n, words);
  const bool own = sim && sim->display_changed != SIM_DISPLAY_UNKNOWN && words == sim->display_words;
  calc->display_words_synced = own && n > 0 && n == (size_t)count ? (uint8_t)n : 0;
  return same;
}

void update_display_words(void* data, int count, const uint64_t* words) {
  calc_t* calc = (calc_t*)data;
  if (!calc) return;
  // Called by the display chips many times a second, mostly with the words
  // unchanged: compare in place before copying anything, and not at all when
  // the simulator hands over its own words, as many as the last time, saying
  // whether they changed.
  const sim_t* sim = calc->sim;
  bool same;
  if (sim && words == sim->display_words && count == calc->display_words_synced && count > 0 &&
      sim->display_changed != SIM_DISPLAY_UNKNOWN) {
    same = sim->display_changed == SIM_DISPLAY_SAME;
    if (!same) {
      if (count == SIM_DISPLAY_WORDS)
        memcpy(calc->display_words, words, sizeof calc->display_words);
      else
        memcpy(calc->display_words, words, (size_t)count * sizeof(uint64_t));
      calc->repaint = 1;
    }
  } else {
    same = compare_display_words(calc, sim, count, words);
  }
  if (same && calc->render.dm) [[unlikely]]
    note_same_display_words(calc);
}
