/*
 * Expands short rule texts into ordered instruction lists and converts between a step and its
 * index in its model's list. The lists are built together on first use and then stay unchanged, so
 * the code texts handed out remain valid and must not be freed. model_instruction is the common
 * way in, choosing the HP-15C or a Voyager list, or else the plain lists and the HP-67 and HP-97
 * tables. A step becomes canonical text, which is searched for in that enumeration; the way back
 * splits the text and names it. An index follows rule order, so moving or inserting rules changes
 * indexes.
 */
#include "programs/keycode/instruction_set.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "programs/keycode/instruction_words.h"
#include "programs/keycode/keycode_step.h"
#include "programs/keycode/listing_models.h"
#include "programs/keycode/listing_text.h"
#include "programs/keycode/step_text.h"

#include "programs/keycode/instruction_rules.inc"

namespace {

struct instruction_t {
  std::string codes;
  bool user;
};

struct list_def_t {
  const char* models;  // the row's models, or the Voyager base
  const char* const* rules;
  int rule_count;
};

#define RULES(r) r, (int)(sizeof r / sizeof r[0])
// The values are places in list_defs: 0 to 6 are the plain lists, and 10C, 11C, 12C, 16C must stay
// in the order of the sets in voyager_instruction_set, because voyager_list adds an offset.
enum { LIST_10C = 7, LIST_11C, LIST_12C, LIST_16C, LIST_15C, LIST_COUNT };
const list_def_t list_defs[LIST_COUNT] = {
    {"25 25c", RULES(rules_25)},   {"29c", RULES(rules_29c)},     {"19c", RULES(rules_19c)},
    {"55", RULES(rules_55)},       {"33e 33c", RULES(rules_33e)}, {"34c", RULES(rules_34c)},
    {"38e 38c", RULES(rules_38e)}, {"10c", RULES(rules_10c)},     {"11c", RULES(rules_11c)},
    {"12c", RULES(rules_12c)},     {"16c", RULES(rules_16c)},     {"15c", RULES(rules_15c)},
};

// The items of one {..} group.
std::vector<std::string> group_items(const std::string& group) {
  std::vector<std::string> items;
  size_t at = 0;
  // The test allows at to equal the size, so an empty group or a trailing comma yields an empty
  // item.
  while (at <= group.size()) {
    size_t comma = group.find(',', at);
    std::string item = group.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // A dash makes a range only with digits before it and nothing but digits after; other items
    // stay literal. The dash's place gives the width, so 08-11 yields 08, 09, 10, 11, and 8-11
    // yields 8, 9, 10, 11.
    size_t dash = item.find('-');
    if (dash != std::string::npos && dash > 0 && strspn(item.c_str(), "0123456789") == dash &&
        strspn(item.c_str() + dash + 1, "0123456789") == item.size() - dash - 1) {
      int lo = atoi(item.c_str()), hi = atoi(item.c_str() + dash + 1);
      for (int v = lo; v <= hi; v++) {
        char text[16];
        snprintf(text, sizeof text, "%0*d", (int)dash, v);
        items.push_back(text);
      }
    } else {
      items.push_back(item);
    }
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return items;
}

// Builds every combination, with the rightmost group changing fastest: "42 {1-2} {0-1}" gives 42 1
// 0, 42 1 1, 42 2 0, 42 2 1. A leading ! adds a USER copy right after each. This order sets the
// indexes.
void expand_rule(const char* rule, std::vector<instruction_t>* out) {
  bool twins = rule[0] == '!';
  std::vector<std::string> texts{""};
  for (const char* p = rule + (twins ? 1 : 0); *p;) {
    while (*p == ' ') p++;
    const char* end = p;
    while (*end && *end != ' ') end++;
    if (end == p) break;
    std::string token(p, end);
    p = end;
    std::vector<std::string> choices{token};
    size_t open = token.find('{'), close = token.find('}');
    if (open != std::string::npos && close != std::string::npos && close > open) {
      choices.clear();
      for (const std::string& item : group_items(token.substr(open + 1, close - open - 1)))
        choices.push_back(token.substr(0, open) + item + token.substr(close + 1));
    }
    std::vector<std::string> next;
    for (const std::string& t : texts)
      for (const std::string& c : choices) next.push_back(t.empty() ? c : t + " " + c);
    texts.swap(next);
  }
  for (const std::string& t : texts) {
    out->push_back({t, false});
    if (twins) out->push_back({t, true});
  }
}

const std::vector<instruction_t>& list_of(int which) {
  static const std::vector<std::vector<instruction_t>> lists = [] {
    std::vector<std::vector<instruction_t>> all(LIST_COUNT);
    for (int i = 0; i < LIST_COUNT; i++)
      for (int r = 0; r < list_defs[i].rule_count; r++) expand_rule(list_defs[i].rules[r], &all[i]);
    return all;
  }();
  return lists[which];
}

// The list of one of the rows 0 to 6; -1 for the others.
int plain_list_of(const char* model) {
  // The row found for the model is matched by its whole models text, so the text in list_defs must
  // equal the one in the model table exactly.
  const listing_model_t* row = listing_model_find(model);
  if (!row) return -1;
  for (int i = 0; i < LIST_10C; i++)
    if (strcmp(list_defs[i].models, row->models) == 0) return i;
  return -1;
}

bool is_word(const char* model, const char* list) { return model && word_in_list(list, model); }

}  // namespace

const voyager_set_t* voyager_instruction_set(const char* model) {
  static const voyager_set_t sets[4] = {
      {"10c", (int32_t)list_of(LIST_10C).size()},
      {"11c", (int32_t)list_of(LIST_11C).size()},
      {"12c", (int32_t)list_of(LIST_12C).size()},
      {"16c", (int32_t)list_of(LIST_16C).size()},
  };
  if (!model) return nullptr;
  if (is_word(model, "10c")) return &sets[0];
  if (is_word(model, "11c")) return &sets[1];
  if (is_word(model, "12c 12c-improved")) return &sets[2];
  if (is_word(model, "16c 16c-extended 16c-plus")) return &sets[3];
  return nullptr;
}

// The 12c set is element 2, so its list is 7 + 2 = 9, LIST_12C. The set must be a pointer from
// voyager_instruction_set, not a copy.
static int voyager_list(const voyager_set_t* set) { return LIST_10C + (int)(set - voyager_instruction_set("10c")); }

// HP-15C and Voyager models get null here; model_instruction and model_instruction_count handle
// them first.
const char* model_instruction_code(const char* model, int32_t index) {
  if (index < 0) return nullptr;
  int list = plain_list_of(model);
  if (list >= 0) {
    const std::vector<instruction_t>& l = list_of(list);
    return (size_t)index < l.size() ? l[(size_t)index].codes.c_str() : nullptr;
  }
  if (model_is_hp67_or_97(model)) {
    const listing_model_t* row = listing_model_find(model);
    return index < row->table_count ? row->table[index].codes : nullptr;
  }
  return nullptr;
}

int32_t model_instruction_count(const char* model) {
  if (model_is_hp15c(model)) return (int32_t)list_of(LIST_15C).size();
  if (const voyager_set_t* set = voyager_instruction_set(model)) return set->count;
  int32_t n = 0;
  while (model_instruction_code(model, n)) n++;
  return n;
}

bool model_instruction(const char* model, int32_t index, const char** codes, bool* user) {
  if (index < 0) return false;
  const std::vector<instruction_t>* list = nullptr;
  if (model_is_hp15c(model)) list = &list_of(LIST_15C);
  else if (const voyager_set_t* set = voyager_instruction_set(model)) list = &list_of(voyager_list(set));
  if (list) {
    if ((size_t)index >= list->size()) return false;
    if (codes) *codes = (*list)[(size_t)index].codes.c_str();
    if (user) *user = (*list)[(size_t)index].user;
    return true;
  }
  const char* text = model_instruction_code(model, index);
  if (!text) return false;
  if (codes) *codes = text;
  if (user) *user = false;
  return true;
}

static bool single_digit(const char* c) { return c[0] >= '0' && c[0] <= '9' && !c[1]; }
static bool zero_digit(const char* c) { return c[0] == '0' && c[1] >= '0' && c[1] <= '9' && !c[2]; }

bool keycode_canonical_text(const char* model, const keycode_step_t* step, char* out, int size) {
  if (!step || !out || size <= 0 || step->code_count < 1 || step->code_count > KEYCODE_STEP_CODES) return false;
  for (int i = 0; i < step->code_count; i++) {
    // The search for the null is bounded, so a code that fills its whole field is refused instead
    // of read past the end.
    size_t len = strnlen(step->codes[i], KEYCODE_CODE_MAX);
    if (len == 0 || len >= KEYCODE_CODE_MAX) return false;
  }
  const voyager_set_t* voyager = voyager_instruction_set(model);
  // These models write operands other than addresses with one digit, so 05 becomes 5, while the
  // other non-Voyager models turn 5 into 05. Both spellings of a step thus meet in the same text.
  bool drops_zero = model_is_hp15c(model) || is_word(model, "33e 33c 34c 38e 38c");
  int family = keycode_model_family(model);
  int n = 0;
  out[0] = 0;
  for (int i = 0; i < step->code_count; i++) {
    const char* c = step->codes[i];
    char code[KEYCODE_CODE_MAX + 1];
    if (voyager) {
      voyager_keycode_normalise(voyager->base, step, i, code);
    } else {
      // Branch addresses keep two digits where other operands drop the '0'.
      bool two_digit = !drops_zero || keycode_address_field(family, step, i);
      if (two_digit && single_digit(c)) snprintf(code, sizeof code, "0%c", c[0]);
      else if (!two_digit && zero_digit(c)) snprintf(code, sizeof code, "%c", c[1]);
      else snprintf(code, sizeof code, "%s", c);
    }
    int w = snprintf(out + n, (size_t)(size - n), i ? " %s" : "%s", code);
    if (w < 0 || w >= size - n) return false;
    n += w;
  }
  return true;
}

bool keycode_step_index(const char* model, const keycode_step_t* step, int32_t* index) {
  char text[64];
  if (!keycode_canonical_text(model, step, text, sizeof text)) return false;
  const char* codes = nullptr;
  bool user = false;
  // USER steps and plain steps are separate instructions, so both flag and text must agree. The
  // rules have to be written in canonical form, or a step could not equal them; the lowest index
  // wins for duplicates.
  for (int32_t i = 0; model_instruction(model, i, &codes, &user); i++)
    if (user == step->user && strcmp(codes, text) == 0) {
      if (index) *index = i;
      return true;
    }
  return false;
}

bool keycode_step_from_index(const char* model, int32_t index, keycode_step_t* step) {
  const char* codes = nullptr;
  bool user = false;
  if (!step || !model_instruction(model, index, &codes, &user)) return false;
  // Zeroing also ends each code copied below with a null; a code too long to leave room for it
  // fails, with step partly filled.
  memset(step, 0, sizeof *step);
  for (const char* p = codes; *p && step->code_count < KEYCODE_STEP_CODES;) {
    while (*p == ' ') p++;
    size_t len = strcspn(p, " ");
    if (!len) break;
    if (len >= KEYCODE_CODE_MAX) return false;
    memcpy(step->codes[step->code_count++], p, len);
    p += len;
  }
  step->user = user;
  return listing_step_text(model, step, step->text, sizeof step->text);
}

// Goes to the index and back, so spellings of a digit with and without its leading zero get the
// same name, and a step outside the model's list gets none.
bool listing_step_mnemonic(const char* model, const listing_step_t* step, char* out, int size) {
  if (!step || !out || size <= 0 || step->code_count < 1 || step->code_count > LISTING_MAX_CODES) return false;
  keycode_step_t k{};
  k.code_count = step->code_count;
  for (int i = 0; i < step->code_count; i++) snprintf(k.codes[i], sizeof k.codes[i], "%s", step->codes[i]);
  k.user = step->user;
  int32_t index = 0;
  keycode_step_t canonical;
  if (!keycode_step_index(model, &k, &index) || !keycode_step_from_index(model, index, &canonical)) return false;
  // A name is refused rather than shortened: five characters need a size of 6 for the null.
  if ((int)strlen(canonical.text) >= size) return false;
  memcpy(out, canonical.text, strlen(canonical.text) + 1);
  return true;
}
