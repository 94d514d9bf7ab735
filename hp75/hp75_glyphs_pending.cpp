// Placeholder until the HP-75 machine is built: its character glyphs are
// blank (only underlines show).
#include "hp75/hp75_display.h"

const uint8_t hp75_char_glyphs[128][9] = {};
