// The card-slot element of state files and card files: building it from a
// card's description (and image), and the state reader's side of it.
#pragma once
#include <cstddef>

#include "core/cards/card_image.h"
#include "peripherals/cards/card_info.h"

struct _xmlNode;
struct state_card_reader_t;

// The element as one line of XML (free with free()); none on failure. The
// image goes in when given (HP-67/97: words, dirty, blocked), and the HP-65
// card text when given (prog).
char* card_slot_element(const char* model, const card_info_t* info, const card_image_t* image, bool shown,
                        const char* prog = nullptr);

// What the state reader's card-slot elements gave.
struct card_state_t {
  const char* model;        // the calculator's model name
  card_info_t inserted;     // the card in the slot (side 0: none)
  card_info_t shown;        // the card shown above the keys (id empty: none)
  card_image_t* image;      // the inserted card's image, owned; none
  char* hp65_text;          // the inserted HP-65 card's text, owned; none
};

// The shown attribute is exactly "1".
bool card_state_shown(const _xmlNode* element);
bool card_state_check(card_state_t* state, const _xmlNode* element);
bool card_state_image(card_state_t* state, const _xmlNode* element);
// The reader table over the state (for state_read).
void card_state_reader(card_state_t* state, state_card_reader_t* reader);
void card_state_free(card_state_t* state);
