// The catalog naming of a listing's instructions, as the translations read
// their source: the longest HP-65 dictionary match, the merged HP-55 step,
// the HP-95C instruction name, the HP-67/97 display pair, or the step text.
#include <cstdio>
#include <cstring>

#include "programs/keycode/hp95c_program.h"
#include "programs/keycode/instruction_dictionary.h"
#include "programs/keycode/instruction_set.h"
#include "programs/keycode/keycode_step.h"
#include "programs/keycode/listing_text.h"
#include "programs/keycode/step_text.h"
#include "programs/translate/hp41_translate.h"

namespace {

// Rebuilds the listing step as the keycode_step_t that listing_step_text takes. The copy loop
// stops at KEYCODE_STEP_CODES, so a larger code_count cannot write past k.codes.
bool step_text_of(const char* model, const listing_step_t* step, char* out, size_t size) {
  keycode_step_t k{};
  k.code_count = step->code_count;
  for (int i = 0; i < step->code_count && i < KEYCODE_STEP_CODES; i++)
    snprintf(k.codes[i], sizeof k.codes[i], "%s", step->codes[i]);
  k.user = step->user;
  return listing_step_text(model, &k, out, size);
}

// Joins the key codes with single blanks, as in "35 05". snprintf returns the length it wanted to
// write, so n can pass the limit after a cut; the loop test then ends before the remaining size
// could wrap around.
void joined_codes(const listing_step_t* step, char word[INSTRUCTION_WORD_MAX]) {
  size_t n = 0;
  word[0] = 0;
  for (int i = 0; i < step->code_count && n < INSTRUCTION_WORD_MAX - 1; i++)
    n += (size_t)snprintf(word + n, INSTRUCTION_WORD_MAX - n, "%s%s", i ? " " : "", step->codes[i]);
}

}  // namespace

// On true, word is the catalog word and step_count the number of source steps it covers. On false,
// word holds the joined key codes for use in messages and step_count is 1.
bool listing_instruction_word(const program_listing_t* listing, int index, const instruction_dictionary_t* hp65,
                              char word[INSTRUCTION_WORD_MAX], int* step_count) {
  *step_count = 1;
  word[0] = 0;
  const listing_step_t* step = &listing->steps[index];
  int left = listing->step_count - index;
  const char* model = listing->model;
  if (model_is_hp65(model)) {
    // left bounds the match to the steps that remain from index on.
    const instruction_entry_t* e = dictionary_longest_match(hp65, step, left);
    if (e) {
      snprintf(word, INSTRUCTION_WORD_MAX, "%s", e->word);
      *step_count = e->step_count;
      return true;
    }
    joined_codes(step, word);
    return false;
  }
  char text[HP95C_NAME_MAX > 96 ? HP95C_NAME_MAX : 96] = {0};
  bool have = false;
  if (model_is_hp55(model)) {
    have = hp55_step_word(step, left, step_count, text, sizeof text);
  } else if (model_is_hp95c(model)) {
    char name[HP95C_NAME_MAX];
    have = hp95c_step_name(step, name);
    if (have) snprintf(text, sizeof text, "%s", name);
  } else {
    have = hp67_display_word(model, step, left, step_count, text, sizeof text);
    // The fallback names a single step, so the count goes back to 1 whatever the pair lookup left
    // there.
    if (!have) {
      *step_count = 1;
      have = step_text_of(model, step, text, sizeof text);
    }
  }
  if (!have || !step_catalog_word(model, step, text, word)) {
    *step_count = 1;
    joined_codes(step, word);
    return false;
  }
  return true;
}

// Can return false with source_text already filled, for a step that has a catalog word but no
// HP-41 instruction.
bool listing_step_hp41_text(const program_listing_t* listing, int index, char hp41_text[32],
                            char source_text[INSTRUCTION_WORD_MAX]) {
  if (!listing || !hp41_text || !source_text || index < 0 || index >= listing->step_count) return false;
  hp41_text[0] = source_text[0] = 0;
  instruction_dictionary_ptr hp65;
  if (model_is_hp65(listing->model)) {
    hp65 = model_dictionary_build("65");
    if (!hp65) return false;
  }
  int count = 1;
  // When the first naming fails, source_text holds key codes; the step's mnemonic gets a second
  // try at a catalog word.
  if (!listing_instruction_word(listing, index, hp65.get(), source_text, &count)) {
    char text[96];
    if (!listing_step_mnemonic(listing->model, &listing->steps[index], text, sizeof text) ||
        !step_catalog_word(listing->model, &listing->steps[index], text, source_text))
      return false;
  }
  return hp41_instruction_for_word(source_text, hp41_text);
}
