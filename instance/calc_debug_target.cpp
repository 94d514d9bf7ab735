/*
 * Wraps a calculator in the debugger's target structure. The target carries borrowed pointers to
 * the simulator and skin together with one constant table of callbacks; each callback receives the
 * target's `owner`, turns it back into the calculator and forwards to the instance's functions.
 */
#include "instance/calc_debug_target.h"

#include "instance/calc.h"
#include "instance/calc_display.h"
#include "instance/calc_keys.h"
#include "instance/calc_program_calc.h"
#include "instance/calc_progdbg.h"
#include "skins/kml_skin.h"

namespace {

// Valid only because calc_debug_target stores the calculator itself as `owner`.
calc_t* calc_of(void* owner) { return (calc_t*)owner; }

const debug_host_ops_t calc_host_ops = {
    .release_all_keys = [](void* owner) { calc_release_all_keys(calc_of(owner)); },
    .display_text = [](void* owner) { return calc_display_text(calc_of(owner)); },
    .rom_function_find = nullptr,
    .press_key = [](void* owner, int32_t code, bool pressed) { sim_key(calc_of(owner)->sim, code, pressed); },
    .program_step = [](void* owner, int32_t mode, uint64_t key) { return progdbg_step(calc_of(owner), mode, key); },
    .program_calc =
        [](void* owner, program_calc_t* out) {
          *out = calc_program_calc(calc_of(owner));
          // `*out` has been overwritten even when this reports failure, so callers must look at
          // the result first.
          return out->keys.sim != nullptr;
        },
};

}  // namespace

debug_target_t calc_debug_target(calc_t* calc) {
  debug_target_t target;
  if (!calc) return target;
  target.sim = calc->sim;
  target.skin_model = calc->skin ? calc->skin->model : nullptr;
  target.display_words = calc->display_words;
  target.display_digits = calc->skin ? calc->skin->digit_count : 0;
  target.owner = calc;
  target.host = &calc_host_ops;
  return target;
}

// An empty title counts as none: title "" with model "67" gives "67". The text belongs to the skin
// and must not be freed.
const char* calc_skin_title(const calc_t* calc) {
  if (!calc || !calc->skin) return "";
  if (calc->skin->title && calc->skin->title[0]) return calc->skin->title;
  return calc->skin->model ? calc->skin->model : "";
}
