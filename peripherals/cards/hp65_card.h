// HP-65 program cards kept as text: an optional "PROTECT" line, a "PROG n"
// listing of key codes, other sections, and optionally the card's label
// after a "CARD VL-LABEL" line.
#pragma once
#include <cstddef>
#include <cstdint>

#include "peripherals/cards/card_info.h"
#include "programs/hp65/hp65_card_listing.h"

enum {
  HP65_CARD_LABEL_MAX = 8192,  // the label element after the label line is shorter
};

// A card text as the slot and the state files keep it: an optional
// "PROTECT" line and a strict listing.
bool hp65_card_text_valid(const char* text);
// The label of a card file into info (left as it is when the file has
// none); false when the file does not read or its label is not valid.
bool hp65_card_read_label(const char* path, card_info_t* info);
bool hp65_card_read_label_memory(const char* data, size_t len, card_info_t* info);
