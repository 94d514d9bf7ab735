// The card slot of a calculator with a card reader: the card that came out of
// the reader (the slot owns it) and the counters the window watches.
#pragma once
#include <cstdint>

#include "core/cards/card_image.h"

struct card_slot_t {
  card_image_t* card;      // the card that left the reader, owned; none
  uint32_t output_count;   // cards the reader has handed out
  uint32_t rebuild_count;  // rebuilds of the simulator
  uint8_t card_copy;       // the reader holds the card restored with the machine
};

// The slot takes the card (and frees the one it held).
void card_slot_take(card_slot_t* slot, card_image_t* card);
// Frees the card and clears the flags; the counters stay.
void card_slot_clear(card_slot_t* slot);
