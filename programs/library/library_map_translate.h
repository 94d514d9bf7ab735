// Translating a key-code listing through a verified instruction map: every
// step is looked up in the map's source column and takes the target's key
// codes; incompatible steps are named in the result's message.
#pragma once

#include "programs/keycode/listing_result.h"
#include "programs/keycode/listing_text.h"
#include "programs/library/instruction_maps.h"

enum { MAP_MESSAGE_LIMIT = 217 };

// Appends text to the result's message, never past its end.
void map_message_append(listing_result_t* result, const char* text);
// The lookup text of a step: its codes as decimal numbers joined by blanks
// ("05" becomes "5"); codes starting with '.' are kept unless digits_only.
// False when a code is not wholly a number (or, with digits_only, does not
// start with a digit, or the step is 13 with a one-character operand).
bool map_step_text(const listing_step_t* step, bool digits_only, char* out, size_t size);

// Translates `listing` into `out` (the target model's listing) and returns
// true; false when the map cannot carry it: the reason is appended to the
// result's message (which holds the caller's lead-in) and the first
// incompatible step becomes the failing step. With fills_exit the
// confirmation allows filling program memory to carry the source's exit.
bool map_translate_listing(const instruction_map_t* map, bool reverse, const program_listing_t* listing,
                           const char* target, bool confirmation, program_listing_t* out, listing_result_t* result);
