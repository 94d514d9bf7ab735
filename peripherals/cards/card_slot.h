// The card slot of a calculator with a card reader: the card in the slot
// (the slot owns it), its description and that of a card shown above the
// keys A to E, and the counters the window watches.
#pragma once
#include <cstdint>

#include "core/cards/card_image.h"
#include "peripherals/cards/card_info.h"

struct card_slot_t {
  card_image_t* card;      // HP-67/97: the card in the slot, owned; none while the reader holds it
  char* hp65_text;         // HP-65: the card's text (optional "PROTECT" line and a PROG listing), owned
  card_info_t inserted;    // the card in the slot (side 0: not known)
  card_info_t shown;       // a library card shown above A to E (id empty: none)
  uint32_t output_count;   // completed passes: cards the reader handed back, and HP-65 card operations
  uint32_t rebuild_count;  // rebuilds of the simulator
  uint8_t card_copy;       // the reader holds the card restored with the machine
  uint8_t moving;          // a card travels through the reader, which holds it
};

// The slot takes the card (and frees the one it held).
void card_slot_take(card_slot_t* slot, card_image_t* card);
// The slot takes the HP-65 card text (and frees the one it held).
void card_slot_take_text(card_slot_t* slot, char* text);
// Frees the card and its text and clears the descriptions and flags; the counters stay.
void card_slot_clear(card_slot_t* slot);
