/*
 * Builds a model's table of instructions, each a catalog word with the one to three steps that key
 * it, and searches it by word or by steps. model_dictionary_build sizes the table, then runs one
 * of three builders: for the HP-65, for the HP-95C, or from the model's instruction list. The
 * builders add through dictionary_add_entry, which refuses entries past the capacity, so
 * model_dictionary_capacity must follow what the builders add. The array is allocated once and
 * does not move, so entry pointers hold until the dictionary is destroyed. Searches run from the
 * front, and the earlier entry wins a tie.
 */
#include "programs/keycode/instruction_dictionary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "programs/hp65/hp65_program.h"
#include "programs/keycode/hp95c_program.h"
#include "programs/keycode/instruction_set.h"
#include "programs/keycode/keycode_step.h"
#include "programs/keycode/step_text.h"

namespace {

enum { HP65_INSTRUCTIONS = 64 };

struct two_key_word_t {
  const char* word;
  const char* first;
  const char* second;
};

// The HP-65 instructions keyed with a prefix key: word, prefix, function key.
const two_key_word_t hp65_two_key_words[] = {
    {"X<>Y", "35", "07"},       {"SIN^-1", "32", "04"},     {"CLREG", "31", "43"},
    {"OCTALTODECIMAL", "32", "00"}, {"COS", "31", "05"},    {"SF1", "31", "51"},
    {"DECIMALTOOCTAL", "31", "00"}, {"COS^-1", "32", "05"}, {"CF1", "32", "51"},
    {"R->P", "31", "01"},       {"TAN", "31", "06"},        {"SF2", "31", "71"},
    {"R<-P", "32", "01"},       {"TAN^-1", "32", "06"},     {"CF2", "32", "71"},
    {"H.MS+", "31", "02"},      {"LN", "31", "07"},         {"PI", "35", "02"},
    {"H.MS-", "32", "02"},      {"E^X", "32", "07"},        {"FACT", "35", "03"},
    {"H->H.MS", "31", "03"},    {"LOG", "31", "08"},        {"INV", "35", "04"},
    {"H<-H.MS", "32", "03"},    {"10^X", "32", "08"},       {"Y^X", "35", "05"},
    {"SIN", "31", "04"},        {"SQRT", "31", "09"},       {"ABS", "35", "06"},
    {"INT", "31", "83"},        {"X^2", "32", "09"},        {"DEG", "35", "41"},
    {"FRAC", "32", "83"},       {"CLSTK", "31", "42"},      {"RAD", "35", "42"},
    {"GRD", "35", "43"},        {"FS?1:SKIP2", "31", "61"}, {"FC?1:SKIP2", "32", "61"},
    {"FS?2:SKIP2", "31", "81"}, {"FC?2:SKIP2", "32", "81"}, {"DSZ:SKIP2", "35", "83"},
};

const char* const hp65_operators[][2] = {{"61", "+"}, {"51", "-"}, {"71", "*"}, {"81", "/"}};

bool same_step(const listing_step_t& a, const listing_step_t& b) {
  if (a.user || b.user || a.code_count != b.code_count) return false;
  for (int i = 0; i < a.code_count; i++)
    if (strncmp(a.codes[i], b.codes[i], sizeof a.codes[i]) != 0) return false;
  return true;
}

// Adds an entry of up to three steps given as key-code texts ("33", "61", "05").
bool add_keys(instruction_dictionary_t* d, const char* model, const char* name, const char* a, const char* b = nullptr,
              const char* c = nullptr) {
  // The count depends on the last text given, so c is meaningful only together with b: with c
  // alone the middle step would be empty.
  listing_step_t steps[INSTRUCTION_ENTRY_STEPS] = {step_from_keycode(a), step_from_keycode(b ? b : ""),
                                                   step_from_keycode(c ? c : "")};
  return dictionary_add_entry(d, model, name, steps, c ? 3 : b ? 2 : 1);
}

// The name an HP-65 step code goes by in a program.
const char* hp65_step_name(const char* keys, char* text, size_t size) {
  static const char* const tests[][2] = {
      {"g X≠Y", "X!=Y?:SKIP2"}, {"g X≤Y", "X<=Y?:SKIP2"}, {"g X=Y", "X=Y?:SKIP2"}, {"g X>Y", "X>Y?:SKIP2"}};
  listing_step_t step = step_from_keycode(keys);
  const char* fields[LISTING_MAX_CODES];
  for (int i = 0; i < step.code_count; i++) fields[i] = step.codes[i];
  if (!keycode_step_text("65", fields, step.code_count, text, size)) return nullptr;
  // A lone letter A to E is the key that calls that label, so "A" becomes "GSBA". The result may
  // point into text or to a constant, so text must outlive its use.
  if (text[0] >= 'A' && text[0] <= 'E' && !text[1]) {
    snprintf(text, size, "GSB%c", text[0]);
    return text;
  }
  if (strcmp(keys, "71") == 0) return "*";
  for (const auto& t : tests)
    if (strcmp(text, t[0]) == 0) return t[1];
  return text;
}

// A key that is only the start of an instruction, such as 23 before a label, gets no entry of its
// own; the longer entries in build_hp65 cover it.
bool is_prefix_key(const listing_step_t& step) {
  static const char* const prefixes = "21 22 23 31 32 33 34 35";
  return step.code_count == 1 && word_in_list(prefixes, step.codes[0]);
}

void build_hp65(instruction_dictionary_t* d) {
  for (int code = 0; code < HP65_INSTRUCTIONS; code++) {
    const char* keys = hp65_keycode_name(code);
    if (!keys || is_prefix_key(step_from_keycode(keys))) continue;
    char text[72];
    const char* name = hp65_step_name(keys, text, sizeof text);
    listing_step_t step = step_from_keycode(keys);
    if (name) dictionary_add_entry(d, "65", name, &step, 1);
  }
  for (const two_key_word_t& w : hp65_two_key_words) add_keys(d, "65", w.word, w.first, w.second);
  static const char labels[] = "0123456789ABCDE";
  for (int i = 0; labels[i]; i++) {
    char code[12], name[8];
    // Digits key as 00 to 09 and letters as 11 to 15: C is at i = 12, giving 11 + 2 = 13.
    snprintf(code, sizeof code, "%02d", i < 10 ? i : 11 + (i - 10));
    snprintf(name, sizeof name, "LBL%c", labels[i]);
    add_keys(d, "65", name, "23", code);
    snprintf(name, sizeof name, "GTO%c", labels[i]);
    add_keys(d, "65", name, "22", code);
    if (i >= 10) continue;
    snprintf(name, sizeof name, "SCI%d", i);
    add_keys(d, "65", name, "21", code);
    snprintf(name, sizeof name, "FIX%d", i);
    // FIX differs from SCI by the extra 83 between 21 and the digit: FIX3 is 21 83 03, SCI3 is 21
    // 03.
    add_keys(d, "65", name, "21", "83", code);
  }
  add_keys(d, "65", "STO9", "33", "09");
  add_keys(d, "65", "RCL9", "34", "09");
  for (int r = 1; r <= 9; r++)
    for (const auto& op : hp65_operators) {
      char code[12], name[16];
      snprintf(code, sizeof code, "%02d", r);
      snprintf(name, sizeof name, "STO%s%d", op[1], r);
      add_keys(d, "65", name, "33", op[0], code);
    }
}

void build_hp95c(instruction_dictionary_t* d) {
  for (int i = 0; i < HP95C_INSTRUCTIONS; i++) {
    listing_step_t step;
    char name[HP95C_NAME_MAX];
    // The name is found again by codes, so rows with equal codes share the first one's name, and
    // an empty step finds none and is skipped.
    if (hp95c_instruction(i, &step) && hp95c_step_name(&step, name)) dictionary_add_entry(d, "95c", name, &step, 1);
  }
}

// The HP-55's prefixed functions, and its STO, RCL, FIX and SCI with a digit.
void build_hp55_extras(instruction_dictionary_t* d, const listing_step_t& row) {
  if (row.code_count != 1) return;
  for (const char* prefix : {"31", "32"}) {
    char text[72];
    // f SCI is left out because it needs a digit; build_hp55_digits adds it as 31 24 and the
    // digit.
    if (!hp55_step_text(row.codes[0], prefix, text, sizeof text) || strstr(text, "GTO ") || strcmp(text, "f SCI") == 0)
      continue;
    add_keys(d, "55", text, prefix, row.codes[0]);
  }
}

void build_hp55_digits(instruction_dictionary_t* d) {
  for (int v = 0; v <= 9; v++) {
    char digit[12], name[24];
    snprintf(digit, sizeof digit, "%02d", v);
    static const char* const two[][2] = {{"STO", "33"}, {"RCL", "34"}, {"FIX", "24"}};
    for (const auto& t : two) {
      snprintf(name, sizeof name, "%s %d", t[0], v);
      add_keys(d, "55", name, t[1], digit);
    }
    snprintf(name, sizeof name, "STO .%d", v);
    add_keys(d, "55", name, "33", "83", digit);
    snprintf(name, sizeof name, "RCL .%d", v);
    add_keys(d, "55", name, "34", "83", digit);
    snprintf(name, sizeof name, "SCI %d", v);
    add_keys(d, "55", name, "31", "24", digit);
    for (const auto& op : hp65_operators) {
      snprintf(name, sizeof name, "STO %s %d", op[1], v);
      add_keys(d, "55", name, "33", op[0], digit);
    }
  }
}

// The HP-67 and HP-97 FIX, SCI and ENG keyed with their DSP digit.
void build_display_pairs(instruction_dictionary_t* d, const char* model) {
  // The modes and DSP words must already be in the dictionary, so this runs after the list has
  // been read. Each pair reuses their single steps; m stays valid across the adds because the
  // array does not move.
  for (const char* mode : {"FIX", "SCI", "ENG"}) {
    const instruction_entry_t* m = dictionary_find(d, mode);
    if (!m || m->step_count != 1) continue;
    for (int v = 0; v <= 9; v++) {
      char word[8], name[16];
      snprintf(word, sizeof word, "DSP%d", v);
      const instruction_entry_t* dsp = dictionary_find(d, word);
      if (!dsp || dsp->step_count != 1) continue;
      listing_step_t steps[2] = {m->steps[0], dsp->steps[0]};
      snprintf(name, sizeof name, "f %s %d", mode, v);
      dictionary_add_entry(d, model, name, steps, 2);
    }
  }
}

void build_from_list(instruction_dictionary_t* d, const char* model) {
  bool hp55 = model_is_hp55(model);
  const char* codes = nullptr;
  bool user = false;
  for (int32_t i = 0; model_instruction(model, i, &codes, &user); i++) {
    // Two copies of the same codes: k is only for naming the instruction, step is what the
    // dictionary stores. Both start zeroed, which ends each copied code with a null.
    keycode_step_t k{};
    listing_step_t step{};
    step.number = -1;
    bool fits = true;
    for (const char* p = codes; *p && fits;) {
      while (*p == ' ') p++;
      size_t len = strcspn(p, " ");
      if (!len) break;
      // A code of more than three characters, or one code too many, drops the whole row rather
      // than storing a shortened step.
      fits = len <= 3 && step.code_count < LISTING_MAX_CODES;
      if (fits) {
        memcpy(step.codes[step.code_count], p, len);
        memcpy(k.codes[step.code_count++], p, len);
      }
      p += len;
    }
    if (!fits || step.code_count == 0) continue;
    k.code_count = step.code_count;
    k.user = step.user = user;
    char text[KEYCODE_TEXT_MAX];
    if (!listing_step_text(model, &k, text, sizeof text)) continue;
    if (hp55) {
      // Runs before the skip below, because a key that gets no entry of its own can still be the
      // second key after 31 or 32.
      build_hp55_extras(d, step);
      if (step.code_count == 1 && word_in_list("31 32 24 33 34", step.codes[0])) continue;
    }
    dictionary_add_entry(d, model, text, &step, 1);
  }
  if (hp55) build_hp55_digits(d);
  if (model_is_hp67_or_97(model)) build_display_pairs(d, model);
}

}  // namespace

