// HP-65 program cards kept as text: an optional "PROTECT" line, a "PROG n"
// listing of key codes, other sections, and optionally the card's label
// after a "CARD VL-LABEL" line.
#pragma once
#include <cstddef>
#include <cstdint>

#include "peripherals/cards/card_info.h"

enum {
  HP65_CARD_TEXT_MAX = 65536,  // a card text is shorter than this plus one
  HP65_CARD_LINE_MAX = 254,
  HP65_CARD_LABEL_MAX = 8192,  // the label element after the label line is shorter
  HP65_CARD_STEPS = 100
};

enum card_listing_mode_t { CARD_LISTING_STRICT = 0, CARD_LISTING_LENIENT = 1 };

// Strict: a "PROG n" header (n at most 100) and exactly n steps, then only
// sections opened by CARD, HELP or DATA. Lenient: the header is optional and
// the steps run to such a section or the end. At most 100 codes either way.
bool parse_card_listing(const char* text, uint8_t codes[HP65_CARD_STEPS], int* count, card_listing_mode_t mode);
// A card text as the slot and the state files keep it: an optional
// "PROTECT" line and a strict listing.
bool hp65_card_text_valid(const char* text);
// The label of a card file into info (left as it is when the file has
// none); false when the file does not read or its label is not valid.
bool hp65_card_read_label(const char* path, card_info_t* info);
bool hp65_card_read_label_memory(const char* data, size_t len, card_info_t* info);
