/*
 * Keeps one row per model family with its prefix keys and either keyboard legends or an
 * instruction table, and offers the model tests and small helpers used with listings.
 * listing_model_info joins this table with the descriptors from keycode_model_find, which cover a
 * different set of models: the 65 has a row only here, the 95c only there. Model names are
 * compared exactly, in lower case.
 */
#include "programs/keycode/listing_models.h"

#include <cctype>
#include <cstring>

#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/listing_text.h"

#include "programs/keycode/listing_model_data.inc"

// Gives two initialisers, the pointer and the element count. The argument must be an array, as a
// pointer would yield a wrong count.
#define LEGENDS(t) t, (int32_t)(sizeof t / sizeof t[0])
#define TABLE(t) t, (int32_t)(sizeof t / sizeof t[0])

const listing_model_t listing_model_table[LISTING_MODEL_COUNT] = {
    {"25 25c", 14, 15, 0, LEGENDS(legends_25), nullptr, 0},
    {"29c", 14, 15, 0, LEGENDS(legends_29c), nullptr, 0},
    {"19c", 16, 25, 0, LEGENDS(legends_19c), nullptr, 0},
    {"55", 31, 32, 0, LEGENDS(legends_55), nullptr, 0},
    {"33e 33c", 14, 15, 0, LEGENDS(legends_33e), nullptr, 0},
    {"34c", 14, 15, 25, LEGENDS(legends_34c), nullptr, 0},
    {"38e 38c", 24, 25, 0, LEGENDS(legends_38e), nullptr, 0},
    {"10c", 42, 0, 0, LEGENDS(legends_10c), nullptr, 0},
    {"11c", 42, 43, 0, LEGENDS(legends_11c), nullptr, 0},
    {"12c", 42, 43, 0, LEGENDS(legends_12c), nullptr, 0},
    {"15c 15c-192", 42, 43, 0, LEGENDS(legends_15c), nullptr, 0},
    {"16c 16c-extended", 42, 43, 0, LEGENDS(legends_16c), nullptr, 0},
    {"65", 31, 35, 0, nullptr, 0, TABLE(hp65_table)},
    {"67", 31, 32, 35, nullptr, 0, TABLE(hp67_table)},
    {"97", 16, 0, 0, nullptr, 0, TABLE(hp97_table)},
};

const listing_model_t* listing_model_find(const char* model) {
  if (!model || !*model) return nullptr;
  for (const listing_model_t& row : listing_model_table)
    if (word_in_list(row.models, model)) return &row;
  return nullptr;
}

const key_legend_t* listing_model_legend(const listing_model_t* row, int32_t code) {
  if (!row) return nullptr;
  for (int32_t i = 0; i < row->legend_count; i++)
    if (row->legends[i].code == code) return &row->legends[i];
  return nullptr;
}

// Resets the record first, so its strings are non-null whatever the outcome. A model without a row
// gives false and a note; one with a row but no descriptor, such as the 65, gives true with
// supported still false.
bool listing_model_info(const char* model, listing_model_info_t* info) {
  if (!info) return false;
  *info = {false, "", 0, false, "", ""};
  const listing_model_t* row = listing_model_find(model);
  if (!row) {
    info->note = "This model has no program-memory keyboard table.";
    return false;
  }
  info->models = row->models;
  const keycode_desc_t* desc = keycode_model_find(model);
  if (!desc) {
    info->note = "This model keeps its programs in cards or modules; its own windows handle them.";
    return true;
  }
  info->supported = true;
  info->capacity = desc->capacity;
  info->can_clear = !model_is_hp55(model);
  info->branch_kind = desc->prefixes && desc->prefixes[0] ? "absolute step numbers" : "labels";
  if (model_is_hp55(model)) info->note = "The 55 has no CLEAR PRGM: steps after the program keep their old contents.";
  else if (model_is_hp67_or_97(model)) info->note = "Branches are by label; the 97 shows its lower keypad with negative key codes.";
  return true;
}

bool listing_model_note(const char* model, listing_model_info_t* info) {
  return info ? listing_model_info(model, info) : false;
}

static bool is(const char* model, const char* code) { return model && strcmp(model, code) == 0; }

bool model_is_hp55(const char* model) { return is(model, "55"); }
bool model_is_hp65(const char* model) { return is(model, "65"); }
bool model_is_hp67_or_97(const char* model) { return is(model, "67") || is(model, "97"); }
bool model_is_hp95c(const char* model) { return is(model, "95c"); }
bool model_is_hp15c(const char* model) { return is(model, "15c") || is(model, "15c-ce") || is(model, "15c-192"); }
bool model_is_hp41(const char* model) { return is(model, "41c") || is(model, "41cv") || is(model, "41cx"); }

char hp15c_matrix_letter(const char* code) {
  // Each test stops at the end of a short string before the next character is read. Code 13 gives
  // 'A' + 2, which is C.
  if (!code || code[0] != '1' || code[1] < '1' || code[1] > '5' || code[2]) return 0;
  return (char)('A' + code[1] - '1');
}

// Bit i of the mask stands for labels[i], and bits set beforehand reserve their labels. A mask of
// 0 hands out 'a' and becomes 1; with 0x1F the letters are taken and the character '0' comes next,
// unlike the plain 0 returned when none is free.
char translate_next_local_label(uint32_t* used_mask) {
  static const char labels[] = "abcde0123456789";
  if (!used_mask) return 0;
  for (int i = 0; i < 15; i++)
    if (!(*used_mask & (1u << i))) {
      *used_mask |= 1u << i;
      return labels[i];
    }
  return 0;
}

void model_word_upper(const char* word, char out[32]) {
  if (!out) return;
  size_t i = 0;
  // A null word gives an empty string. The cast matters because toupper does not accept negative
  // char values.
  for (; word && word[i] && i < 31; i++) out[i] = (char)toupper((unsigned char)word[i]);
  out[i] = 0;
}
