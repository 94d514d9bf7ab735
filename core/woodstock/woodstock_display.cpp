// Display set-up of the Woodstock and Spice platforms and the hand-over of
// the scanned words; the per-word scan step is in woodstock_scan.h.
#include "core/calcdef/calcdef.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/woodstock/woodstock_scan.h"
#include "core/woodstock/woodstock_state.h"

// Prepares the display scan for one platform and passes finished scans to the simulator. Set-up
// chooses the scan kind, digit range and character generator, and has to run before any scan step,
// because later restarts reuse its scan_start. The cursor, scan_digit and scan_word, is shared
// state: a finished scan rewinds it, and a full scan borrows it and puts it back.
static const uint64_t blank_char_gen[256] = {};

void woodstock_scan_done(sim_t* sim, woodstock_state_t* st) {
  // A scan may fill fewer words than the display has; the rest would still show the previous scan.
  for (int i = st->scan_word; i < SIM_DISPLAY_WORDS; i++) sim->display_words[i] = 0;
  sim->display_word_count = SIM_DISPLAY_WORDS;
  sim->display_changed = 1;
  sim_send_display(sim);
  st->scan_word = 0;
  st->scan_digit = st->scan_start;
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
      st->scan_kind = st->platform == PLATFORM_CLYDE ? WS_SCAN_CLYDE : WS_SCAN_WOODSTOCK;
      st->scan_start = 13;
      // Digits are scanned downwards: 13 to 2 gives 12 digits, 13 to 0 all 14.
      st->scan_end = st->display_14_digit ? 0 : 2;
      break;
    case PLATFORM_KISS:
      st->scan_kind = WS_SCAN_KISS;
      st->scan_start = 11;
      st->scan_end = 0;
      break;
    case PLATFORM_SPICE:
      generator = "act";
      st->scan_kind = WS_SCAN_SPICE;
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
  // The state gets a blank table in place of null, while sim->char_gen stays null.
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
  // The test comes after the step because scan_word is already 0 at the start; it is 0 again once
  // woodstock_scan_done has rewound it.
  do woodstock_scan_step(sim, st);
  while (st->scan_word != 0);
  st->scan_digit = digit;
  st->scan_word = word;
}
