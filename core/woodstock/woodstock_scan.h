// One display scan step per executed word, inline on the execute path: one
// digit of A (value) and B (attributes) becomes the next display word; after
// the last digit the words are handed over.
#pragma once
#include "core/woodstock/woodstock_state.h"

enum woodstock_scan_kind_t : uint8_t { WS_SCAN_WOODSTOCK, WS_SCAN_CLYDE, WS_SCAN_SPICE, WS_SCAN_KISS };

// Clears the words after the last one stored, hands the display over and
// starts the next scan.
void woodstock_scan_done(sim_t* sim, woodstock_state_t* st);

[[gnu::always_inline]] inline void woodstock_scan_store(sim_t* sim, woodstock_state_t* st, uint64_t word) {
  if (st->scan_word < SIM_DISPLAY_WORDS) sim->display_words[st->scan_word] = word;
  st->scan_word++;
}

[[gnu::always_inline]] inline void woodstock_scan_next(sim_t* sim, woodstock_state_t* st) {
  if (--st->scan_digit < st->scan_end) woodstock_scan_done(sim, st);
}

// Word 0 is kept for the sign: cleared at the start of a scan.
[[gnu::always_inline]] inline void woodstock_scan_sign_word(sim_t* sim, woodstock_state_t* st) {
  if (st->scan_word != 0) return;
  sim->display_words[0] = 0;
  st->scan_word = 1;
}

// Clyde: the "ACAAE" pattern in A[9..13] with A[1] = B[1] = 15 hides the
// decimal point of digit 1.
inline bool woodstock_clyde_point_hidden(const woodstock_state_t* st, int a, int f) {
  static const uint8_t pattern[5] = {10, 12, 10, 10, 14};
  if (st->scan_digit != 1 || a != 15 || f != 15) return false;
  for (int i = 0; i < 5; i++)
    if (st->a[9 + i] != pattern[i]) return false;
  return true;
}

// Woodstock, Hawkeye, Topcat and Clyde: B bit 1 shows the minus sign (for
// values of A that have one), bit 0 the decimal point.
[[gnu::always_inline]] inline void woodstock_scan_woodstock(sim_t* sim, woodstock_state_t* st, bool clyde) {
  const uint64_t* g = st->char_gen;
  if (st->display_14_digit) woodstock_scan_sign_word(sim, st);
  uint64_t word = 0;
  if (st->display_enable) {
    int a = st->a[st->scan_digit];
    int f = st->b[st->scan_digit];
    uint64_t minus = (a >= 2 && (a & 7) != 7) ? g[WS_CHAR_MINUS] : 0;
    word = (f & 2) ? minus : g[a];
    bool hide_point = false;
    if (clyde) {
      hide_point = woodstock_clyde_point_hidden(st, a, f);
    } else if (st->display_14_digit && st->scan_word == 12) {
      // The exponent sign's place lends its minus to the sign word.
      if (word & 0x10) sim->display_words[0] = g[WS_CHAR_MINUS];
      word &= g[WS_CHAR_MINUS];
    }
    if ((f & 1) && !hide_point) word |= g[WS_CHAR_POINT];
  }
  if (clyde) {
    if (st->scan_word == 14) word = 0;
    if (st->scan_word == 0) {
      st->scan_word++;
      woodstock_scan_next(sim, st);
      return;
    }
  }
  woodstock_scan_store(sim, st, word);
  woodstock_scan_next(sim, st);
}

// Spice: word 0 is the sign; B 6 is a minus sign in the place, B bit 0 the
// point, bit 1 the point and the comma.
[[gnu::always_inline]] inline void woodstock_scan_spice(sim_t* sim, woodstock_state_t* st) {
  const uint64_t* g = st->char_gen;
  woodstock_scan_sign_word(sim, st);
  uint64_t word = 0;
  if (st->display_enable) {
    int a = st->a[st->scan_digit];
    int f = st->b[st->scan_digit];
    if (st->scan_digit == st->scan_start && ((f & 4) || (f == 2 && a == 8))) sim->display_words[0] = g[WS_CHAR_MINUS];
    if (f == 6) {
      word = a == 9 ? g[WS_CHAR_MINUS] : 0;
    } else {
      word = g[a];
      if (f & 1) word |= g[WS_CHAR_POINT];
      if (f & 2) word |= g[WS_CHAR_POINT] | g[WS_CHAR_COMMA];
    }
  }
  woodstock_scan_store(sim, st, word);
  woodstock_scan_next(sim, st);
}

// Kiss: the digit's pattern while the display is on and key line 2 of
// group 2 (external flag 14) is clear.
[[gnu::always_inline]] inline void woodstock_scan_kiss(sim_t* sim, woodstock_state_t* st) {
  bool shown = st->display_enable && !(st->key_group2 & 4);
  woodstock_scan_store(sim, st, shown ? st->char_gen[st->a[st->scan_digit]] : 0);
  woodstock_scan_next(sim, st);
}

[[gnu::always_inline]] inline void woodstock_scan_step(sim_t* sim, woodstock_state_t* st) {
  if (st->scan_kind == WS_SCAN_WOODSTOCK) [[likely]]
    woodstock_scan_woodstock(sim, st, false);
  else if (st->scan_kind == WS_SCAN_SPICE)
    woodstock_scan_spice(sim, st);
  else if (st->scan_kind == WS_SCAN_CLYDE)
    woodstock_scan_woodstock(sim, st, true);
  else
    woodstock_scan_kiss(sim, st);
}
