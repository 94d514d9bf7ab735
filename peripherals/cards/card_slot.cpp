/*
 * Replaces and releases the card and the card text that a slot owns.
 */
#include "peripherals/cards/card_slot.h"

#include <cstdlib>
#include <cstring>

void card_slot_take(card_slot_t* slot, card_image_t* card) {
  // Handing in the pointer already held must not free it.
  if (slot->card != card) free(slot->card);
  slot->card = card;
}

void card_slot_take_text(card_slot_t* slot, char* text) {
  if (slot->hp65_text != text) free(slot->hp65_text);
  slot->hp65_text = text;
}

void card_slot_clear(card_slot_t* slot) {
  free(slot->card);
  // Null keeps a later take from freeing it twice.
  slot->card = nullptr;
  free(slot->hp65_text);
  slot->hp65_text = nullptr;
  memset(&slot->inserted, 0, sizeof slot->inserted);
  memset(&slot->shown, 0, sizeof slot->shown);
  slot->card_copy = 0;
  slot->moving = 0;
}
