// One track of a magnetic card as the card readers see it: three flag bytes
// and 34 data words of 28 bits. The record is 35 32-bit words long, so a
// copy of it is a plain block of that size.
#pragma once
#include <cstdint>

enum { CARD_TRACK_WORDS = 34 };

struct card_image_t {
  uint8_t write_protect;  // the slot's write-protect tab
  uint8_t blocked;        // a write was refused by the tab
  uint8_t dirty;          // a word was written
  uint8_t reserved;
  uint32_t words[CARD_TRACK_WORDS];  // 28 bits each
};

static_assert(sizeof(card_image_t) == 35 * sizeof(uint32_t), "card image is 35 words");

// A zeroed card image (free with free()), none when memory is short.
card_image_t* card_image_new();
// A copy of a card image (free with free()), none when memory is short.
card_image_t* card_image_copy(const card_image_t* card);
