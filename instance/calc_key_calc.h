// The keystroke tools' view of a calculator window: its keys, run, display,
// skin and a shadow copy, as the table that the program tools drive.
#pragma once
#include <cstdint>

#include "programs/keyrun/key_calc.h"

struct calc_t;

// The table over the calculator (its simulator may be none).
key_calc_t calc_key_calc(calc_t* calc);
// The skin's one key for a PC character of its scancode bindings;
// INT32_MIN when it binds none or several.
int32_t kml_scancode_unique_key(const calc_t* calc, int character);
