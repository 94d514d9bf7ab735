// The key-programming descriptors of the key-code programmable models: how
// a model enters and leaves PRGM mode, clears and tops its program memory,
// single-steps, and how long its keys are held and settle.
#pragma once
#include <cstdint>

struct keycode_desc_t {
  const char* models;        // blank-separated model names
  int32_t mode_switch;       // slide switch of PRGM/RUN, -1 when keys toggle it
  int32_t prgm_position;
  int32_t run_position;
  const char* toggle_keys;   // switchless models: the keys that toggle PRGM
  const char* clear_keys;    // clears program memory, null for none
  const char* top_keys;      // goes to step 0 (the HP-95C adds the letter key)
  int32_t top_in_run;        // 1: the top keys are pressed in RUN mode
  const char* sst_keys;
  const char* prefixes;      // '|'-separated key lists that an address follows
  int32_t capacity;          // program steps, 0 when not fixed
  int32_t press_cycles;      // 0: the instruction rate / 20
  int32_t settle_cycles;     // 0: the instruction rate / 5
  int32_t point;             // steps shown with a point (the HP-55)
  const char* minus_key;     // types a minus and two digits, null for none
  int32_t letters;           // programs A to D with lettered steps (the HP-95C)
};

enum { KEYCODE_DESC_COUNT = 15 };
extern const keycode_desc_t keycode_desc_table[KEYCODE_DESC_COUNT];

// The first descriptor whose models name the model; null for none.
const keycode_desc_t* keycode_model_find(const char* model);
bool keycode_model_known(const char* model);
int32_t keycode_capacity(const char* model);
// A minus-prefix key or a non-empty prefix text.
bool keycode_has_addresses(const char* model);
// Whether a listing of listing_model loads into a calculator of calc_model.
bool keycode_model_matches(const char* calc_model, const char* listing_model);
// The address part of a step's key codes: its first token and count.
bool keycode_step_address(const char* model, const char* const* tokens, int count, int* first, int* address_count);
