// The calculator's display as text.
#pragma once
#include <cstdint>

struct calc_t;

// The plain text of the current display (at most 36 cells), or none without
// a calculator, a skin or display text. The buffer belongs to the calling
// thread.
const char* calc_display_text(const calc_t* calc);

// The display text is empty or blanks only (also without a calculator).
bool display_is_blank(const calc_t* calc);

// The decimal point character the display shows ('.' or ',', 0 when it
// cannot be told) and whether it shows alpha text; false without a
// calculator or definition, or when the HP-41's flag 28 or display chip
// cannot be read.
bool display_radix_state(const calc_t* calc, char* radix, uint8_t* alpha);
// The decimal point of a display text: the one of '.' and ',' with which it
// reads as a number, 0 when both or neither do.
char display_radix_of_text(const char* text);
