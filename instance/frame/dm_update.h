// The computed dot-matrix display of a DM-style Voyager skin brought up to
// date from the calculator: the value of X decoded from its registers on
// the upper line, the LCD read back on the lower line.
#pragma once

struct calc_t;

// Whether the value must be decoded again: a cache that is not valid or
// whose cycle count is not the simulator's, while the calculator sleeps (a
// running calculator keeps its last value on the upper line).
bool dm_cache_stale(const calc_t* calc);
// At least one of the LCD words 0..10 is not 0.
bool dm_display_shown(const calc_t* calc);
// Rebuilds the dot picture from the LCD words; when it differs from the
// stored picture it is stored, the repaint flag is set and true returned.
bool dm_update(calc_t* calc);