instruction_dictionary_t::~instruction_dictionary_t() { free(entries); }

instruction_dictionary_ptr dictionary_make(int32_t capacity) {
  if (capacity <= 0) return nullptr;
  instruction_dictionary_ptr d(new (std::nothrow) instruction_dictionary_t);
  if (!d) return nullptr;
  d->entries = (instruction_entry_t*)calloc((size_t)capacity, sizeof(instruction_entry_t));
  if (!d->entries) return nullptr;
  d->capacity = capacity;
  return d;
}

// Each sum is the most its builder can add. HP-65: 64 codes plus 130, made of 42 two-key words, 30
// labels and branches, 20 display settings, STO9 and RCL9, and 36 register operations. HP-55: each
// row and its two prefixed forms, plus 100 digit entries. HP-67 and HP-97: the list plus three
// modes by ten digits.
int32_t model_dictionary_capacity(const char* model) {
  if (model_is_hp65(model)) return HP65_INSTRUCTIONS + 130;
  if (model_is_hp95c(model)) return HP95C_INSTRUCTIONS;
  int32_t count = model_instruction_count(model);
  if (count <= 0) return 0;
  if (model_is_hp55(model)) return count * 3 + 100;
  if (model_is_hp67_or_97(model)) return count + 30;
  return count;
}

