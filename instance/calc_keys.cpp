// The key queue and its timing.
#include "instance/calc_keys.h"

#include <cmath>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/lp_board/panamatik.h"
#include "core/sim/sim_ops.h"
#include "core/util/strings.h"
#include "instance/calc_progdbg.h"
#include "instance/calc_run.h"
#include "instance/calc_skin.h"

namespace {

// Hold ids are the key code minus 1000000, as keys_to_pc_hold makes them: code 42 gives -999958,
// and codes from -1000 to 1000 fill the range exactly.
bool is_pc_hold(int32_t id) { return id >= KEYS_PC_HOLD_MIN && id <= KEYS_PC_HOLD_MAX; }

uint64_t cycles_now(const calc_t* calc) { return calc->sim->cycle_count; }

// Instructions still missing to the minimum hold since `since`.
int64_t missing_since(const calc_t* calc, uint64_t since) {
  uint64_t passed = cycles_now(calc) - since;
  int64_t hold = keys_min_hold(calc);
  return passed >= (uint64_t)hold ? 0 : hold - (int64_t)passed;
}

// Both clocks are noted: the cycle count measures how long the key has been up for the machine,
// the host time tells keys_hold whether the release is recent.
void note_release(calc_t* calc) {
  calc->released = 1;
  calc->release_cycles = cycles_now(calc);
  calc->release_time = calc->host_time;
}

int queue_index_of_id(const calc_t* calc, int32_t id) {
  for (int i = 0; i < calc->key_queue_length; i++)
    if (calc->key_queue[i].id == id) return i;
  return -1;
}

bool code_in_queue(const calc_t* calc, int32_t code) {
  for (int i = 0; i < calc->key_queue_length; i++)
    if (calc->key_queue[i].code == code) return true;
  return false;
}

// A press that finds the list full is lost.
void defer(calc_t* calc, int32_t id, int32_t code, int32_t blocking_id) {
  if (calc->deferred_count >= CALC_DEFERRED_MAX) return;
  calc->deferred[calc->deferred_count++] = deferred_key_t{id, code, blocking_id};
}

// The HP-45 takes the shift key 42 with 52/53, 62/63 and 72/73 as chords.
bool hp45_chord(int32_t a, int32_t b) {
  // Sorting first makes the order of the two keys irrelevant: 53 with 52 is a chord, 53 with 54 is
  // not.
  if (a > b) std::swap(a, b);
  return (a == 52 || a == 62 || a == 72) && b == a + 1;
}

}  // namespace

// Held means present in the queue. On a machine that takes one key at a time the key may still be
// waiting there, unseen by the machine.
bool keys_is_held(const calc_t* calc, int32_t code) { return code_in_queue(calc, code); }

bool keys_all_at_once(const calc_t* calc) {
  const sim_t* sim = calc->sim;
  if (!sim) return false;
  if (sim->lp_board) return true;
  int32_t p = sim->platform;
  return p == PLATFORM_CLASSIC || p == PLATFORM_CLASSIC_PR || p == PLATFORM_COCONUT || p == PLATFORM_VOYAGER;
}

// The instructions that run in KEYS_SETTLE_SECONDS plus one, but at least 1000: a rate of 40000
// per second gives 2001, a rate of 4000 gives 201 and so 1000.
int64_t keys_min_hold(const calc_t* calc) {
  const sim_t* sim = calc->sim;
  double rate = sim && sim->calcdef ? instruction_rate((sim_t*)sim) : 0;
  double hold = std::floor(rate * KEYS_SETTLE_SECONDS) + 1;
  return hold < 1000 ? 1000 : (int64_t)hold;
}

