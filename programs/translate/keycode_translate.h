// Translation of a key-code listing into another key-code model: every
// source instruction is named with its catalog word and written with the
// target's entry for it, branches by step number are renumbered, and HP-65
// programs bound for the HP-67 or HP-97 take the flow translation.
#pragma once
#include <cstdint>

#include "programs/keycode/listing_result.h"

struct program_listing_t;

// Card flags of the HP-65 flow translation.
enum : uint32_t {
  HP65_CARD_ENTRY_LETTERS = 0x1F,  // bits 0-4: entry letters A to E a program without a leading label offers
  HP65_CARD_RADIANS = 1u << 5,     // the program starts in radians
  HP65_CARD_RS_START = 1u << 6,    // the program may be started with R/S
};

// Replaces the listing by the same program in the target's key codes; true
// on success. On failure the listing is unchanged. card_info (100 bytes, or
// none) and card_flags serve only the HP-65 road.
bool translate_listing(program_listing_t* listing, const char* target, listing_result_t* result, uint8_t* card_info,
                       uint32_t card_flags);
bool translate_listing_to(program_listing_t* listing, const char* target, listing_result_t* result);
// The first call sets the failing step and starts the message with "Target
// calculator does not provide "; each call appends "text (step n)".
void translation_note_missing(listing_result_t* result, const char* text, int step);
// The card library's one-line reason for a translation's failure text.
const char* translation_issue_summary(const char* issue);

// The HP-65 road (source "65", target "67" or "97"); called by translate_listing.
bool hp65_flow_translate(program_listing_t* listing, const char* target, listing_result_t* result, uint8_t* card_info,
                         uint32_t card_flags);
