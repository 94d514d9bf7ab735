// Placeholder until the HP-75's PC keyboard map is built: no PC key is held.
#include "hp75/hp75_keys.h"

bool hp75_pc_key_held(const calc_t* calc, int32_t code) { return false; }
