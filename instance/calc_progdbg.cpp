// The window's program debugger requests over the keystroke tools' view of
// the calculator.
#include "instance/calc_progdbg.h"

#include "debugger/progdbg_control.h"
#include "instance/calc.h"
#include "instance/calc_key_calc.h"

bool progdbg_key_hook(calc_t* calc, int32_t code) {
  if (!calc || !calc->sim) return false;
  // The key view is built anew for each request and lives only for the call, as in the functions
  // below.
  key_calc_t kc = calc_key_calc(calc);
  return progdbg_take_key(&kc, code);
}

// calc_run_for calls this before it looks at the run and hold flags, so the state left here
// decides whether that same tick runs.
void progdbg_resume_run(calc_t* calc) {
  if (!calc || !calc->sim) return;
  key_calc_t kc = calc_key_calc(calc);
  progdbg_resume(&kc);
}

bool progdbg_step(calc_t* calc, int32_t mode, uint64_t key) {
  if (!calc || !calc->sim) return false;
  key_calc_t kc = calc_key_calc(calc);
  return progdbg_request(&kc, mode, key);
}

bool progdbg_press(calc_t* calc, bool step) {
  if (!calc || !calc->sim) return false;
  key_calc_t kc = calc_key_calc(calc);
  return progdbg_press_keys(&kc, step);
}
