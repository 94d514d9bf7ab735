// The digit layout of a bitmap skin's display and its segment atlas.
#pragma once

struct calc_t;

// Lays the digits out from the saved digit geometry; with `halve` the cells
// are halved (the HP-10) and spread so that the last digit ends where the
// unhalved last digit ended, a single digit centred.
void display_reset_layout(calc_t* calc, bool halve);
// Builds the segment atlas of the skin's segments for the digit cell; false
// (and no atlas) when it cannot be made.
bool display_build_atlas(calc_t* calc);
// Lays the digits out again for the window's magnified-display flag and
// rebuilds the atlas (bitmap skins only).
void display_fit_segments(calc_t* calc);
// The opening of a bitmap skin without a dot matrix: saves the skin's digit
// geometry, lays the digits out (halved for the model "10") and builds the
// atlas; false when the atlas cannot be made.
bool display_prepare(calc_t* calc);
