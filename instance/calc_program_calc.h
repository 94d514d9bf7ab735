// The program memory tools' view of a calculator window: its keys and
// display, its HP-41 RAM and its state file requests.
#pragma once

#include "programs/memory/program_calc.h"

struct calc_t;

// The table over the calculator (its simulator may be none).
program_calc_t calc_program_calc(calc_t* calc);
