// Keyboard overlays are not built yet: no overlay is ever chosen.
#include "instance/hp41_rebuild.h"

bool overlay_auto_select(calc_t*) { return false; }
