// The calculator's display as text.
#pragma once

struct calc_t;

// The plain text of the current display (at most 36 cells), or none without
// a calculator, a skin or display text. The buffer belongs to the calling
// thread.
const char* calc_display_text(const calc_t* calc);

// The display text is empty or blanks only (also without a calculator).
bool display_is_blank(const calc_t* calc);
