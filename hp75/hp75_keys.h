// What the frame composition asks of the HP-75 keyboard code.
#pragma once
#include <cstdint>

struct calc_t;
struct sim_t;

// SHIFT/LOCK (codes 128, 131) or CTL (129) is latched or held.
bool capricorn_modifier_active(sim_t* sim, int32_t code);
// The code is one of the two codes of an entry of the window's list of
// PC keys held on the HP-75.
bool hp75_pc_key_held(const calc_t* calc, int32_t code);
