// A key-code listing as HP-41 user code for a running HP-41: by the HP-41's
// 82104A card reader (HP-67/97 listings), by the direct translation of
// printing programs, or by the catalog translation; named with a unique
// global label and checked against the calculator's SIZE and free memory.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/cards/card_image.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/keycode/listing_result.h"
#include "programs/translate/hp41_translate.h"

struct program_listing_t;

struct hp41_translated_t {
  uint8_t code[HP41_ASSEMBLY_BYTES];  // beginning with the global label
  uint64_t length;
  int32_t registers_needed;
  bool card_reader;
  bool printer;
  char name[8];
  char notes[HP41_ASSEMBLY_NOTES];
};

// What the load needs to know of the calculator beyond its memory.
struct hp41_translate_target_t {
  const hp41_calc_t* calc;
  bool card_reader;  // an 82104A card reader is plugged
};

// True when the code is ready and fits; otherwise false with the result's
// status and message. digest: the listing file's SHA-256 as 64 hex digits.
bool hp41_load_translated(const hp41_translate_target_t* target, const program_listing_t* listing, const char* digest,
                          hp41_translated_t* out, listing_result_t* result);
// The direct road of printing programs (19C, 95C, 97 with PRTX): the code
// length, 0 when the road does not apply or fails (then with a message).
size_t hp41_translate_printing(const program_listing_t* listing, sim_t* sim, uint8_t* code, size_t capacity,
                               int32_t* registers_needed, listing_result_t* result);
// The catalog road: the code length, or 0 with the failing step and message.
size_t hp41_translate_catalog(const program_listing_t* listing, sim_t* sim, const char* name, hp41_translated_t* out,
                              int32_t* registers_needed, char* notes, listing_result_t* result);

enum { HP67_CARD_TRACKS_MAX = 2 };
// Records the program a model's built-in source firmware holds as card
// tracks ("67" or "97"); the count recorded, 0 on failure with the message.
int card_record_from_rom(const hp41_calc_t* calc, const char* model, const program_listing_t* listing,
                         card_image_t tracks[HP67_CARD_TRACKS_MAX], listing_result_t* result);
