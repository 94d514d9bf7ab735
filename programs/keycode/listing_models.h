// The key-code models: one row per model family with its prefix keys, its
// keyboard legends and (HP-65, HP-67, HP-97) its instruction table; the
// model tests the listing tools share, and the information they show.
#pragma once
#include <cstdint>

enum { LISTING_MODEL_COUNT = 15, MNEMONIC_WORD_MAX = 96 };

// One key: its code and its legends unshifted, f, g and h ("" for none).
struct key_legend_t {
  int32_t code;
  const char* legend[4];
};

struct instruction_table_entry_t {
  const char* codes;     // key codes as looked up (HP-67/97 digits with a leading 0)
  const char* mnemonic;
};

struct listing_model_t {
  const char* models;  // blank-separated model codes
  int32_t prefix_f, prefix_g, prefix_h;  // 0 for none
  const key_legend_t* legends;
  int32_t legend_count;
  const instruction_table_entry_t* table;
  int32_t table_count;
};

extern const listing_model_t listing_model_table[LISTING_MODEL_COUNT];

// The row whose models name the model; null for none.
const listing_model_t* listing_model_find(const char* model);
// The legend entry of a key code in a row; null for none.
const key_legend_t* listing_model_legend(const listing_model_t* row, int32_t code);

struct listing_model_info_t {
  bool supported;
  const char* models;
  int32_t capacity;
  bool can_clear;
  const char* branch_kind;
  const char* note;
};

// Fills the information of a model; false for a model outside the table.
bool listing_model_info(const char* model, listing_model_info_t* info);
bool listing_model_note(const char* model, listing_model_info_t* info);

bool model_is_hp55(const char* model);
bool model_is_hp65(const char* model);
bool model_is_hp67_or_97(const char* model);
bool model_is_hp95c(const char* model);
bool model_is_hp15c(const char* model);
bool model_is_hp41(const char* model);
// 'A' to 'E' for the codes "11" to "15", else 0.
char hp15c_matrix_letter(const char* code);
// The comparison form of an instruction's words (f TEST (x≠y) gives
// "X!=Y?", ENTER↑ gives "ENTER"), at most 95 characters; false when it is
// empty or cannot be made.
bool mnemonic_normalise(const char* text, char out[MNEMONIC_WORD_MAX]);
// A model word (at most 31 characters) upper-cased.
void model_word_upper(const char* word, char out[32]);
// Hands out the first free label of "abcde0123456789" and marks it; 0 when all are taken.
char translate_next_local_label(uint32_t* used_mask);
