/*
 * Card images come from calloc, so copying a null card gives a zeroed image instead of failing.
 */
#include "core/cards/card_image.h"

#include <cstdlib>
#include <cstring>

card_image_t* card_image_new() { return (card_image_t*)calloc(1, sizeof(card_image_t)); }

card_image_t* card_image_copy(const card_image_t* card) {
  card_image_t* copy = card_image_new();
  if (copy && card) memcpy(copy, card, sizeof(card_image_t));
  return copy;
}
