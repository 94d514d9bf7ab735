// Catalog words of key-code steps, the merged HP-55 and HP-67/97 words, the
// comparison form of mnemonics and the models' instruction dictionaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/keycode/instruction_dictionary.h"
#include "programs/keycode/instruction_set.h"
#include "programs/keycode/instruction_words.h"
#include "programs/keycode/listing_models.h"
#include "programs/keycode/tests/step_fixture.h"

namespace {

// Listing steps, one a blank-separated group of codes, groups split at '|'.
std::vector<listing_step_t> steps_of(const std::string& text) {
  // Bars separate steps and blanks separate codes within a step: "33|09" is two steps of one code,
  // "33 09" is one step of two codes. Tests depend on that difference, because merged and unmerged
  // steps are distinct.
  std::vector<listing_step_t> steps;
  size_t at = 0;
  // Equality is allowed so that an empty text still gives one step, which has no codes, and so
  // does the end after a closing bar.
  while (at <= text.size()) {
    size_t bar = text.find('|', at);
    std::string one = text.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    steps.push_back(step_from_keycode(one.c_str()));
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return steps;
}

// The reverse of steps_of, for comparing an entry with a literal. A null entry gives an empty
// string, so a failed lookup shows as a mismatch and not as a crash.
std::string codes_of(const instruction_entry_t* e) {
  std::string s;
  for (int i = 0; e && i < e->step_count; i++) {
    if (i) s += "|";
    for (int k = 0; k < e->steps[i].code_count; k++) s += (k ? " " : "") + std::string(e->steps[i].codes[k]);
  }
  return s;
}

// Different spellings of one instruction must end in the same word. Shift prefixes and blanks go,
// letters become capitals, and comparisons gain a question mark: "g x≤y" becomes "X<=Y?". For a
// TEST with brackets only the bracketed comparison counts, so "g TEST 6 (x≠y?)" gives "X!=Y?". An
// unclosed bracket, text after the bracket, a sign with no known spelling, or nothing left after
// the prefix is refused.
TEST(MnemonicNormalise, SymbolsSynonymsAndTestForms) {
  struct row_t {
    const char* text;
    const char* word;  // null: false
  } rows[] = {
      {"f TEST (x≠y)", "X!=Y?"},   {"ENTER↑", "ENTER"},       {"ENTER ↑", "ENTER"},
      {"g TEST 6 (x≠y?)", "X!=Y?"}, {"g x≤y", "X<=Y?"},       {"x=0", "X=0?"},
      {"f →H.MS", "H->H.MS"},      {"g →H", "H<-H.MS"},       {"¹/x", "INV"},
      {"x̄", "MEAN"},               {"ŷ", "YHAT"},             {"ŷ", "YHAT"},
      {"x̂, r", "XHAT,R"},          {"CF₀", "CF0"},            {"Nⱼ", "NJ"},
      {"Σ+", "SIGMA+"},            {"LAST x", "LASTX"},       {"LSTX", "LASTX"},
      {"R↓", "RDOWN"},             {"R↑", "RUP"},             {"g sin⁻¹", "SIN^-1"},
      {"SIN-1", "SIN^-1"},         {"g π", "PI"},             {"10ˣ", "10^X"},
      {"x²", "X^2"},               {"%CH", "DELTA%"},         {"g ∆%", "DELTA%"},
      {"g Δ%", "DELTA%"},          {"h SPACE", "SPACE"},      {"STO ÷ 3", "STO/3"},
      {"STO × 3", "STO*3"},        {"STO − 3", "STO-3"},      {"→P", "R->P"},
      {"°F←°C", "F<-C"},           {"a\u2009b", "AB"},        {"N!", "FACT"},
      {"S", "STDDEV"},             {"GRAD", "GRD"},           {"CLRG", "CLREG"},
      {"PRINT x", "PRTX"},         {"x ⇄ y", "X<>Y"},         {"1 • 2", "1.2"},
      {"TEST (x≠y", nullptr},      {"TEST (x≠y) z", nullptr}, {"∫yx", nullptr},
      {"", nullptr},               {"f ", nullptr},           {"é", nullptr},
  };
  for (const row_t& r : rows) {
    char out[MNEMONIC_WORD_MAX] = "x";
    bool ok = mnemonic_normalise(r.text, out);
    EXPECT_EQ(ok, r.word != nullptr) << r.text;
    // The word is compared only for accepted texts; what out holds after a refusal is left open.
    if (r.word) {
      EXPECT_STREQ(out, r.word) << r.text;
    }
  }
  char out[MNEMONIC_WORD_MAX];
  // The length limit from both sides: 95 letters fit and 96 are refused.
  EXPECT_TRUE(mnemonic_normalise(std::string(95, 'a').c_str(), out));
  EXPECT_EQ(std::string(out), std::string(95, 'A'));
  EXPECT_FALSE(mnemonic_normalise(std::string(96, 'a').c_str(), out));
  // This is 95 characters as well, yet it is refused, so the limit is not a count of the
  // characters in the input.
  EXPECT_FALSE(mnemonic_normalise((std::string(94, 'a') + "√").c_str(), out));
}

// The catalog word depends on model and codes as well as on the text. An @ marks a branch to a
// step number: "GTO 05" gives GTO@5 on the 25, while "GTO 5" on the 67 is a label and gives GTO5.
// On the 25, 5129 still counts as an address, but 5130 and 0A do not.
TEST(StepCatalogWord, BranchesRegistersAndModelForms) {
  // The same text can mean different things: "STO i" is STOINTEREST on the 12c and 38e but STO(I)
  // on the 29c and 67. "DSZi" is DSZ(I) on the 67 and DSZI on the 25. Label case is kept on the 67
  // and 97, where a and A are separate labels, and folded on the 25.
  struct row_t {
    const char* model;
    const char* codes;
    const char* text;
    const char* word;  // null: no word
  } rows[] = {
      {"25", "13 05", "GTO 05", "GTO@5"},
      {"25", "13 49", "GTO 49", "GTO@49"},
      {"33e", "12 05", "GSB 05", "GSB@5"},
      {"38e", "25 7 05", "g GTO 05", "GTO@5"},
      {"12c", "43 33 07", "g GTO 07", "GTO@7"},
      {"25", "13 51 29", "GTO 5129", "GTO@5129"},
      {"25", "13 51 30", "GTO 5130", "GTO5130"},
      {"25", "13 0A", "GTO 0A", "GTO0A"},
      {"55", "-07", "GTO 07", "GTO@7"},
      {"67", "22 05", "GTO 5", "GTO5"},
      {"12c", "44 12", "STO i", "STOINTEREST"},
      {"12c-improved", "45 12", "RCL i", "RCLINTEREST"},
      {"38e", "21 12", "STO i", "STOINTEREST"},
      {"12c", "42 12", "f INT", "SIMPLEINTEREST"},
      {"11c", "42 12", "f INT", "INT"},
      {"29c", "23 22", "STO i", "STO(I)"},
      {"67", "33 24", "STO i", "STO(I)"},
      {"67", "32 33", "DSZi", "DSZ(I)"},
      {"97", "16 26 45", "ISZi", "ISZ(I)"},
      {"67", "31 33", "DSZI", "DSZI"},
      {"25", "14 33", "DSZi", "DSZI"},
      {"67", "35 84", "h SPACE", "SPACE:NO-PRINT"},
      {"97", "16 -11", "SPACE", "SPACE"},
      {"67", "32 25 11", "LBL a", "LBLa"},
      {"67", "31 25 11", "LBL A", "LBLA"},
      {"97", "23 16 12", "GSB b", "GSBb"},
      {"25", "13 11", "LBL a", "LBLA"},
      {"25", "31", "ENTER ↑", "ENTER"},
      {"25", "31", "∫yx", nullptr},
  };
  for (const row_t& r : rows) {
    // Text and codes are passed separately, so a row can pair them freely; "13 11" with "LBL a" on
    // the 25 tests only the folding of case.
    listing_step_t step = step_from_keycode(r.codes);
    char word[INSTRUCTION_WORD_MAX] = "x";
    bool ok = step_catalog_word(r.model, &step, r.text, word);
    // A text that can't be normalised, such as "∫yx", has no word even when its codes are a valid
    // step.
    EXPECT_EQ(ok, r.word != nullptr) << r.model << " " << r.text;
    if (r.word) {
      EXPECT_STREQ(word, r.word) << r.model << " " << r.text;
    }
  }
}

// Some instructions take several program steps, and the word functions report how many they used,
// so a caller knows where the next instruction begins. On the 55, 33|83|5 is "STO .5" and takes 3
// steps. 33|71 doesn't combine, so only the 33 is taken, as "STO" with a count of 1.
TEST(MergedWords, Hp55AndHp67Steps) {
  // A 55 step holds one code, so "33 83|5" is refused. The 67 and 97 merge a display key with the
  // digit step after it: 31 23|23 04 is "f FIX 4". A missing or wrong second step, or a model
  // outside these families, gives false.
  struct row_t {
    const char* model;
    const char* steps;
    const char* text;  // null: false
    int count;
  } rows[] = {
      {"55", "31|24|5", "SCI 5", 3},         {"55", "31|24|05", "SCI 5", 3},
      {"55", "31|24", nullptr, 0},           {"55", "31|24|83", nullptr, 0},
      {"55", "33|83|5", "STO .5", 3},        {"55", "34|83|07", "RCL .7", 3},
      {"55", "33|61|05", "STO +5", 3},       {"55", "33|81|9", "STO /9", 3},
      {"55", "33|71", "STO", 1},          {"55", "34|07", "RCL 7", 2},
      {"55", "24|3", "FIX 3", 2},            {"55", "24|13", "FIX", 1},
      {"55", "31|-07", "f x≤y? GTO 07", 2},  {"55", "32|-07", "g x=y? GTO 07", 2},
      {"55", "31|12", "f sin", 2},           {"55", "-12", "GTO 12", 1},
      {"55", "33 83|5", nullptr, 0},         {"67", "31 23|23 04", "f FIX 4", 2},
      {"97", "-12|-63 04", "f SCI 4", 2},    {"67", "35 23|23 09", "f ENG 9", 2},
      {"67", "31 23|23 24", nullptr, 0},     {"67", "31 23", nullptr, 0},
      {"25", "14 11|13 04", nullptr, 0},     {"67", "32 23|33 04", nullptr, 0},
  };
  for (const row_t& r : rows) {
    std::vector<listing_step_t> s = steps_of(r.steps);
    // out starts as a valid string because the failure message below prints it even when the call
    // has written nothing.
    char out[64] = "x";
    int count = -1;
    // Each family has its own merging function, and the model's name selects it.
    bool ok = model_is_hp55(r.model) ? hp55_step_word(s.data(), (int)s.size(), &count, out, sizeof out)
                                     : hp67_display_word(r.model, s.data(), (int)s.size(), &count, out, sizeof out);
    EXPECT_EQ(ok, r.text != nullptr) << r.model << " " << r.steps << " gave " << out;
    if (!r.text) continue;
    EXPECT_STREQ(out, r.text) << r.steps;
    EXPECT_EQ(count, r.count) << r.steps;
  }
  // The two functions work in sequence: the merged text goes into step_catalog_word together with
  // the first step of the group, and "STO .5" becomes "STO.5".
  std::vector<listing_step_t> s = steps_of("33|83|5");
  char text[64], word[INSTRUCTION_WORD_MAX];
  int count = 0;
  ASSERT_TRUE(hp55_step_word(s.data(), 3, &count, text, sizeof text));
  ASSERT_TRUE(step_catalog_word("55", &s[0], text, word));
  EXPECT_STREQ(word, "STO.5");
}

// A dictionary of four entries is small enough to reach its limit. Words are stored in normalised
// form, which is why "first" comes back as FIRST.
TEST(InstructionDictionary, LongestMatchAndItsTies) {
  instruction_dictionary_ptr d = dictionary_make(4);
  ASSERT_TRUE(d);
  std::vector<listing_step_t> one = steps_of("33"), two = steps_of("33|09");
  ASSERT_TRUE(dictionary_add_entry(d.get(), "65", "STO", one.data(), 1));
  ASSERT_TRUE(dictionary_add_entry(d.get(), "65", "first", two.data(), 2));
  ASSERT_TRUE(dictionary_add_entry(d.get(), "65", "second", two.data(), 2));
  // Neither refused entry takes up a place: the first has no normalised word, and the second has
  // more than three steps. That leaves one place for "fourth", and "full" finds none.
  EXPECT_FALSE(dictionary_add_entry(d.get(), "65", "∫", one.data(), 1));
  EXPECT_FALSE(dictionary_add_entry(d.get(), "65", "four", one.data(), 4));
  ASSERT_TRUE(dictionary_add_entry(d.get(), "65", "fourth", one.data(), 1));
  EXPECT_FALSE(dictionary_add_entry(d.get(), "65", "full", one.data(), 1));
  EXPECT_EQ(d->count, 4);

  std::vector<listing_step_t> listing = steps_of("33|09|71");
  // Three entries fit the start of 33|09|71 with one or two steps besides SECOND; the two-step
  // ones beat STO, and between FIRST and SECOND the one added earlier wins.
  const instruction_entry_t* e = dictionary_longest_match(d.get(), listing.data(), 3);
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->word, "FIRST");
  // Only one step may be read now, so the two-step entries are out of reach. STO and FOURTH have
  // the same step, and again the earlier one wins.
  e = dictionary_longest_match(d.get(), listing.data(), 1);
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->word, "STO");
  // The USER flag must agree too, and these entries were added without it, so not even the
  // one-step STO matches.
  listing[0].user = true;
  EXPECT_EQ(dictionary_longest_match(d.get(), listing.data(), 3), nullptr);
  // One step with the codes 33 09 matches neither the single code 33 nor the two steps 33|09.
  listing = steps_of("33 09");
  EXPECT_EQ(dictionary_longest_match(d.get(), listing.data(), 1), nullptr);
  EXPECT_EQ(dictionary_longest_match(d.get(), listing.data(), 0), nullptr);
  EXPECT_STREQ(dictionary_find(d.get(), "SECOND")->word, "SECOND");
  // The word lookup doesn't normalise its argument; the caller must pass the capital form.
  EXPECT_EQ(dictionary_find(d.get(), "second"), nullptr);
}

