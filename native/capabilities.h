// What the current calculator offers, as far as the shell's own windows ask.
#pragma once

struct calc_t;

// The calculator can beep: an HP-41 (platform coconut), an HP-75, or a
// calculator with the Panamatik LP board.
bool calc_has_beeper(calc_t* calc);
