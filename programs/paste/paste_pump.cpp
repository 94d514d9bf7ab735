/*
 * Presses the planned keys one by one, driven by repeated calls of paste_step, with the whole
 * state in one static paste_state_t. paste_begin copies a fresh plan into it, and then each key
 * goes through three phases over several ticks: press, release after a gap, and settling until the
 * display may be checked. The guards at the top of paste_step run before any phase and end the
 * paste through paste_stop, which also lets go of a key still down. A cancel bumps the context
 * counter, so a paste_begin holding an older context value is refused.
 */
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "programs/keyrun/alpha_keys.h"
#include "programs/paste/paste.h"

const char* const paste_caption = "Paste as entry into X";
const char* const paste_title = "Pasting into calculator - Escape or other input cancels";
const char* const paste_cancel_notice = "Paste cancelled. Any input already entered remains on the calculator.";
const char* const paste_cancel_reason = "Input or calculator context changed.";

namespace {

enum { MODE_BIT = 17, ANN_ALPHA = 0x01, ANN_PRGM = 0x02, ANN_SHIFT = 0x80 };

paste_state_t state;
// Starts at 1 and wraps to 1, so 0 is never a current context.
uint64_t context_counter = 1;

// Looks the LCD up by name first, then by chip kind. False when there is no such chip or register,
// which paste_display_ok treats as a failed check.
bool read_lcd(sim_t* sim, const char* name, uint64_t* value) {
  chip_t* lcd = sim_find_chip(sim, "Coconut LCD");
  for (chip_t* c = sim_get_next_chip(sim, nullptr); !lcd && c; c = sim_get_next_chip(sim, c)) {
    const chip_descriptor_t* d = sim_get_chip_descriptor(sim, c);
    if (d && d->kind == CHIP_KIND_COCONUT_LCD) lcd = c;
  }
  int reg = lcd ? sim_find_chip_register(sim, lcd, name) : -1;
  return reg >= 0 && sim_read_register(sim, lcd, reg, 0, value);
}

uint64_t cycles_of(const key_calc_t* calc) { return sim_get_cycle_count(calc->sim); }

int stop_with(const key_calc_t* calc, const char* reason) {
  paste_stop(calc, reason);
  return PASTE_STOPPED;
}

// Restarts both measures of a phase: the cycles elapsed and the milliseconds after which a stall
// counts.
void note_time(const key_calc_t* calc, uint64_t now_ms) {
  state.last_cycles = cycles_of(calc);
  state.last_ms = now_ms;
}

}  // namespace

bool paste_run_mode_ok(const key_calc_t* calc) {
  struct row_t {
    const char* model;
    int sw;
    uint8_t position;
  };
  static const row_t rows[] = {{"65", 1, 0},  {"55", 1, 2},  {"97", 2, 1},  {"19c", 1, 1}, {"25", 1, 1},
                               {"25c", 1, 1}, {"29c", 1, 1}, {"33c", 1, 1}, {"33e", 1, 1}, {"34c", 1, 1},
                               {"67", 1, 1}};
  const char* model = key_calc_model(calc);
  for (const row_t& r : rows) {
    if (strcmp(r.model, model)) continue;
    // 255 matches no position in the table. A model not listed passes without its switches being
    // read.
    uint8_t now = 255;
    return key_calc_get_switch(calc, r.sw, &now) && now == r.position;
  }
  return true;
}

paste_state_t* paste_state() { return &state; }

uint64_t paste_context() { return context_counter; }

void paste_context_bump() { context_counter = context_counter == UINT64_MAX ? 1 : context_counter + 1; }

