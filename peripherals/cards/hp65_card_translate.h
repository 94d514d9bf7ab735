// HP-65 program cards as key-code listings, and their translation into
// HP-67 and HP-97 programs, with the checked copies of the cards that come
// with the program.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/keycode/listing_result.h"

struct program_listing_t;
struct card_collection_t;
struct sim_t;

// How well a checked card's translation was checked on the emulated calculators.
enum checked_card_status_t : uint32_t { CHECKED_CARD_FULLY = 1, CHECKED_CARD_PARTLY = 2 };

struct checked_card_t {
  const char* key;  // SHA-256 of the card file, 64 lower-case hex digits
  checked_card_status_t status;
  const char* note;  // none, or a sentence for the user
  bool last_digits_differ;
};

// The row of a card file's digest, none for a card without a checked copy.
const checked_card_t* hp65_checked_card_find(const char* key);

// A strict card text as a listing of model "65"; false when it does not parse.
bool hp65_card_listing(const char* text, program_listing_t* listing);
// A model "65" listing through the key-code translation to an HP-67 or
// HP-97 listing; notes (may be none, 256 bytes) get the translator's own
// note. False for other models or a failed translation.
bool hp65_listing_translate(program_listing_t* listing, const char* target, listing_result_t* result, char* notes,
                            uint32_t flags);
// 0 failed, 1 translated and the listed card is fully checked, 2 translated
// otherwise. text holds length bytes and a NUL after them.
int hp65_card_translate(const char* text, size_t length, bool listed, const char* target, uint32_t flags,
                        program_listing_t* listing, listing_result_t* result);

// The Card Library's preview of "Translate card" for an HP-65 card on an
// HP-67 or HP-97 of the given model: the translated listing, the preview key
// (SHA-256 over the model, the card text and RAM registers 16 to 47, 64 hex
// digits) that Translate card compares, and the message to show.
bool hp65_card_translate_preview(sim_t* sim, const char* model, const card_collection_t* collection, int index,
                                 bool listed, program_listing_t* listing, char key[65], char* message, size_t size);