TEST(InstructionDictionary, Hp65Words) {
  instruction_dictionary_ptr d = model_dictionary_build("65");
  ASSERT_TRUE(d);
  // 51 single codes (59 with a text, less 8 prefix keys), 42 two-key words,
  // 15 LBL and 15 GTO, 10 SCI and 10 FIX, STO9 and RCL9, 36 STO arithmetic.
  EXPECT_EQ(d->count, 181);
  // The groups listed above add up to 181, so 13 of the 194 places stay free.
  EXPECT_EQ(d->capacity, 194);
  // Merged and unmerged forms are separate entries: 35 07 is X<>Y in one step, 35|07 is X<>Y in
  // two. STO to register 1 exists only as the single step 33 01, so 33|01 matches nothing, while
  // STO9 needs the two steps 33|09. Conditional instructions carry :SKIP2 in the word, which keeps
  // them apart from plain tests such as X<=Y?.
  struct row_t {
    const char* steps;
    const char* word;  // null: no match
    int count;
  } rows[] = {
      {"33|09", "STO9", 2},         {"33 01", "STO1", 1},        {"33|01", nullptr, 0},        {"33|61|05", "STO+5", 3},
      {"33|71|09", "STO*9", 3},     {"33|81", nullptr, 0},       {"33", nullptr, 0},
      {"35|07", "X<>Y", 2},         {"35 07", "X<>Y", 1},       {"11", "GSBA", 1},
      {"15", "GSBE", 1},            {"71", "*", 1},              {"35 22", "X<=Y?:SKIP2", 1},
      {"35 21", "X!=Y?:SKIP2", 1},  {"21|83|04", "FIX4", 3},     {"21|04", "SCI4", 2},
      {"23|11", "LBLA", 2},         {"22|09", "GTO9", 2},        {"35|83", "DSZ:SKIP2", 2},
      {"31|61", "FS?1:SKIP2", 2},   {"32|00", "OCTALTODECIMAL", 2}, {"35 01", "NOP", 1},
      {"24", "RTN", 1},             {"84", "R/S", 1},            {"32", nullptr, 0},
  };
  for (const row_t& r : rows) {
    // A prefix key that is still waiting for its next key, such as 32 alone or 33|81, has no word
    // of its own.
    std::vector<listing_step_t> s = steps_of(r.steps);
    const instruction_entry_t* e = dictionary_longest_match(d.get(), s.data(), (int)s.size());
    EXPECT_EQ(e != nullptr, r.word != nullptr) << r.steps << " matched " << (e ? e->word : "");
    if (!e || !r.word) continue;
    EXPECT_STREQ(e->word, r.word) << r.steps;
    // The step count is what a translator must advance by: 3 for 21|83|04, which is FIX4, and 2
    // for 21|04, which is SCI4.
    EXPECT_EQ(e->step_count, r.count) << r.steps;
  }
}

