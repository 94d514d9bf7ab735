// Placeholder until the HP-75 keyboard is built: no modifier is latched and
// no PC key is held.
#include "hp75/hp75_keys.h"

bool capricorn_modifier_active(sim_t* sim, int32_t code) { return false; }
bool hp75_pc_key_held(const calc_t* calc, int32_t code) { return false; }
