// The instructions of the key-code models: each model's valid steps in a
// fixed order (the index of an instruction is its place), the canonical form
// of a step's key codes, and the lookups between a step and its index.
#pragma once
#include <cstdint>

struct keycode_step_t;
struct listing_step_t;

struct voyager_set_t {
  const char* base;  // "10c", "11c", "12c" or "16c"
  int32_t count;
};

// The Voyager set of a model and its dialects; null for other models.
const voyager_set_t* voyager_instruction_set(const char* model);
// The index-th key-code text of the lists of the 25, 29C, 33E/33C, 34C,
// 38E/38C, 19C and 55 and the tables of the HP-67 and HP-97; null past the end.
const char* model_instruction_code(const char* model, int32_t index);
int32_t model_instruction_count(const char* model);
// The enumeration of a model's instructions: text and USER flag; false past the end.
bool model_instruction(const char* model, int32_t index, const char** codes, bool* user);
// The canonical key-code text of a step (codes rewritten and joined with
// single blanks); false for no code, more than 6, an empty one or one of 8
// characters or more.
bool keycode_canonical_text(const char* model, const keycode_step_t* step, char* out, int size);
bool keycode_step_index(const char* model, const keycode_step_t* step, int32_t* index);
bool keycode_step_from_index(const char* model, int32_t index, keycode_step_t* step);
// The canonical mnemonic of a listing step; false when the step is not an instruction of the model.
bool listing_step_mnemonic(const char* model, const listing_step_t* step, char* out, int size);