// The opposite direction: from a word to the steps that produce it. The 67 branches to labels and
// so has no GTO@1, and the 55 has no bare STO because its entries include the register.
TEST(InstructionDictionary, ModelsAndLookups) {
  struct row_t {
    const char* model;
    const char* word;
    const char* steps;  // null: not found
  } rows[] = {
      {"25", "GTO@1", "13 01"},         {"25", "STO-3", "23 41 03"},   {"25", "X>=Y?", "14 51"},
      {"67", "FIX4", "31 23|23 04"},    {"97", "SCI0", "-12|-63 00"},  {"67", "LBLa", "32 25 11"},
      {"67", "DSZ(I)", "32 33"},        {"67", "SPACE:NO-PRINT", "35 84"}, {"67", "GTO@1", nullptr},
      {"55", "STO.5", "33|83|05"},      {"55", "STO+5", "33|61|05"},   {"55", "SIN", "31|12"},
      {"55", "GTO@7", "-07"},           {"55", "SCI4", "31|24|04"},    {"55", "STO", nullptr},
      {"15c", "STOA", "44 11"},         {"15c", "X!=Y?", "43 30 6"},   {"95c", "SCI6", "61 22 6"},
      {"95c", "JUMPA0", "62 63 A0"},    {"12c", "STOINTEREST", "44 12"}, {"16c", "SR", "42 b"},
  };
  for (const row_t& r : rows) {
    // Each row builds its own dictionary, which the smart pointer releases at the end of the pass.
    instruction_dictionary_ptr d = model_dictionary_build(r.model);
    ASSERT_TRUE(d) << r.model;
    const instruction_entry_t* e = dictionary_find(d.get(), r.word);
    EXPECT_EQ(e != nullptr, r.steps != nullptr) << r.model << " " << r.word;
    if (e && r.steps) {
      EXPECT_EQ(codes_of(e), r.steps) << r.model << " " << r.word;
    }
  }
  instruction_dictionary_ptr d25 = model_dictionary_build("25");
  // The branch lookup ignores the address: GTO@17 returns the entry for 13 01, whose address field
  // a caller has to replace. A word without an @, such as RCL5, finds its own entry.
  EXPECT_EQ(codes_of(dictionary_find_branch(d25.get(), "GTO@17")), "13 01");
  EXPECT_EQ(codes_of(dictionary_find_branch(d25.get(), "RCL5")), "24 05");
  instruction_dictionary_ptr d67 = model_dictionary_build("67");
  // No address branch exists on the 67, so there is no pattern to return.
  EXPECT_EQ(dictionary_find_branch(d67.get(), "GTO@17"), nullptr);
  // Label case selects the keys: a needs the prefix 32, while A in the next line uses 31.
  EXPECT_EQ(codes_of(dictionary_find_label(d67.get(), "LBL", 'a')), "32 25 11");
  // The extra x in "GSBx" doesn't prevent the match, so a longer branch name can be passed.
  EXPECT_EQ(codes_of(dictionary_find_label(d67.get(), "GSBx", 'A')), "31 22 11");
  EXPECT_EQ(codes_of(dictionary_find_label(d67.get(), "GTO", '3')), "22 03");
  instruction_dictionary_ptr d15 = model_dictionary_build("15c");
  std::vector<listing_step_t> user = steps_of("44 11");
  // The HP-15C's USER steps are left out of its dictionary: the same codes match with the flag off
  // and not with it on.
  user[0].user = true;
  EXPECT_EQ(dictionary_longest_match(d15.get(), user.data(), 1), nullptr);
  user[0].user = false;
  ASSERT_TRUE(dictionary_longest_match(d15.get(), user.data(), 1));
  EXPECT_STREQ(dictionary_longest_match(d15.get(), user.data(), 1)->word, "STOA");

  EXPECT_EQ(model_dictionary_build("41cx"), nullptr);
  EXPECT_EQ(model_dictionary_build(nullptr), nullptr);
  EXPECT_EQ(model_dictionary_build("95c")->count, 266);
}

