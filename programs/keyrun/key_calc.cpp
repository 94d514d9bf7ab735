/*
 * Passes requests from the keystroke tools to the window's function table, testing the table and
 * the slot for null first so that a partly filled table works. Where a slot is empty, running,
 * switch setting, display words and instruction rate fall back to the simulator; other requests do
 * nothing or give false, null or an empty string. Reading a switch and the running test go to the
 * simulator alone. No state is kept here.
 */
#include "programs/keyrun/key_calc.h"

#include "core/sim/sim.h"

void key_calc_key(const key_calc_t* calc, int32_t code, bool down) {
  if (calc->ops && calc->ops->key) calc->ops->key(calc->owner, code, down);
}

void key_calc_run(const key_calc_t* calc, int64_t n) {
  // Tested before the table, so the window's run slot never sees a count below 1.
  if (n <= 0 || !calc->sim) return;
  if (calc->ops && calc->ops->run)
    calc->ops->run(calc->owner, n);
  else
    sim_advance(calc->sim, n);
}

const char* key_calc_display_text(const key_calc_t* calc) {
  return calc->ops && calc->ops->display_text ? calc->ops->display_text(calc->owner) : nullptr;
}

const uint64_t* key_calc_display_words(const key_calc_t* calc) {
  if (calc->ops && calc->ops->display_words) return calc->ops->display_words(calc->owner);
  return calc->sim ? calc->sim->display_words : nullptr;
}

const char* key_calc_model(const key_calc_t* calc) {
  const char* m = calc->ops && calc->ops->model ? calc->ops->model(calc->owner) : nullptr;
  return m ? m : "";
}

const char* key_calc_listing_model(const key_calc_t* calc) {
  const char* m = calc->ops && calc->ops->listing_model ? calc->ops->listing_model(calc->owner) : nullptr;
  // An empty name counts as none, and the result is never null.
  return m && *m ? m : key_calc_model(calc);
}

bool key_calc_has_button(const key_calc_t* calc, int32_t code) {
  return calc->ops && calc->ops->has_button && calc->ops->has_button(calc->owner, code);
}

bool key_calc_set_switch(const key_calc_t* calc, int n, int position) {
  if (calc->ops && calc->ops->set_switch) return calc->ops->set_switch(calc->owner, n, position);
  // The range test protects the narrowing to uint8_t, where 256 would become 0; a window with its
  // own slot gets the position unchecked.
  return calc->sim && position >= 0 && position <= 255 && sim_set_switch(calc->sim, n, (uint8_t)position);
}

bool key_calc_get_switch(const key_calc_t* calc, int n, uint8_t* position) {
  return calc->sim && sim_get_switch(calc->sim, n, position);
}

void key_calc_release_all_keys(const key_calc_t* calc) {
  if (calc->ops && calc->ops->release_all_keys) calc->ops->release_all_keys(calc->owner);
}

void key_calc_repaint(const key_calc_t* calc) {
  if (calc->ops && calc->ops->repaint) calc->ops->repaint(calc->owner);
}

void key_calc_memory_changed(const key_calc_t* calc) {
  if (calc->ops && calc->ops->memory_changed) calc->ops->memory_changed(calc->owner);
}

bool key_calc_card_busy(const key_calc_t* calc) {
  return calc->ops && calc->ops->card_busy && calc->ops->card_busy(calc->owner);
}

uint32_t key_calc_instruction_rate(const key_calc_t* calc) {
  if (calc->ops && calc->ops->instruction_rate) return calc->ops->instruction_rate(calc->owner);
  if (!calc->sim || !calc->sim->calcdef) return 0;
  double r = instruction_rate(calc->sim);
  // The bounds keep the conversion within uint32_t; a rate outside them, or NaN, gives 0 for
  // unknown.
  return r > 0 && r < 4e9 ? (uint32_t)r : 0;
}

bool key_calc_running(const key_calc_t* calc) {
  return calc->sim && sim_running(calc->sim) && !sim_get_hold(calc->sim);
}

bool key_calc_display_blank(const key_calc_t* calc) {
  const char* t = key_calc_display_text(calc);
  // No text counts as blank, so a window without display text looks blank at every call.
  if (!t) return true;
  for (; *t; t++)
    if (*t != ' ') return false;
  return true;
}
