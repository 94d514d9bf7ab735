/*
 * Parses HP-65 card listings through one shared helper, with the two entry points differing only
 * in the mode they pass.
 */
#include "programs/keycode/hp65_prog_listing.h"

#include "programs/hp65/hp65_card_listing.h"

static int parse_with(const char* text, uint8_t codes[100], card_listing_mode_t mode) {
  int count = 0;
  // The null test comes first, so the parser is not called without a buffer.
  if (!codes || !parse_card_listing(text, codes, &count, mode)) return -1;
  return count;
}

int hp65_parse_prog_listing(const char* text, uint8_t codes[100]) { return parse_with(text, codes, CARD_LISTING_STRICT); }

int hp65_parse_prog_listing_lenient(const char* text, uint8_t codes[100]) {
  return parse_with(text, codes, CARD_LISTING_LENIENT);
}