// Checks the capacity estimate against the entries really added. If it were too small, later
// instructions would be refused and would have no word.
TEST(InstructionDictionary, EveryModelFitsItsCapacity) {
  for (const char* model : {"25", "29c", "19c", "55", "33e", "34c", "38e", "10c", "11c", "12c", "15c", "16c", "65",
                            "67", "97", "95c"}) {
    instruction_dictionary_ptr d = model_dictionary_build(model);
    ASSERT_TRUE(d) << model;
    EXPECT_GT(d->count, 0) << model;
    EXPECT_LE(d->count, d->capacity) << model;
    // Every instruction of a list or table has a word: the dictionary is
    // full (the HP-55 and HP-65 get room to spare for their merged steps).
    if (!model_is_hp55(model) && !model_is_hp65(model)) {
      EXPECT_EQ(d->count, d->capacity) << model;
    }
    for (int32_t i = 0; i < d->count; i++) {
      const instruction_entry_t& e = d->entries[i];
      EXPECT_TRUE(e.word[0]) << model << " entry " << i;
      EXPECT_GE(e.step_count, 1);
      // Three steps is the longest form, as in the 55's 33|83|05.
      EXPECT_LE(e.step_count, 3);
    }
  }
  // The 55 gets three places for each of its 82 instructions and 100 more, 346 in all; the 67 and
  // 97 get 30 places beyond their tables for the merged display words.
  EXPECT_EQ(model_dictionary_capacity("55"), 82 * 3 + 100);
  EXPECT_EQ(model_dictionary_capacity("67"), 250 + 30);
  EXPECT_EQ(model_dictionary_capacity("97"), 252 + 30);
  EXPECT_EQ(model_dictionary_capacity("15c"), 700);
  EXPECT_EQ(model_dictionary_capacity("41c"), 0);
}

