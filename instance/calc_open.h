// The pieces of opening an instance that its two ways in share: from a KML
// skin and from a definition alone.
#pragma once
#include "instance/calc.h"

// The failure text an open starts with.
extern const char* const CALC_OPEN_FAILED;
// The open's failure text buffer (CALC_ERROR_MAX bytes).
char* calc_open_error_text();

// No key down, no PC key, repaint, hidden unless shown, speed 1.
void calc_set_defaults(calc_t* calc, bool shown);
// The simulator from the definition path; on failure the definition's error
// becomes the failure text.
bool calc_make_machine(calc_t* calc);
// The machine has ROM words to run; otherwise the failure text names the
// definition that has none.
bool calc_has_firmware(calc_t* calc);
// Binds the chips, resets, sets the skin's slide switches (when asked) and
// starts the machine.
void calc_start_machine(calc_t* calc, bool set_switches);
// Each slide switch the skin defines goes to its default position.
void calc_skin_set_switches(calc_t* calc);
// The same for another simulator (one that is about to replace the calc's).
void calc_skin_apply_switches(const calc_t* calc, sim_t* sim);
