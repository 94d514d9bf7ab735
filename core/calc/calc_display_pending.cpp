// Placeholder until the display text is built: no display gives text yet.
#include "core/calc/calc_display.h"

const char* calc_display_text(const calc_t* calc) { return nullptr; }