// A digit field is one digit with at most one leading zero: "05" is 5, but "005" and "50" are -1.
// The result -1 means no digit, so callers must test for a value of 0 or more and not for nonzero.
TEST(StepFields, DigitsAddressesAndKeyCodes) {
  struct digit_row_t {
    const char* field;
    int value;
  } digits[] = {{"5", 5}, {"05", 5}, {"00", 0}, {"0", 0}, {"50", -1}, {"005", -1}, {"a", -1}, {"", -1}, {"-5", -1}};
  for (const digit_row_t& r : digits) EXPECT_EQ(keycode_digit(r.field), r.value) << r.field;
  EXPECT_EQ(keycode_digit(nullptr), -1);

  // Only the position of a branch address counts as an address field. It is the second of exactly
  // two codes after 13 or 12 on the 33, and the third after 25 7 on the 38. An extra code, another
  // key or another position gives false, as do the 34c and the 25.
  struct address_row_t {
    const char* model;
    const char* codes;
    int index;
    bool address;
  } addresses[] = {
      {"33e", "13 5", 1, true},    {"33c", "12 25", 1, true},  {"33e", "13 5", 0, false},
      {"33e", "14 5", 1, false},   {"33e", "13 5 1", 1, false}, {"38e", "25 7 5", 2, true},
      {"38c", "25 07 5", 2, true}, {"38e", "25 8 5", 2, false}, {"38e", "24 7 5", 2, false},
      {"34c", "13 5", 1, false},   {"25", "13 05", 1, false},
  };
  for (const address_row_t& r : addresses) {
    keycode_step_t s = step_of(r.codes);
    EXPECT_EQ(keycode_address_field(keycode_model_family(r.model), &s, r.index), r.address) << r.model << " " << r.codes;
  }
  EXPECT_EQ(keycode_model_family("34c"), 2);

  listing_step_t s = step_from_keycode("35 01");
  // A step made from codes alone has no step number, shown by -1.
  EXPECT_EQ(s.number, -1);
  ASSERT_EQ(s.code_count, 2);
  // Codes are kept as text, so the leading zero survives.
  EXPECT_STREQ(s.codes[1], "01");
  step_set_keycodes(&s, "1 2 3 4 5 6 7");
  // The seventh code is dropped without an error, since a step holds six.
  EXPECT_EQ(s.code_count, 6);
  // Each call replaces the earlier codes completely: the count falls from 6 to 1 here and to 0 for
  // an empty text.
  step_set_keycodes(&s, "  -24  ");
  ASSERT_EQ(s.code_count, 1);
  EXPECT_STREQ(s.codes[0], "-24");
  step_set_keycodes(&s, "");
  EXPECT_EQ(s.code_count, 0);
}

}  // namespace
