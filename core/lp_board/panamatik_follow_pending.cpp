// Placeholder until the Panamatik LP board is built: no board ever runs
// another model than its face shows.
#include "core/lp_board/panamatik.h"

bool panamatik_follow_model(calc_t* calc) { return false; }