// The tests run from the special cases to the general one: a press the debugger took, a repeat,
// the HP-45 chord, keys that never wait, then the deferral. Each ends the function, so their order
// decides what happens to a press.
void keys_press(calc_t* calc, int32_t id, int32_t code) {
  if (!calc_has_sim(calc)) return;
  if (calc->swallowed && id == calc->swallowed_id) return;
  if (progdbg_key_hook(calc, code)) {
    calc->swallowed = 1;
    calc->swallowed_id = id;
    return;
  }
  for (int i = 0; i < calc->key_queue_length; i++)
    if (calc->key_queue[i].id == id && calc->key_queue[i].code == code) return;

  const char* model = calc_skin_model(calc);
  // With 42 as the only queued key and 52 deferred, a press of 53 completes the chord and both go
  // in at once. The deferred list is emptied first, or 52 would come out a second time.
  if (model && strcmp(model, "45") == 0 && calc->key_queue_length == 1 && calc->key_queue[0].code == 42 &&
      calc->deferred_count == 1 && hp45_chord(calc->deferred[0].code, code)) {
    deferred_key_t first = calc->deferred[0];
    calc->deferred_count = 0;
    keys_hold(calc, first.id, first.code);
    keys_hold(calc, id, code);
    return;
  }
  if (is_pc_hold(id) || keys_is_held(calc, code)) {
    keys_hold(calc, id, code);
    return;
  }
  // A press behind other deferred ones waits for the last of them, which keeps presses in the
  // order they were made. When that last one has id 0 the new press does not wait.
  if (calc->deferred_count > 0) {
    int32_t last_id = calc->deferred[calc->deferred_count - 1].id;
    if (last_id == 0)
      keys_hold(calc, id, code);
    else
      defer(calc, id, code, last_id);
    return;
  }
  // Finds the latest press by another id within KEYS_DEFER_SECONDS, leaving out PC holds. A key
  // pressed 0.10 s ago defers this press; one from 0.15 s ago does not.
  int recent = -1;
  for (int i = 0; i < calc->key_queue_length; i++) {
    const key_entry_t& e = calc->key_queue[i];
    if (e.id == id || is_pc_hold(e.id)) continue;
    if (calc->defer_clock - e.time >= KEYS_DEFER_SECONDS) continue;
    if (recent < 0 || e.time >= calc->key_queue[recent].time) recent = i;
  }
  if (recent < 0)
    keys_hold(calc, id, code);
  else
    defer(calc, id, code, calc->key_queue[recent].id);
}

void keys_hold(calc_t* calc, int32_t id, int32_t code) {
  if (!calc_has_sim(calc) || calc->key_queue_length >= CALC_KEY_QUEUE_MAX) return;
  bool all = keys_all_at_once(calc);
  bool held = keys_is_held(calc, code);
  bool empty = calc->key_queue_length == 0;
  bool none_down = calc->key_down == CALC_NO_KEY;
  // True when this press will reach the machine now. Only then is time made up for the last
  // release, so that the machine sees the keys up long enough to tell two presses apart.
  if ((all && !held) || (!all && empty && none_down)) {
    if (empty && calc->released && calc->host_time - calc->release_time < KEYS_SETTLE_SECONDS) {
      int64_t missing = missing_since(calc, calc->release_cycles);
      if (missing > 0) sim_run_cycles_holding_key(calc, missing);
    }
  }
  calc->key_queue[calc->key_queue_length++] = key_entry_t{id, code, cycles_now(calc), calc->defer_clock};
  if (all) {
    // A second holder of the same code adds an entry but no new press, since the machine has the
    // key down already.
    if (!held) sim_key(calc->sim, code, true);
    calc->key_down = calc->key_queue[0].code;
  } else if (empty && none_down) {
    keys_press_now(calc, code);
  }
  calc->repaint = 1;
}

// The gap since the last release is run before press_cycles is taken, so the minimum hold starts
// when the key really goes down.
void keys_press_now(calc_t* calc, int32_t code) {
  if (!calc_has_sim(calc)) return;
  if (calc->released) {
    int64_t missing = missing_since(calc, calc->release_cycles);
    if (missing > 0) sim_run_cycles_holding_key(calc, missing);
  }
  calc->key_down = code;
  calc->press_cycles = cycles_now(calc);
  calc->repaint = 1;
  sim_key(calc->sim, code, true);
}

