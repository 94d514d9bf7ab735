#include <cstdio>
#include <cstring>

#include "programs/hp65/hp65_program.h"
#include "core/sim/sim.h"
#include "programs/keyrun/model_programs.h"

namespace {

enum { HP65_MODE_SWITCH = 1, HP65_RUN_POSITION = 0 };

// The step code of a listing step, -1 for none.
int step_code(const listing_step_t* step) {
  if (step->user || step->code_count < 1 || step->code_count > 2) return -1;
  char text[16];
  if (step->code_count == 1)
    snprintf(text, sizeof text, "%s", step->codes[0]);
  else
    snprintf(text, sizeof text, "%s %s", step->codes[0], step->codes[1]);
  return hp65_keycode_index(text);
}

}  // namespace

uint32_t hp65_load_listing(const key_calc_t* calc, const program_listing_t* listing, listing_result_t* result) {
  listing_result_t scratch;
  listing_result_t* r = result ? result : &scratch;
  listing_result_clear(r);
  listing_result_set(r, 5, "The listing does not fit the HP-65's 100 program steps.");
  if (!calc || !calc->sim || !listing || strcmp(key_calc_model(calc), "65") || strcmp(listing->model, "65") ||
      listing->step_count < 1 || listing->step_count > HP65_STEPS)
    return r->status;
  uint8_t position = 255;
  if (!key_calc_get_switch(calc, HP65_MODE_SWITCH, &position) || position != HP65_RUN_POSITION) {
    listing_result_set(r, 6, "Switch the HP-65 to RUN to replace its program.");
    return r->status;
  }
  uint8_t codes[HP65_STEPS] = {};
  for (int i = 0; i < listing->step_count; i++) {
    int code = step_code(&listing->steps[i]);
    if (code < 0) {
      r->failing_step = i;
      listing_result_set(r, 5, "Invalid HP-65 stored code at step %d.", i + 1);
      return r->status;
    }
    codes[i] = (uint8_t)code;
  }
  key_calc_release_all_keys(calc);
  if (!apply_hp65_program(calc->sim, codes, listing->step_count)) {
    listing_result_set(r, 5, "The HP-65 program could not be loaded.");
    return r->status;
  }
  key_calc_repaint(calc);
  key_calc_memory_changed(calc);
  r->steps_keyed = listing->step_count;
  uint8_t back[HP65_STEPS];
  if (!hp65_read_program(calc->sim, back)) {
    listing_result_set(r, 5, "The HP-65 program could not be loaded and read back.");
    return r->status;
  }
  for (int i = 0; i < listing->step_count; i++) {
    const char* name = hp65_keycode_name(back[i]);
    listing_result_append(r, "%03d  %s\n", i + 1, name ? name : "?");
    if (back[i] == codes[i]) {
      r->steps_confirmed++;
    } else if (r->failing_step < 0) {
      r->failing_step = i;
      listing_result_set(r, 7, "The HP-65 readback differed at step %d.", i + 1);
    }
  }
  if (r->failing_step < 0) listing_result_set(r, 0, "Loaded and verified %d steps.", listing->step_count);
  return r->status;
}