bool paste_display_ok(const key_calc_t* calc) {
  const uint64_t* words = key_calc_display_words(calc);
  bool lit = false;
  for (int i = 0; words && i < SIM_DISPLAY_WORDS; i++) lit |= words[i] != 0;
  if (!lit) return false;
  if (calc_is_hp41(calc)) {
    uint64_t ann = 0, enable = 0;
    if (!read_lcd(calc->sim, "ann", &ann) || !read_lcd(calc->sim, "enable", &enable) || !enable) return false;
    const paste_plan_t& plan = state.plan;
    // position has already moved past the pressed key, so position - 1 is the last one. For "a1"
    // (11, 31, 72) the shift annunciator must be lit after the 31 and dark after the 11 and the
    // 72.
    bool shift_last = plan.alpha && plan.position > 0 && plan.keys[plan.position - 1] == HP41_SHIFT_KEY;
    if (((ann & ANN_ALPHA) != 0) != (plan.alpha != 0) || (ann & ANN_PRGM) || ((ann & ANN_SHIFT) != 0) != shift_last)
      return false;
  } else if (calc->sim->platform == PLATFORM_VOYAGER) {
    for (int i : {3, 4, 10})
      if ((words[i] >> MODE_BIT) & 1) return false;
  }
  return paste_run_mode_ok(calc);
}

void paste_stop(const key_calc_t* calc, const char* reason) {
  // The release goes out only to the simulator that got the press; with a null or different
  // calculator just the state is reset.
  if (state.key_down && calc && calc->sim == state.plan.sim && state.plan.position > 0)
    key_calc_key(calc, state.plan.keys[state.plan.position - 1], false);
  state.active = state.key_down = state.settling = 0;
  snprintf(state.reason, sizeof state.reason, "%s", reason ? reason : "");
}

bool paste_cancel(const key_calc_t* calc, bool notify) {
  // Read before paste_stop clears it. The context is bumped even when nothing was running, which
  // also voids a paste still waiting for its clipboard text.
  const bool running = state.active != 0;
  paste_stop(calc, paste_cancel_reason);
  paste_context_bump();
  if (notify) snprintf(state.notice, sizeof state.notice, "%s", paste_cancel_notice);
  return running;
}

// Uses the reason kept by the last paste_stop, so call it before another paste begins and clears
// that reason.
void paste_stop_notice(char* out, size_t size) {
  snprintf(out, size, "Paste stopped: %s Any input already entered remains on the calculator.", state.reason);
  snprintf(state.notice, sizeof state.notice, "%s", out);
}

int paste_step(const key_calc_t* calc, uint64_t context, uint64_t now_ms) {
  if (!state.active) return PASTE_IDLE;
  if (!calc || !calc->sim || calc->sim != state.plan.sim || context != state.context)
    return stop_with(calc, "Calculator context changed.");
  if (!sim_running(calc->sim)) return stop_with(calc, "Calculator paused or reached a breakpoint.");
  if (sim_get_hold(calc->sim) || key_calc_card_busy(calc)) return stop_with(calc, "Calculator I/O became busy.");
  if (calc->ops && calc->ops->key_held && calc->ops->key_held(calc->owner))
    return stop_with(calc, "Manual key input interrupted the paste.");
  // A clock behind the start is caught first, as the unsigned subtraction would wrap. Exactly
  // 300000 ms is still allowed.
  if (now_ms < state.start_ms || now_ms - state.start_ms > PASTE_BOUND_MS)
    return stop_with(calc, "Paste exceeded its five-minute bound.");
  const uint64_t cycles = cycles_of(calc);
  const bool pressing = state.key_down || state.settling;
  // A count below the last press or release would make the elapsed subtraction further down wrap.
  if (pressing && cycles < state.last_cycles) return stop_with(calc, "Calculator state was restored or reset.");

  double speed = calc->ops && calc->ops->speed ? calc->ops->speed(calc->owner) : 1.0;
  double allowance = state.stall_ms;
  if (speed > 0 && speed < 1) allowance /= speed;
  // Stalled means no cycle ran since the previous tick and the allowance has passed since the last
  // press or release. At speed 0.25 the allowance is 32 / 0.25 = 128 ms.
  const bool stalled = cycles == state.previous_cycles && (double)(now_ms - state.last_ms) >= allowance;
  state.previous_cycles = cycles;
  const uint64_t elapsed = pressing ? cycles - state.last_cycles : 0;

  if (state.key_down) {
    // A stall also ends the hold, since a sleeping calculator would not reach the gap in cycles.
    if (elapsed < state.gap && !stalled) return PASTE_GOING;
    key_calc_key(calc, state.plan.keys[state.plan.position - 1], false);
    state.key_down = 0;
    state.settling = 1;
    note_time(calc, now_ms);
    return PASTE_GOING;
  }
  const bool all_pressed = state.plan.position >= state.plan.count;
  if (state.settling) {
    // The HP-41 and the Voyagers count as settled once their cycles stand still; for the others
    // the gap is enough.
    bool settled = state.hp41_or_voyager ? stalled : elapsed >= state.gap || stalled;
    if (!settled) return PASTE_GOING;
    if (!paste_display_ok(calc)) {
      // A failing display gets up to 4000 cycles to recover, unless the calculator stalls. After
      // the last key a failure no longer stops the paste, as nothing is left to type.
      if (elapsed < PASTE_SETTLE_MAX && !stalled) return PASTE_GOING;
      if (!all_pressed) return stop_with(calc, "Calculator mode or display changed.");
    }
    state.settling = 0;
  }
  if (all_pressed) {
    state.active = 0;
    return PASTE_DONE;
  }
  // The first key has no settling phase before it, so this is its display check.
  if (!paste_display_ok(calc)) return stop_with(calc, "Calculator mode or display changed.");
  key_calc_key(calc, state.plan.keys[state.plan.position], true);
  // From here keys[position - 1] is the key that is down, which the release and paste_stop rely
  // on.
  state.plan.position++;
  state.key_down = 1;
  note_time(calc, now_ms);
  return PASTE_GOING;
}