// A key let go early is kept down until its minimum hold has run, otherwise a short click could
// pass unseen by the machine.
void keys_release_current(calc_t* calc) {
  if (!calc_has_sim(calc) || calc->key_down == CALC_NO_KEY) return;
  int64_t missing = missing_since(calc, calc->press_cycles);
  if (missing > 0) sim_run_cycles_holding_key(calc, missing);
  sim_key(calc->sim, calc->key_down, false);
  note_release(calc);
  calc->key_down = CALC_NO_KEY;
  calc->repaint = 1;
}

void keys_release(calc_t* calc, int32_t id) {
  if (!calc_has_sim(calc)) return;
  bool all = keys_all_at_once(calc);
  // A press still deferred would otherwise come out after its key went up
  // and stay down for good.
  keys_drop_deferred(calc, id);
  key_entry_t removed[CALC_KEY_QUEUE_MAX];
  int removed_count = 0, kept = 0;
  // One id can own several entries, because a PC key may stand for several calculator keys; all of
  // them leave the queue together.
  for (int i = 0; i < calc->key_queue_length; i++) {
    if (calc->key_queue[i].id == id)
      removed[removed_count++] = calc->key_queue[i];
    else
      calc->key_queue[kept++] = calc->key_queue[i];
  }
  calc->key_queue_length = kept;
  sim_t* sim = calc->sim;
  if (all) {
    for (int r = 0; r < removed_count; r++) {
      int32_t code = removed[r].code;
      // The key stays down if another id still holds the code, and a code removed twice goes up
      // only once.
      bool again = code_in_queue(calc, code);
      for (int q = 0; q < r && !again; q++) again = removed[q].code == code;
      if (again) continue;
      int64_t missing = missing_since(calc, removed[r].cycles);
      if (missing > 0) sim_advance(sim, missing);
      sim_key(sim, code, false);
      note_release(calc);
    }
    calc->key_down = kept ? calc->key_queue[0].code : CALC_NO_KEY;
  } else if (!kept) {
    if (calc->key_down != CALC_NO_KEY) keys_release_current(calc);
  } else {
    // The machine changes over only when the entries left agree on one code. Of 11, 12 and 13,
    // releasing 11 leaves 11 down for the machine; releasing 12 as well then switches it to 13.
    int32_t c = calc->key_queue[0].code;
    bool same = true;
    for (int i = 1; i < kept && same; i++) same = calc->key_queue[i].code == c;
    if (same && calc->key_down != c) {
      if (calc->key_down == CALC_NO_KEY) {
        keys_press_now(calc, c);
      } else {
        // The changeover is direct, without the minimum hold and gap of the usual path.
        sim_key(sim, calc->key_down, false);
        calc->key_down = c;
        calc->press_cycles = cycles_now(calc);
        sim_key(sim, c, true);
      }
    }
  }
  calc->repaint = 1;
}

bool keys_to_pc_hold(calc_t* calc, int n) {
  if (n < 0 || n >= calc->key_queue_length) return false;
  int32_t code = calc->key_queue[n].code;
  // The limits keep the hold id inside the PC hold range, so is_pc_hold recognises it.
  if (code < -1000 || code > 1000) return false;
  int32_t hold_id = code - 1000000;
  // If an entry has this hold id already, entry n is taken out instead of being given the same id.
  // The machine is sent nothing in either case.
  if (queue_index_of_id(calc, hold_id) >= 0) {
    memmove(&calc->key_queue[n], &calc->key_queue[n + 1],
            sizeof(key_entry_t) * (size_t)(calc->key_queue_length - n - 1));
    calc->key_queue_length--;
  } else {
    calc->key_queue[n].id = hold_id;
  }
  calc->repaint = 1;
  return true;
}

void keys_drop_deferred(calc_t* calc, int32_t id) {
  int kept = 0;
  for (int i = 0; i < calc->deferred_count; i++)
    if (calc->deferred[i].id != id) calc->deferred[kept++] = calc->deferred[i];
  calc->deferred_count = kept;
}

