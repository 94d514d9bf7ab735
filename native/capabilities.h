// What the current calculator offers, as far as the shell's own windows ask.
#pragma once
#include <cstdint>

struct calc_t;

// The calculator can beep: an HP-41 (platform coconut), an HP-75, or a
// calculator with the Panamatik LP board.
bool calc_has_beeper(calc_t* calc);

// The capability word of the calculator (0 for none or one without a
// simulator), from the chips bound to it and its definition.
uint32_t calc_capabilities(calc_t* calc);