instruction_dictionary_ptr model_dictionary_build(const char* model) {
  instruction_dictionary_ptr d = dictionary_make(model_dictionary_capacity(model));
  if (!d) return nullptr;
  if (model_is_hp95c(model)) build_hp95c(d.get());
  else if (model_is_hp65(model)) build_hp65(d.get());
  else build_from_list(d.get(), model);
  return d;
}

// The entry is filled in place but counted last, so a name without a word leaves the slot free for
// the next add. The builders ignore the result, which simply leaves such an instruction out.
bool dictionary_add_entry(instruction_dictionary_t* dictionary, const char* model, const char* name,
                          const listing_step_t* steps, int n) {
  if (!dictionary || !name || !steps || n < 1 || n > INSTRUCTION_ENTRY_STEPS || dictionary->count >= dictionary->capacity)
    return false;
  instruction_entry_t* e = &dictionary->entries[dictionary->count];
  if (!step_catalog_word(model, &steps[0], name, e->word)) return false;
  for (int i = 0; i < n; i++) e->steps[i] = steps[i];
  e->step_count = n;
  dictionary->count++;
  return true;
}

const instruction_entry_t* dictionary_find(const instruction_dictionary_t* dictionary, const char* word) {
  if (!dictionary || !word) return nullptr;
  for (int32_t i = 0; i < dictionary->count; i++)
    if (strcmp(dictionary->entries[i].word, word) == 0) return &dictionary->entries[i];
  return nullptr;
}