// Works from the front and stops at the first press still blocked, as later ones may wait for it.
// Presses just held get the current deferral time, so a press waiting for one of them is held back
// for a further 0.15 s.
void keys_finish_deferred(calc_t* calc) {
  while (calc->deferred_count > 0) {
    const deferred_key_t first = calc->deferred[0];
    int blocking = queue_index_of_id(calc, first.blocking_id);
    // A blocking key that went up no longer holds the press back.
    if (blocking >= 0 && calc->defer_clock - calc->key_queue[blocking].time < KEYS_DEFER_SECONDS) return;
    deferred_key_t out[CALC_DEFERRED_MAX];
    int n = 0;
    // Leading entries with one id belong to one PC key and come out together.
    while (n < calc->deferred_count && calc->deferred[n].id == first.id) {
      out[n] = calc->deferred[n];
      n++;
    }
    // The group leaves the list before it is held, so the list is consistent while keys_hold runs
    // the machine.
    memmove(&calc->deferred[0], &calc->deferred[n], sizeof(deferred_key_t) * (size_t)(calc->deferred_count - n));
    calc->deferred_count -= n;
    for (int i = 0; i < n; i++) keys_hold(calc, out[i].id, out[i].code);
  }
}

// The first receiver that applies takes the key: the LP board if it accepts it, then the
// processor, then the definition's key map. A code the map does not know has no effect.
void sim_key(sim_t* sim, int32_t code, bool pressed) {
  if (!sim) return;
  if (sim->lp_board && panamatik_key(sim, code, pressed)) return;
  if (sim_ops(sim)->keys_to_processor) {
    sim_event(sim, sim->first_chip, EVENT_KEY, code, pressed, nullptr);
    return;
  }
  int hw = 0, number1 = -1, number2 = -1;
  chip_t *chip1 = nullptr, *chip2 = nullptr;
  if (!sim->calcdef || !calcdef_get_key_target(sim->calcdef, code, &hw, &chip1, &number1, &chip2, &number2)) return;
  sim_event(sim, chip1 ? chip1 : sim->first_chip, EVENT_KEY, hw, pressed, nullptr);
  // A key may have a second target, a flag that follows the key: set with true on the press, false
  // on the release.
  if (number2 >= 0 && chip2) sim_event(sim, chip2, EVENT_SET_FLAG, number2, pressed, nullptr);
}

// --- the printer key ---

static void printer_event(calc_t* calc, int down) {
  if (calc->printer_chip) sim_event(calc->sim, calc->printer_chip, EVENT_PRINTER_KEY, down, 0, nullptr);
}

void printer_key_begin(calc_t* calc) {
  calc->printer_pending = 1;
  calc->printer_press_cycles = cycles_now(calc);
  calc->printer_countdown = INFINITY;
  printer_event(calc, 1);
}

void printer_key_send_up(calc_t* calc) {
  calc->printer_pending = 0;
  // The scheduled automatic press, if this was one, is done.
  calc->printer_auto &= ~CALC_PRINTER_AUTO_SCHEDULED;
  printer_event(calc, 0);
}

void printer_key_down(calc_t* calc) {
  // A scheduled automatic press owns the printer key, so the user's press and release are ignored
  // until it is done.
  if (!calc_has_sim(calc) || (calc->printer_auto & CALC_PRINTER_AUTO_SCHEDULED)) return;
  if (calc_skin_has_paper_button(calc)) calc->repaint = 1;
  printer_key_begin(calc);
}

void printer_key_up(calc_t* calc) {
  if (!calc_has_sim(calc) || (calc->printer_auto & CALC_PRINTER_AUTO_SCHEDULED)) return;
  if (calc_skin_has_paper_button(calc)) calc->repaint = 1;
  // A release after 150 instructions runs 250 more before the key goes up.
  uint64_t since = cycles_now(calc) - calc->printer_press_cycles;
  if (calc->printer_pending && since < PRINTER_KEY_HOLD)
    sim_run_cycles_holding_key(calc, (int64_t)(PRINTER_KEY_HOLD - since));
  // The pending mark is read again, so the key does not go up twice if the press ended during that
  // run.
  if (calc->printer_pending) printer_key_send_up(calc);
}
