// Display scan of the Woodstock and Spice platforms: one digit of A (value)
// and B (attributes) per executed word, the finished words handed to the
// simulator's display callback.
#include "core/calcdef/calcdef.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/woodstock/woodstock_state.h"

static const uint64_t blank_char_gen[256] = {};

static void store_word(sim_t* sim, woodstock_state_t* st, uint64_t word) {
  if (st->scan_word < SIM_DISPLAY_WORDS) sim->display_words[st->scan_word] = word;
  st->scan_word++;
}

static void step_end(sim_t* sim, woodstock_state_t* st) {
  if (--st->scan_digit >= st->scan_end) return;
  for (int i = st->scan_word; i < SIM_DISPLAY_WORDS; i++) sim->display_words[i] = 0;
  sim->display_word_count = SIM_DISPLAY_WORDS;
  sim->display_changed = 1;
  sim_send_display(sim);
  st->scan_word = 0;
  st->scan_digit = st->scan_start;
}

// Clyde: the "ACAAE" pattern in A[9..13] with A[1] = B[1] = 15 hides the
// decimal point of digit 1.
static bool clyde_point_hidden(const woodstock_state_t* st, int a, int f) {
  static const uint8_t pattern[5] = {10, 12, 10, 10, 14};
  if (st->scan_digit != 1 || a != 15 || f != 15) return false;
  for (int i = 0; i < 5; i++)
    if (st->a[9 + i] != pattern[i]) return false;
  return true;
}

static void woodstock_step(sim_t* sim, woodstock_state_t* st) {
  const uint64_t* g = st->char_gen;
  const bool clyde = st->platform == PLATFORM_CLYDE;
  if (st->display_14_digit && st->scan_word == 0) {
    sim->display_words[0] = 0;
    st->scan_word = 1;
  }
  uint64_t word = 0;
  if (st->display_enable) {
    int a = st->a[st->scan_digit];
    int f = st->b[st->scan_digit];
    if (f & 2)
      word = (a >= 2 && (a & 7) != 7) ? g[WS_CHAR_MINUS] : 0;
    else
      word = g[a];
    bool hide_point = false;
    if (clyde) {
      hide_point = clyde_point_hidden(st, a, f);
    } else if (st->display_14_digit && st->scan_word == 12) {
      if (word & 0x10) sim->display_words[0] = g[WS_CHAR_MINUS];
      word &= g[WS_CHAR_MINUS];
    }
    if ((f & 1) && !hide_point) word |= g[WS_CHAR_POINT];
  }
  if (clyde) {
    if (st->scan_word == 14) word = 0;
    if (st->scan_word == 0) {
      st->scan_word++;
      step_end(sim, st);
      return;
    }
  }
  store_word(sim, st, word);
  step_end(sim, st);
}

static void spice_step(sim_t* sim, woodstock_state_t* st) {
  const uint64_t* g = st->char_gen;
  if (st->scan_word == 0) {
    sim->display_words[0] = 0;
    st->scan_word = 1;
  }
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
  store_word(sim, st, word);
  step_end(sim, st);
}

static void kiss_step(sim_t* sim, woodstock_state_t* st) {
  bool shown = st->display_enable && !(st->key_group2 & 4);
  store_word(sim, st, shown ? st->char_gen[st->a[st->scan_digit]] : 0);
  step_end(sim, st);
}

static const char* platform_name(int32_t platform) {
  static const char* const names[PLATFORM_COUNT] = {"unknown", "classic", "classic_pr", "woodstock", "hawkeye",
                                                    "topcat",  "clyde",   "kiss",       "cricket",   "spice",
                                                    "coconut", "voyager", "kangaroo"};
  return platform >= 0 && platform < PLATFORM_COUNT ? names[platform] : "unknown";
}

void woodstock_display_setup(sim_t* sim, woodstock_state_t* st) {
  const char* generator = "rom_0_anode_driver";
  switch (st->platform) {
    case PLATFORM_WOODSTOCK:
    case PLATFORM_HAWKEYE:
    case PLATFORM_TOPCAT:
    case PLATFORM_CLYDE:
      st->scan_step = woodstock_step;
      st->scan_start = 13;
      st->scan_end = st->display_14_digit ? 0 : 2;
      break;
    case PLATFORM_KISS:
      st->scan_step = kiss_step;
      st->scan_start = 11;
      st->scan_end = 0;
      break;
    case PLATFORM_SPICE:
      generator = "act";
      st->scan_step = spice_step;
      st->scan_start = 12;
      st->scan_end = 3;
      break;
    default:
      fatal_error(FATAL_RESOURCE, "Woodstock arch doesn't know how to handle display for platform %s\n",
                  platform_name(st->platform));
  }
  // A simulator without a definition keeps the generator it was given.
  const uint64_t* g = sim->calcdef ? calcdef_get_chargen(sim->calcdef, generator) : sim->char_gen;
  sim->char_gen = g;
  st->char_gen = g ? g : blank_char_gen;
  st->scan_digit = st->scan_start;
  st->scan_word = 0;
  sim->display_word_count = SIM_DISPLAY_WORDS;
}

void woodstock_display_blank(sim_t* sim) {
  for (uint64_t& w : sim->display_words) w = 0;
  sim->display_word_count = SIM_DISPLAY_WORDS;
  sim->display_changed = 1;
  sim_send_display(sim);
}

void woodstock_display_full_scan(sim_t* sim, woodstock_state_t* st) {
  int digit = st->scan_digit, word = st->scan_word;
  st->scan_digit = st->scan_start;
  st->scan_word = 0;
  do st->scan_step(sim, st);
  while (st->scan_word != 0);
  st->scan_digit = digit;
  st->scan_word = word;
}