bool paste_can_begin(const key_calc_t* calc, bool paused, paste_message_t* message) {
  if (calc && calc->sim && sim_running(calc->sim) && !paused) return true;
  message->icon = PASTE_ICON_INFORMATION;
  snprintf(message->text, sizeof message->text, "%s",
           "Open and explicitly resume the calculator before pasting. Paste never unpauses it.");
  return false;
}

bool paste_begin(const key_calc_t* calc, sim_t* sim_at_start, uint64_t context_at_start, const char* text,
                 uint64_t now_ms, paste_message_t* message) {
  message->icon = PASTE_ICON_ERROR;
  message->text[0] = 0;
  if (!calc || !calc->sim || calc->sim != sim_at_start || context_at_start != context_counter) {
    message->icon = PASTE_ICON_INFORMATION;
    snprintf(message->text, sizeof message->text, "%s",
             "Calculator context changed while reading the clipboard. Nothing was pasted.");
    return false;
  }
  if (state.active) {
    snprintf(message->text, sizeof message->text, "%s", "A paste is already in progress.");
    return false;
  }
  if ((calc->ops && calc->ops->key_held && calc->ops->key_held(calc->owner)) || key_calc_card_busy(calc)) {
    snprintf(message->text, sizeof message->text, "%s", "Release keys and finish the card transaction before pasting.");
    return false;
  }
  // Planned apart from state, so a refused text leaves the pump's state as it was. Static because
  // the key array alone takes 4 KB.
  static paste_plan_t plan;
  if (!paste_plan(calc, text, &plan, message->text, sizeof message->text)) return false;
  state.plan = plan;
  state.context = context_at_start;
  state.start_ms = now_ms;
  state.last_ms = now_ms;
  // Both counts start at the current cycle, so cycles run before the paste are not measured.
  state.last_cycles = state.previous_cycles = cycles_of(calc);
  state.active = 1;
  state.key_down = state.settling = 0;
  state.hp41_or_voyager = calc_is_hp41(calc) || calc->sim->platform == PLATFORM_VOYAGER;
  state.gap = state.hp41_or_voyager ? PASTE_GAP_HP41_VOYAGER : PASTE_GAP_OTHER;
  state.stall_ms = PASTE_STALL_MS;
  state.reason[0] = 0;
  return true;
}
