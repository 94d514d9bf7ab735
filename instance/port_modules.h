// What a rebuilt simulator takes over from the calculator it replaces.
#pragma once

struct sim_t;

// The fill callback of a firmware variant switch (data: the calc_t): resets
// the new machine and sets each slide switch the calculator's skin defines
// to the skin's default position. Modules are not touched. Always true.
bool port_modules_reapply_cb(sim_t* new_sim, void* calc);
