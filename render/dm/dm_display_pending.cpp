// Placeholder until the Voyager value decoding is built: the dot picture is
// never brought up to date from the calculator.
#include "render/dm/dm_display.h"

bool dm_update(calc_t* calc) { return false; }
