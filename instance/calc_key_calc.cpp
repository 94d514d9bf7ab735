/*
 * Adapts one calculator to a table of plain functions, each of which gets the calculator back as
 * an untyped owner pointer and casts it with of(). Key presses go straight to the simulator and
 * skip the key queue with its minimum hold times. One entry opens a shadow, a hidden second
 * calculator that borrows the skin and has to be closed through the matching entry.
 */
#include "instance/calc_key_calc.h"

#include <climits>

#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/calc_display.h"
#include "instance/calc_keymap.h"
#include "instance/calc_keys.h"
#include "instance/calc_run.h"
#include "instance/calc_variant.h"
#include "programs/keymap/keymap.h"
#include "programs/keyrun/program_read_back.h"
#include "skins/kml_skin.h"
#include "skins/slide_switch.h"

namespace {

calc_t* of(void* owner) { return (calc_t*)owner; }

void op_key(void* owner, int32_t code, bool down) {
  if (of(owner)->sim) sim_key(of(owner)->sim, code, down);
}
void op_run(void* owner, int64_t n) { sim_run_cycles_holding_key(of(owner), n); }
const char* op_display_text(void* owner) { return calc_display_text(of(owner)); }
const uint64_t* op_display_words(void* owner) { return of(owner)->display_words; }
const char* op_model(void* owner) { return of(owner)->skin ? of(owner)->skin->model : nullptr; }
const char* op_listing_model(void* owner) { return variant_listing_model(of(owner)); }
bool op_has_button(void* owner, int32_t code) { return skin_has_key(of(owner), code); }
// The range test comes before the index, so a switch number beyond the skin's table counts as
// absent.
bool op_has_switch(void* owner, int n) {
  const kml_skin_t* skin = of(owner)->skin;
  return skin && n >= 0 && n < KML_SWITCHES && skin->switches[n];
}
int op_switch_default(void* owner, int n) {
  return op_has_switch(owner, n) ? of(owner)->skin->switches[n]->default_position : 0;
}
void op_release(void* owner) { calc_release_all_keys(of(owner)); }
void op_repaint(void* owner) { of(owner)->repaint = 1; }
bool op_card_busy(void* owner) { return card_slot_moving(of(owner)); }
bool op_radix(void* owner, char* separator, uint8_t* alpha) { return display_radix_state(of(owner), separator, alpha); }
bool op_key_held(void* owner) { return of(owner)->key_down != CALC_NO_KEY || of(owner)->key_queue_length > 0; }
double op_speed(void* owner) { return of(owner)->speed; }
int32_t op_scancode_key(void* owner, int character) { return kml_scancode_unique_key(of(owner), character); }

// A second calculator from the same definition, sharing the skin, with every
// switch at the skin's default position and the switches that mirror the
// processor's ext_flag bit in agreement with it, woken.
bool op_shadow_open(void* owner, key_calc_t* shadow) {
  calc_t* calc = of(owner);
  calc_t* copy = calc_open_definition(calc->definition_path);
  if (!copy) return false;
  // The skin is borrowed, so the copy has to end in calc_destroy, which clears the pointer before
  // the rest is freed.
  copy->skin = calc->skin;
  copy->hidden = 1;
  for (int n = 0; n < SIM_SWITCHES; n++)
    if (op_has_switch(calc, n)) sim_set_switch(copy->sim, n, (uint8_t)op_switch_default(calc, n));
  // Comes after the loop, so that the switches mirroring ext_flag agree with the bit even where a
  // skin default said otherwise.
  switch_sync_from_ext_flag(copy->sim);
  *shadow = calc_key_calc(copy);
  char none[1];
  // A trial read into a one-byte buffer. A negative result undoes the half-made shadow here, so a
  // caller that gets false has nothing to close.
  if (program_read_back(shadow, 'A', 0, 0, none, sizeof none) < 0) {
    calc_destroy(copy);
    *shadow = key_calc_t{};
    return false;
  }
  return true;
}
void op_shadow_close(key_calc_t* shadow) {
  calc_destroy(of(shadow->owner));
  *shadow = key_calc_t{};
}

const key_calc_ops_t calc_ops = {
    .key = op_key,
    .run = op_run,
    .display_text = op_display_text,
    .display_words = op_display_words,
    .model = op_model,
    .listing_model = op_listing_model,
    .has_button = op_has_button,
    .has_switch = op_has_switch,
    .switch_default = op_switch_default,
    .release_all_keys = op_release,
    .repaint = op_repaint,
    .card_busy = op_card_busy,
    .shadow_open = op_shadow_open,
    .shadow_close = op_shadow_close,
    .radix_state = op_radix,
    .key_held = op_key_held,
    .speed = op_speed,
    .scancode_key = op_scancode_key,
};

}  // namespace

// Without a calculator the table is still filled, but simulator and owner are null and entries
// that read through the owner must not be called.
key_calc_t calc_key_calc(calc_t* calc) { return key_calc_t{calc ? calc->sim : nullptr, calc, &calc_ops}; }

int32_t kml_scancode_unique_key(const calc_t* calc, int character) {
  int32_t codes[KEYMAP_CODES_MAX];
  int count = 0;
  // The scan does not merge duplicates: one key bound twice gives a count of 2 and so INT32_MIN,
  // just as two different keys do.
  return kml_scancode_keys(calc, character, codes, &count) && count == 1 ? codes[0] : INT32_MIN;
}
