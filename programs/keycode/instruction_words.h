// The catalog words of key-code program steps (STO+5, X<=Y?, LBLA,
// GTO@12 for a branch to step 12): the vocabulary that translation between
// models reads and writes, and the small step helpers around it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/keycode/listing_models.h"

struct keycode_step_t;
struct listing_step_t;

enum { INSTRUCTION_WORD_MAX = MNEMONIC_WORD_MAX };

// The catalog word of a step whose text (its words, as the model's tables
// give them for its key codes) is `text`; false when the text has none.
bool step_catalog_word(const char* model, const listing_step_t* step, const char* text, char out[INSTRUCTION_WORD_MAX]);
// The merged text of an HP-55 instruction that starts at steps[0] (f SCI and
// a digit, STO + 5, RCL .5, FIX 5 ...) and the number of steps it covers;
// false when the first step has more than one field.
bool hp55_step_word(const listing_step_t* steps, int left, int* step_count, char* out, size_t size);
// HP-67 and HP-97: FIX, SCI or ENG followed by DSP and a digit, as "f SCI 4"
// over two steps; false otherwise.
bool hp67_display_word(const char* model, const listing_step_t* steps, int left, int* step_count, char* out,
                       size_t size);

// A step of one key-code field and no step number.
listing_step_t step_from_keycode(const char* code);
// Replaces the step's key codes by the blank-separated fields of text (at
// most six, of at most three characters each; longer ones are cut).
void step_set_keycodes(listing_step_t* step, const char* text);

// The model families whose step words treat an address field apart: 1 for
// the 33E/33C, 2 for the 34C, 3 for the 38E/38C, 0 for the others.
int keycode_model_family(const char* model);
// Whether field `index` of a step is a branch address in that family.
bool keycode_address_field(int family, const keycode_step_t* step, int index);
// The value of a field of one digit or '0' and one digit; -1 otherwise.
int keycode_digit(const char* field);
