/*
 * Clears a calculator's key state as a whole, looks up held rows by id, and handles the release of
 * one PC key. Clearing lets the printer key and the machine's own keys go first, then empties the
 * instance's rows, by one of two routes depending on whether the machine takes several keys at
 * once.
 */
#include "instance/key_state.h"

#include "instance/calc.h"
#include "instance/calc_keys.h"
#include "instance/hp75_pc_keys.h"
#include "instance/machine_services.h"

void keys_clear_all(calc_t* calc) {
  calc->printer_auto &= ~CALC_PRINTER_AUTO_SCHEDULED;
  if (calc->printer_pending) printer_key_send_up(calc);
  hp75_pc_keys_clear(calc);
  if (const auto clear_keys = calc_machine(calc)->clear_keys) clear_keys(calc);
  calc->swallowed = 0;
  calc->swallowed_id = 0;
  calc->deferred_count = 0;
  if (!keys_all_at_once(calc)) {
    calc->key_queue_length = 0;
    if (calc->key_down != CALC_NO_KEY) keys_release_current(calc);
  } else {
    sim_t* sim = calc->sim;
    for (int i = 0; i < calc->key_queue_length; i++) {
      int32_t code = calc->key_queue[i].code;
      bool seen = false;
      // Two PC keys may hold the same code, so rows 5, 7, 5 send one release for 5 and one for 7.
      for (int j = 0; j < i && !seen; j++) seen = calc->key_queue[j].code == code;
      if (!seen) sim_key(sim, code, false);
    }
    // The Voyager keyboard has no "all keys up" event; its keys were
    // released one by one above.
    if (sim->platform != PLATFORM_VOYAGER) sim_event(sim, sim->first_chip, EVENT_KEY, -1, 0, nullptr);
    calc->key_queue_length = 0;
    calc->key_down = CALC_NO_KEY;
  }
  calc->repaint = 1;
}

bool keys_has_id(const calc_t* calc, int32_t id) {
  for (int i = 0; i < calc->key_queue_length; i++)
    if (calc->key_queue[i].id == id) return true;
  return false;
}

void keys_pc_key_up(calc_t* calc, int32_t id) {
  // Dropped before the release, so that finishing the waiting presses can't press the key just let
  // go.
  keys_drop_deferred(calc, id);
  keys_release(calc, id);
  keys_finish_deferred(calc);
}

bool calc_is_hp41(const calc_t* calc) { return calc && calc->sim && calc->sim->platform == PLATFORM_COCONUT; }
