// The verified instruction maps: their sizes, directions and notes, the
// 67/97 pairs against both models' instruction tables, and translating a
// listing through a map (the 25 to 29C rules on a small map of that kind).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "programs/keycode/instruction_set.h"
#include "programs/library/instruction_maps.h"
#include "programs/library/library_map_translate.h"
#include "programs/translate/tests/translate_fixture.h"

namespace {

// The texts of a model's instruction table, written as the maps write them.
std::set<std::string> instruction_texts(const char* model) {
  // Walks the table by index until model_instruction_code returns null, so no count is needed.
  // Equal texts collapse in the set, and the sizes checked later are therefore counts of distinct
  // instructions.
  std::set<std::string> out;
  for (int32_t i = 0; const char* code = model_instruction_code(model, i); i++) {
    // The step starts from a valid dummy code, which step_set_keycodes then replaces with the
    // table's code.
    listing_step_t step = step_from_keycode("0");
    step_set_keycodes(&step, code);
    char text[64];
    // EXPECT rather than ASSERT: ASSERT macros return without a value, which this non-void
    // function cannot do.
    EXPECT_TRUE(map_step_text(&step, false, text, sizeof text)) << code;
    out.insert(text);
  }
  return out;
}

// Gathers the distinct notes, so a note shared by several entries counts once and entry order does
// not matter. Entries with a null note are skipped, since a std::string cannot be built from null.
std::set<std::string> notes_of(const instruction_map_t* map) {
  std::set<std::string> notes;
  for (int32_t i = 0; i < map->count; i++)
    if (map->entries[i].note) notes.insert(map->entries[i].note);
  return notes;
}

TEST(InstructionMaps, SizesDirectionsAndNotes) {
  const instruction_map_t* m6797 = instruction_map(0);
  const instruction_map_t* m1929 = instruction_map(1);
  const instruction_map_t* m2529 = instruction_map(2);
  // Stops the test here if a map is absent, because the checks below dereference all three
  // pointers.
  ASSERT_TRUE(m6797 && m1929 && m2529);
  // An index just past the last map and a negative one both give null.
  EXPECT_EQ(instruction_map(3), nullptr);
  EXPECT_EQ(instruction_map(-1), nullptr);

  EXPECT_STREQ(m6797->first_model, "67");
  EXPECT_STREQ(m6797->second_model, "97");
  EXPECT_TRUE(m6797->both_ways);
  EXPECT_EQ(m6797->chart_size, 252);
  // With count equal to chart_size the map counts as complete; the two maps further down have a
  // lower count and do not.
  EXPECT_EQ(m6797->count, 252);
  EXPECT_TRUE(instruction_map_complete(m6797));
  // Comparing whole sets catches an unexpected extra note as well as a lost one.
  EXPECT_EQ(notes_of(m6797), (std::set<std::string>{"PRT X", "SPACE", "PRT STK", "PRT REG", "CF 4", "SF 4"}));

  EXPECT_STREQ(m1929->first_model, "19c");
  EXPECT_STREQ(m1929->second_model, "29c");
  EXPECT_TRUE(m1929->both_ways);
  EXPECT_EQ(m1929->chart_size, 213);
  EXPECT_EQ(notes_of(m1929), (std::set<std::string>{"PRT X", "PRT STK", "SPACE", "PRT Σ", "PRT REG"}));

  EXPECT_STREQ(m2529->first_model, "25");
  EXPECT_STREQ(m2529->second_model, "29c");
  // This map runs one way, from the 25 to the 29c, and it is the one here checked to have
  // fills_exit set.
  EXPECT_FALSE(m2529->both_ways);
  EXPECT_TRUE(m2529->fills_exit);
  EXPECT_EQ(m2529->chart_size, 135);
  EXPECT_EQ(notes_of(m2529), (std::set<std::string>{"x≥y? (HP-29C skips on equality)",
                                                    "yˣ (precision differs in a worked HP-25 example)"}));
  // The two charts held only in part are never used to translate.
  for (const instruction_map_t* m : {m1929, m2529}) {
    EXPECT_LT(m->count, m->chart_size);
    EXPECT_FALSE(instruction_map_complete(m));
  }
  // No map is returned for these pairs although instruction_map(1) and instruction_map(2) hold
  // them, because both are incomplete. A null third argument is accepted when the caller does not
  // need the direction.
  EXPECT_EQ(instruction_map_find("25", "29c", nullptr), nullptr);
  EXPECT_EQ(instruction_map_find("19c", "29c", nullptr), nullptr);
}

// Membership plus uniqueness gives a one-to-one check. Each second text must be in the 97 table
// and occur once, and each non-empty first text likewise for the 67. With 252 entries and 252
// instructions on the 97, none of that model's can be left out.
TEST(InstructionMaps, The67And97PairsAreInstructionsOfBothModels) {
  const instruction_map_t* map = instruction_map(0);
  std::set<std::string> hp67 = instruction_texts("67"), hp97 = instruction_texts("97");
  ASSERT_EQ(hp67.size(), 250u);
  ASSERT_EQ(hp97.size(), 252u);
  std::set<std::string> firsts, seconds;
  for (int32_t i = 0; i < map->count; i++) {
    const instruction_map_entry_t& e = map->entries[i];
    EXPECT_TRUE(hp97.count(e.second)) << e.second;
    // insert().second is false when the text was already there, so a duplicate pair fails at its
    // own entry.
    EXPECT_TRUE(seconds.insert(e.second).second) << e.second;
    // An empty first text, not a null one, marks a 97 instruction without a 67 form. Such an entry
    // must carry a note, and it is left out of firsts: 252 entries less 2 of these give the 250
    // checked below.
    if (!e.first[0]) {
      EXPECT_NE(e.note, nullptr) << e.second;  // only the noted ones lack a 67 form
      continue;
    }
    EXPECT_TRUE(hp67.count(e.first)) << e.first;
    EXPECT_TRUE(firsts.insert(e.first).second) << e.first;
  }
  EXPECT_EQ(firsts.size(), 250u);  // every 67 instruction has its 97 form
}

TEST(InstructionMaps, LookupBothWays) {
  struct row_t {
    const char* source;
    const char* target;
    const char* codes;
    // An empty string differs from null here: the entry exists but has no form on the target, as
    // in the SF 4 row.
    const char* expect;  // null: no entry
    const char* note;
  };
  const row_t rows[] = {
      {"67", "97", "35 62", "52", nullptr},     // 1/X
      {"67", "97", "84", "51", nullptr},        // R/S
      {"97", "67", "52", "35 62", nullptr},     // back again
      {"97", "67", "-63 5", "23 5", nullptr},   // DSP 5
      {"67", "97", "32 22 11", "23 16 11", nullptr},  // GSB a
      {"97", "67", "-14", "31 84", "PRT X"},
      {"97", "67", "16 21 4", "", "SF 4"},
      {"67", "97", "31 84", "-14", "PRT X"},
      {"67", "97", "99", nullptr, nullptr},
      {"97", "67", "", nullptr, nullptr},
  };
  for (const row_t& r : rows) {
    // Starts as true so that a find which failed to set it would show up in the rows going from
    // the 67 to the 97.
    bool reverse = true;
    const instruction_map_t* map = instruction_map_find(r.source, r.target, &reverse);
    ASSERT_NE(map, nullptr) << r.source;
    EXPECT_EQ(reverse, std::string(r.source) == "97");
    // The direction from the find must be handed on to the lookup, as it decides which side of the
    // entries is searched. The answer is then read from the opposite side.
    const instruction_map_entry_t* e = instruction_map_lookup(map, reverse, r.codes);
    if (!r.expect) {
      EXPECT_EQ(e, nullptr) << r.codes;
      continue;
    }
    ASSERT_NE(e, nullptr) << r.codes;
    EXPECT_STREQ(reverse ? e->first : e->second, r.expect) << r.codes;
    // EXPECT_STREQ treats null and "" as different, so both sides are brought to "" when there is
    // no note.
    EXPECT_STREQ(e->note ? e->note : "", r.note ? r.note : "") << r.codes;
  }
  EXPECT_EQ(instruction_map_find("67", "41cx", nullptr), nullptr);
  EXPECT_EQ(instruction_map_find("25", "11c", nullptr), nullptr);
}

// Leading zeros are dropped, so "05" becomes "5", while signs and a decimal point stay. A letter
// or a lone minus is refused. With digits_only set, "22 .5" and the one-digit "13 5" are refused
// too, whereas "13 05" gives "13 5" and the three-code "23 41 5" still passes.
TEST(MapStepText, CodesAsDecimalNumbers) {
  struct row_t {
    const char* codes;
    bool digits_only;
    const char* expect;  // null: no mapping
  };
  const row_t rows[] = {
      {"05", false, "5"},        {"35 -24 05", false, "35 -24 5"}, {"22 .5", false, "22 .5"},
      {"22 .5", true, nullptr},  {"13 05", true, "13 5"},          {"13 5", true, nullptr},
      {"13 5", false, "13 5"},   {"23 41 5", true, "23 41 5"},     {"1A", false, nullptr},
      {"-", false, nullptr},
  };
  for (const row_t& r : rows) {
    listing_step_t step = step_from_keycode("0");
    step_set_keycodes(&step, r.codes);
    char text[64];
    bool ok = map_step_text(&step, r.digits_only, text, sizeof text);
    EXPECT_EQ(ok, r.expect != nullptr) << r.codes;
    // EXPECT_EQ lets the row continue after a mismatch, so the text is compared only when the call
    // succeeded and a text was expected.
    if (ok && r.expect) {
      EXPECT_STREQ(text, r.expect) << r.codes;
    }
  }
}

// A 25 to 29C map of a few instructions, whole for the tests.
const instruction_map_entry_t small_entries[] = {
    {"1", "1", nullptr},         {"2", "2", nullptr},         {"51", "51", nullptr},  {"74", "74", nullptr},
    {"13 9", "13 9", nullptr},   {"14 71", "14 71", nullptr}, {"13 20", "", nullptr}, {"32", "32", nullptr},
    {"14 64", "14 64", "yˣ (precision differs in a worked HP-25 example)"},
};
// chart_size equals count, which is what makes a map whole; an entry added to small_entries must
// raise both numbers. The tests pass this map directly to the translation, so instruction_map_find
// plays no part.
const instruction_map_t small_map = {.first_model = "25", .second_model = "29c", .both_ways = false,
                                     .fills_exit = true, .chart_size = 9, .entries = small_entries, .count = 9};

// Owns the output listing and the result on the heap, so a translation can be returned by move and
// a later one assigned over it.
struct translated_t {
  std::unique_ptr<program_listing_t> out = std::make_unique<program_listing_t>();
  std::unique_ptr<listing_result_t> result = std::make_unique<listing_result_t>();
  bool ok = false;
};

translated_t translate(const instruction_map_t* map, bool reverse, const char* model,
                       const std::vector<std::string>& steps, const char* target, bool confirmation) {
  translated_t t;
  // The translation appends to the message already there, so it must start empty. This is why the
  // messages expected below begin with a space.
  listing_result_clear(t.result.get());
  auto listing = listing_of(model, steps);
  t.ok = map_translate_listing(map, reverse, listing.get(), target, confirmation, t.out.get(), t.result.get());
  return t;
}

TEST(MapTranslate, The97To67MapNamesPrintingInstructions) {
  // 1, PRT X, 1/X, PRT X again, SF 4, SPACE
  translated_t t = translate(instruction_map(0), true, "97", {"01", "-14", "52", "-14", "16 21 04", "16 -11"}, "67", false);
  // PRT X does have a 67 form, but its note is enough to refuse it. SF 4 is refused for its empty
  // 67 side.
  EXPECT_FALSE(t.ok);
  // failing_step counts from 0 and holds the first refused step, while the message counts from 1:
  // index 1 is "step 2". The second PRT X, at step 4, is not named again.
  EXPECT_EQ(t.result->failing_step, 1);
  EXPECT_STREQ(t.result->message,
               " Incompatible instructions include PRT X (step 2), SF 4 (step 5), SPACE (step 6).");
  // Without printing the copy takes the 67's codes.
  t = translate(instruction_map(0), true, "97", {"01", "52", "21 11", "24"}, "67", false);
  ASSERT_TRUE(t.ok) << t.result->message;
  EXPECT_STREQ(t.out->model, "67");
  // The output carries the map's texts, so the source's "01" comes out as "1".
  EXPECT_EQ(steps_text(*t.out), "1|35 62|31 25 11|35 22");
  EXPECT_EQ(t.result->failing_step, -1);
}

TEST(MapTranslate, UserFlagsProgramLettersAndUnknownCodesAreIncompatible) {
  auto listing = listing_of("67", {"35 62", "35 62", "77", "84"});
  // Steps 1 and 2 have the same code, and only the one with the user flag is refused. Likewise
  // step 4 has a code the map knows, and its letter alone makes it incompatible.
  listing->steps[1].user = true;
  listing->steps[3].letter = 'A';
  snprintf(listing->steps[2].text, sizeof listing->steps[2].text, "%s", "ODD");
  auto out = std::make_unique<program_listing_t>();
  auto result = std::make_unique<listing_result_t>();
  listing_result_clear(result.get());
  EXPECT_FALSE(map_translate_listing(instruction_map(0), false, listing.get(), "97", false, out.get(), result.get()));
  EXPECT_EQ(result->failing_step, 1);
  // Named by the step's words, else its mnemonic.
  EXPECT_STREQ(result->message, " Incompatible instructions include 1/X (step 2), ODD (step 3), R/S (step 4).");
}

TEST(MapTranslate, TheMessageStopsNamingAt217Bytes) {
  std::vector<std::string> steps;
  for (int i = 0; i < 40; i++) steps.push_back(std::to_string(90 + i % 10));  // 40 steps, 10 distinct unknown codes
  auto listing = listing_of("67", steps);
  for (int i = 0; i < 40; i++)
    snprintf(listing->steps[i].text, sizeof listing->steps[i].text, "a longer instruction name %d", i);
  auto out = std::make_unique<program_listing_t>();
  auto result = std::make_unique<listing_result_t>();
  listing_result_clear(result.get());
  // Text already in the message counts towards the limit: these 32 bytes, 35 for the lead-in, 36
  // for the first piece and 38 for each of three more with its comma make exactly 217.
  snprintf(result->message, sizeof result->message, "Cannot translate HP-67 to HP-97.");
  EXPECT_FALSE(map_translate_listing(instruction_map(0), false, listing.get(), "97", false, out.get(), result.get()));
  std::string m = result->message;
  // Each piece is 40 to 41 bytes: the lead-in and four pieces fit, 36 more are counted.
  EXPECT_EQ(m.rfind("Cannot translate HP-67 to HP-97. Incompatible instructions include a longer instruction name 0 "
                    "(step 1), a longer instruction name 1 (step 2), ", 0), 0u) << m;
  // Finds where the names end and the count begins. The full stop after "HP-97" does not match, as
  // an "I" follows its space.
  size_t cut = m.find(". 3");
  ASSERT_NE(cut, std::string::npos) << m;
  EXPECT_LE(cut, 217u);
  // Four named and 36 counted make 40, so every step is accounted for even though only ten codes
  // occur.
  EXPECT_EQ(m.substr(cut), ". 36 more incompatible instructions.") << m;
}

TEST(MapTranslate, The25To29CRules) {
  // More steps than the HP-25 holds, on both sides of its 49.
  std::vector<std::string> full(48, "1");
  // Puts a non-numeric step first, because a number at the very start would be refused by the rule
  // tested below. The listing now has 49 steps, the largest that is accepted.
  full.insert(full.begin(), "51");
  translated_t t = translate(&small_map, false, "25", full, "29c", true);
  EXPECT_TRUE(t.ok) << t.result->message;
  full.push_back("1");
  t = translate(&small_map, false, "25", full, "29c", true);
  EXPECT_FALSE(t.ok);
  EXPECT_STREQ(t.result->message, " The source calculator holds only 49 steps.");
  // Too many steps is a fault of the whole listing, so no single step is marked.
  EXPECT_EQ(t.result->failing_step, -1);

  // A number at the start or after R/S; GTO with a one-digit operand; no target side.
  t = translate(&small_map, false, "25", {"01", "51", "74", "32", "13 5", "13 20", "14 64"}, "29c", true);
  // The code of step 1 is in the map and is refused for its position alone. The 32 that follows
  // the 74 is not named.
  EXPECT_FALSE(t.ok);
  EXPECT_EQ(t.result->failing_step, 0);
  EXPECT_STREQ(t.result->message,
               " Incompatible instructions include numeric entry at start or resume (HP-29C starts a new number) (step "
               "1), GTO 05 (step 5), GTO 20 (step 6), yˣ (precision differs in a worked HP-25 example) (step 7).");
}

TEST(MapTranslate, The25ExitFillsTheHp29CProgramMemory) {
  // Without confirmation the exit is only announced.
  translated_t t = translate(&small_map, false, "25", {"51", "02", "51"}, "29c", false);
  EXPECT_FALSE(t.ok);
  EXPECT_STREQ(t.result->message, " Clear HP-29C program memory to use the translated program's exit.");
  EXPECT_EQ(t.result->failing_step, -1);

  struct row_t {
    std::vector<std::string> steps;
    // A skipped step would jump over a single filler, so a program ending in a test needs two,
    // while one already ending in its own "13 9" with no test before it needs none.
    int gotos;  // "13 9" fillers before the R/S ones
  };
  const row_t rows[] = {
      {{"51", "02", "51"}, 1},                // falls off its end
      {{"51", "02", "13 09"}, 0},             // ends in its own GTO 09
      {{"51", "02", "14 71"}, 2},             // a final test skips the first filler
      {{"51", "14 71", "13 09"}, 1},          // a test before the final GTO 09
  };
  for (const row_t& r : rows) {
    t = translate(&small_map, false, "25", r.steps, "29c", true);
    ASSERT_TRUE(t.ok) << t.result->message;
    // The result has 98 steps however short the source is, and this must hold before steps[97] is
    // read below.
    ASSERT_EQ(t.out->step_count, 98);
    EXPECT_STREQ(t.out->model, "29c");
    // Builds the expected text: the source steps without leading zeros, then the fillers. For the
    // first row, 3 steps are followed by "13 9" at index 3, "74" from 4 to 95, "15 13 9" at 96 and
    // "74" at 97.
    std::string expect;
    for (size_t i = 0; i < r.steps.size(); i++)
      expect += (i ? "|" : "") + (r.steps[i] == "02" ? std::string("2") : r.steps[i] == "13 09" ? "13 9" : r.steps[i]);
    for (int i = (int)r.steps.size(); i < 98; i++)
      expect += i == 96 ? "|15 13 9" : i - (int)r.steps.size() < r.gotos ? "|13 9" : "|74";
    EXPECT_EQ(steps_text(*t.out), expect) << r.gotos;
    const listing_step_t& last = t.out->steps[97];
    // An added step has no number of its own and takes the line of the last source step.
    EXPECT_EQ(last.number, -1);
    EXPECT_EQ(last.line, t.out->steps[r.steps.size() - 1].line);
  }
}

}  // namespace
