/*
 * Holds one row of key-programming data per model family and answers questions about a model from
 * it. Lookups go through keycode_model_find, which takes the first row whose blank-separated names
 * contain the model, so a name must be whole and in the case of the table. keycode_step_address
 * uses the row's prefixes to split a step's key codes into operation and step address.
 */
#include "programs/keycode/keycode_desc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "programs/keycode/listing_text.h"

// Each row fills the fields in the order keycode_desc_t declares them. Rows with mode_switch -1
// name toggle keys; the others have null there. An empty prefix text means that no key list leads
// to a step address.
const keycode_desc_t keycode_desc_table[KEYCODE_DESC_COUNT] = {
    {"25 25c", 1, 0, 1, nullptr, "14 32", "13 0 0", 1, "11", "13", 49, 32, 1000, 0, nullptr, 0},
    {"29c", 1, 0, 1, nullptr, "14 32", "13 . 0 0", 1, "11", "", 98, 32, 1750, 0, nullptr, 0},
    {"19c", 1, 0, 1, nullptr, "16 22", "14 . 0 0", 1, "15", "", 98, 32, 2250, 0, nullptr, 0},
    {"33e 33c", 1, 0, 1, nullptr, "14 32", "13 0 0", 1, "11", "13|12", 49, 32, 1450, 0, nullptr, 0},
    {"34c", 1, 0, 1, nullptr, "14 32", "25 12", 1, "25 24", "", 0, 32, 1500, 0, nullptr, 0},
    {"38e 38c", -1, 0, 0, "25 41", "25 34", "25 42 0 0", 1, "25 44", "25 7", 99, 32, 1150, 0, nullptr, 0},
    {"11c", -1, 0, 0, "43 31", "42 33", "22 . 0 0 0", 0, "21", "", 0, 128, 2850, 0, nullptr, 0},
    {"15c 15c-192", -1, 0, 0, "43 31", "42 33", "22 16 0 0 0", 0, "21", "", 0, 128, 2950, 0, nullptr, 0},
    {"16c 16c-extended", -1, 0, 0, "43 31", "42 33", "22 48 0 0 0", 0, "32", "", 0, 128, 3300, 0, nullptr, 0},
    {"12c", -1, 0, 0, "42 31", "42 33", "43 33 0 0", 1, "32", "43 33", 99, 128, 2300, 0, nullptr, 0},
    {"10c", -1, 0, 0, "43", "42 33", "22 0 0", 1, "32", "22", 79, 128, 2250, 0, nullptr, 0},
    {"95c", 2, 0, 1, nullptr, nullptr, "63 66", 0, "54", "", 200, 32, 4000, 0, nullptr, 1},
    {"55", 1, 1, 2, nullptr, nullptr, "35 0 0", 1, "25", "", 49, 32, 850, 1, "35", 0},
    {"67", 1, 0, 1, nullptr, "31 44", "35 22", 1, "25", "", 224, 2000, 20000, 0, nullptr, 0},
    {"97", 2, 0, 1, nullptr, "16 -54", "24", 1, "26", "", 224, 2000, 20000, 0, nullptr, 0},
};

const keycode_desc_t* keycode_model_find(const char* model) {
  if (!model || !*model) return nullptr;
  for (const keycode_desc_t& d : keycode_desc_table)
    if (word_in_list(d.models, model)) return &d;
  return nullptr;
}

bool keycode_model_known(const char* model) { return keycode_model_find(model) != nullptr; }

// 0 stands for an unknown model as well as for one with no fixed capacity.
int32_t keycode_capacity(const char* model) {
  const keycode_desc_t* d = keycode_model_find(model);
  return d ? d->capacity : 0;
}

bool keycode_has_addresses(const char* model) {
  const keycode_desc_t* d = keycode_model_find(model);
  return d && (d->minus_key || (d->prefixes && d->prefixes[0]));
}

// A name matches itself, even outside the table. The extended models take listings of their base
// model but not the reverse: calculator 15c-192 accepts a 15c listing, while calculator 15c
// refuses a 15c-192 one.
bool keycode_model_matches(const char* calc_model, const char* listing_model) {
  if (!calc_model || !listing_model) return false;
  if (strcmp(calc_model, listing_model) == 0) return true;
  if (strcmp(listing_model, "15c-192") == 0 || strcmp(listing_model, "16c-extended") == 0) return false;
  const keycode_desc_t* a = keycode_model_find(calc_model);
  return a && a == keycode_model_find(listing_model) && word_in_list(a->models, listing_model);
}

// Whether text equals one of the '|'-separated lists.
static bool is_prefix(const char* prefixes, const char* text) {
  size_t n = strlen(text);
  for (const char* p = prefixes; *p;) {
    const char* end = strchr(p, '|');
    size_t len = end ? (size_t)(end - p) : strlen(p);
    if (len == n && memcmp(p, text, n) == 0) return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

// Adds key codes one by one to a joined text until it equals a prefix of the model. For the 38e
// step 25 07 12 the text is first 25, which is no prefix, then 25 7, which is; the address starts
// at token 2 and has one token.
bool keycode_step_address(const char* model, const char* const* tokens, int count, int* first, int* address_count) {
  const keycode_desc_t* d = keycode_model_find(model);
  if (!d || !tokens || count <= 0 || !first || !address_count) return false;
  if (d->minus_key && count == 1 && tokens[0] && tokens[0][0] == '-' && strlen(tokens[0]) == 3 &&
      tokens[0][1] >= '0' && tokens[0][1] <= '9' && tokens[0][2] >= '0' && tokens[0][2] <= '9') {
    *first = 0;
    *address_count = 1;
    return true;
  }
  if (!d->prefixes || !d->prefixes[0]) return false;
  char joined[64] = "";
  size_t n = 0;
  // Stops before the last token, so that a match leaves at least one for the address.
  for (int i = 0; i < count - 1; i++) {
    if (!tokens[i]) return false;
    char* end = nullptr;
    // Reading the token as a number drops leading zeros, so 07 equals the 7 of the table; a token
    // that is not wholly a decimal number ends the search.
    long v = strtol(tokens[i], &end, 10);
    if (end == tokens[i] || *end) return false;
    int w = snprintf(joined + n, sizeof joined - n, n ? " %ld" : "%ld", v);
    if (w < 0 || (size_t)w >= sizeof joined - n) return false;
    n += (size_t)w;
    if (is_prefix(d->prefixes, joined)) {
      *first = i + 1;
      *address_count = count - i - 1;
      return true;
    }
  }
  return false;
}
