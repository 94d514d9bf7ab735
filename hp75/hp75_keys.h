// What the frame composition asks of the HP-75 keyboard code.
#pragma once
#include <cstdint>

#include "core/capricorn/capricorn.h"

struct calc_t;

// The code is one of the two codes of an entry of the window's list of
// PC keys held on the HP-75.
bool hp75_pc_key_held(const calc_t* calc, int32_t code);
