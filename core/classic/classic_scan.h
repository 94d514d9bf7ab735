// One digit of the Classic display scan, shared by the step path (which
// scans the registers after every instruction) and the burst (which records
// the registers per digit and makes the words from the records).
#pragma once
#include <cstdint>

#include "core/classic/classic_state.h"
#include "core/sim/sim.h"

// Display words when the simulator has no character generator.
inline constexpr uint64_t classic_blank_char_gen[256] = {};

enum {
  CLASSIC_CHAR_MINUS = 45,
  CLASSIC_CHAR_POINT = 46,
  CLASSIC_CHAR_ZERO = 48,
};

// The character generator in use.
inline const uint64_t* classic_char_gen(const sim_t* sim) {
  return sim->char_gen ? sim->char_gen : classic_blank_char_gen;
}

// The display word of digit i (A digit `digit`, B digit `mask`, display
// switch `on`) and its decimal point into words at *word, which moves past
// them. Positions 15 and beyond are counted but not written.
inline void classic_scan_one(uint64_t* words, const uint64_t* cg, int i, unsigned digit, unsigned mask, bool on,
                             int* word) {
  int w = *word;
  if (w < CLASSIC_DISPLAY_WORDS) {
    if (on && mask <= 7) {
      if (i == 2 || i == 13)
        words[w] = digit > 7 ? cg[CLASSIC_CHAR_MINUS] : 0;
      else
        words[w] = cg[CLASSIC_CHAR_ZERO + digit];
      if (mask == 2 && ++w < CLASSIC_DISPLAY_WORDS) words[w] = cg[CLASSIC_CHAR_POINT];
    } else {
      words[w] = 0;
    }
  }
  *word = w + 1;
}
