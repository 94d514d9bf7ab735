// The Panamatik LP board of a simulator: the parts the core asks first when
// a board is fitted.
#pragma once
#include <cstdint>

struct sim_t;
struct panamatik_t;

bool panamatik_create(sim_t* sim);
bool panamatik_present(sim_t* sim);
// The board's 15 display words; false without a board.
bool panamatik_display(sim_t* sim, uint64_t* words);
// The board's own handling of a slide switch; true when it took the change.
bool panamatik_set_switch(sim_t* sim, int sw, int position);
// The board's key matrix takes a key change first; true when it took it.
bool panamatik_key(sim_t* sim, int32_t code, bool pressed);
// The board whose options the LP board settings act on (none: no board).
void panamatik_select_for_options(sim_t* sim);
