// Until face switching by the running model is built, a board's calculator
// keeps the face it was opened with.
#include "core/lp_board/panamatik.h"

bool panamatik_follow_model(calc_t*) { return false; }
