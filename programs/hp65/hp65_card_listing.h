// HP-65 card listings: a "PROG n" line and one HP-65 key-code text a line
// (a leading step number and colon allowed), as card files, state files and
// PROG listing files hold them.
#pragma once
#include <cstdint>

enum {
  HP65_CARD_TEXT_MAX = 65536,  // a card text is shorter than this plus one
  HP65_CARD_LINE_MAX = 254,
  HP65_CARD_STEPS = 100
};

enum card_listing_mode_t { CARD_LISTING_STRICT = 0, CARD_LISTING_LENIENT = 1 };

// Strict: a "PROG n" header (n at most 100) and exactly n steps, then only
// sections opened by CARD, HELP or DATA. Lenient: the header is optional and
// the steps run to such a section or the end. At most 100 codes either way.
bool parse_card_listing(const char* text, uint8_t codes[HP65_CARD_STEPS], int* count, card_listing_mode_t mode);