// GTO@12 is cut to its first four characters and a 1, giving GTO@1; the length test keeps word[3]
// inside a shorter word. The entry found stands for step 1, not for the number asked for.
const instruction_entry_t* dictionary_find_branch(const instruction_dictionary_t* dictionary, const char* word) {
  if (!word) return nullptr;
  if (strlen(word) < 4 || word[3] != '@') return dictionary_find(dictionary, word);
  char first[8];
  snprintf(first, sizeof first, "%.4s1", word);
  return dictionary_find(dictionary, first);
}

const instruction_entry_t* dictionary_find_label(const instruction_dictionary_t* dictionary, const char* prefix,
                                                 char character) {
  if (!prefix) return nullptr;
  char word[8];
  snprintf(word, sizeof word, "%.3s%c", prefix, character);
  return dictionary_find(dictionary, word);
}

const instruction_entry_t* dictionary_longest_match(const instruction_dictionary_t* dictionary,
                                                    const listing_step_t* steps, int left) {
  if (!dictionary || !steps || left < 1) return nullptr;
  const instruction_entry_t* best = nullptr;
  for (int32_t i = 0; i < dictionary->count; i++) {
    const instruction_entry_t& e = dictionary->entries[i];
    // Entries running past left are skipped before their steps are read, and an equal length does
    // not replace the earlier match. The steps 33 61 05 can match a three-step entry with left at
    // 3, but not at 2.
    if (e.step_count > left || (best && e.step_count <= best->step_count)) continue;
    bool all = true;
    for (int k = 0; k < e.step_count && all; k++) all = same_step(e.steps[k], steps[k]);
    if (all) best = &e;
  }
  return best;
}
