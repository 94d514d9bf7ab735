// A model's instruction dictionary: every instruction the model can key,
// with its catalog word and the one to three program steps that key it, in
// the order in which they were added.
#pragma once
#include <cstdint>
#include <memory>

#include "programs/keycode/instruction_words.h"
#include "programs/keycode/listing_text.h"

enum { INSTRUCTION_ENTRY_STEPS = 3 };

struct instruction_entry_t {
  char word[INSTRUCTION_WORD_MAX];
  listing_step_t steps[INSTRUCTION_ENTRY_STEPS];
  int32_t step_count;  // 1 to 3
};

struct instruction_dictionary_t {
  instruction_entry_t* entries = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  instruction_dictionary_t() = default;
  instruction_dictionary_t(const instruction_dictionary_t&) = delete;
  instruction_dictionary_t& operator=(const instruction_dictionary_t&) = delete;
  ~instruction_dictionary_t();
};

using instruction_dictionary_ptr = std::unique_ptr<instruction_dictionary_t>;

// An empty dictionary with room for `capacity` entries; null without memory.
instruction_dictionary_ptr dictionary_make(int32_t capacity);
// The instructions a model keys in a program as one dictionary; null for a
// model without an instruction count, or without memory.
instruction_dictionary_ptr model_dictionary_build(const char* model);
// The dictionary capacity of a model: 0 for a model without instructions.
int32_t model_dictionary_capacity(const char* model);
// Adds the entry named by the catalog word of `name` (for the first step)
// with n steps; false when the name has no word, n is not 1 to 3 or the
// dictionary is full.
bool dictionary_add_entry(instruction_dictionary_t* dictionary, const char* model, const char* name,
                          const listing_step_t* steps, int n);
// The first entry with exactly this word; null for none.
const instruction_entry_t* dictionary_find(const instruction_dictionary_t* dictionary, const char* word);
// A step-number branch word (GTO@12) is looked up as the same word to step 1.
const instruction_entry_t* dictionary_find_branch(const instruction_dictionary_t* dictionary, const char* word);
// The entry named by the first three characters of prefix and the character (LBLa, GTO3, GSBA).
const instruction_entry_t* dictionary_find_label(const instruction_dictionary_t* dictionary, const char* prefix,
                                                 char character);
// The entry with the most steps that equal the listing's next steps (a
// USER-mode step never matches) without running past the listing's end; the
// first of equal lengths.
const instruction_entry_t* dictionary_longest_match(const instruction_dictionary_t* dictionary,
                                                    const listing_step_t* steps, int left);
