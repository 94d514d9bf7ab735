#include "peripherals/cards/card_slot.h"

#include <cstdlib>

void card_slot_take(card_slot_t* slot, card_image_t* card) {
  if (slot->card != card) free(slot->card);
  slot->card = card;
}

void card_slot_clear(card_slot_t* slot) {
  free(slot->card);
  slot->card = nullptr;
  slot->card_copy = 0;
}
