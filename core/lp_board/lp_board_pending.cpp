// Placeholder until the LP board is built: no simulator has a board.
#include "core/lp_board/panamatik.h"

bool panamatik_create(sim_t* sim) { return false; }
bool panamatik_present(sim_t* sim) { return false; }
bool panamatik_display(sim_t* sim, uint64_t* words) { return false; }
bool panamatik_set_switch(sim_t* sim, int sw, int position) { return false; }
bool panamatik_key(sim_t* sim, int32_t code, bool pressed) { return false; }
void panamatik_select_for_options(sim_t* sim) {}
