// The model tables: stated counts, unique instructions, canonical key codes,
// the USER twins of the HP-15C, lookups out of range, and the HP-67/97 tables
// read back through listing text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "programs/keycode/instruction_set.h"
#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/keycode_step.h"
#include "programs/keycode/tests/step_fixture.h"
#include "programs/keycode/listing_models.h"
#include "programs/keycode/listing_text.h"

namespace {

// Walks each model's list from 0 until the lookup fails and compares the number of entries found
// with the stated count. The 65 and the 41cx have no such list and give 0, although the 65 still
// has a table of 59 rows for its words.
TEST(InstructionSet, CountsAreTheStatedOnesAndEntriesUnique) {
  const std::pair<const char*, int> counts[] = {
      {"25", 193}, {"25c", 193}, {"29c", 232}, {"19c", 237}, {"55", 82},   {"33e", 250}, {"33c", 250},
      {"34c", 255}, {"38e", 256}, {"38c", 256}, {"10c", 232}, {"11c", 255}, {"12c", 255}, {"12c-improved", 255},
      {"15c", 700}, {"15c-192", 700}, {"15c-ce", 700}, {"16c", 243}, {"16c-plus", 243}, {"16c-extended", 243},
      {"67", 250}, {"97", 252}, {"65", 0}, {"41cx", 0},
  };
  for (const auto& [model, count] : counts) {
    EXPECT_EQ(model_instruction_count(model), count) << model;
    // The USER flag is part of the key because the HP-15C lists the same codes twice, once plain
    // and once for USER mode.
    std::set<std::pair<std::string, bool>> seen;
    int users = 0;
    const char* codes = nullptr;
    bool user = false;
    // The loop has no bound of its own; it relies on the lookup returning false just past the last
    // entry.
    for (int i = 0; model_instruction(model, i, &codes, &user); i++) {
      EXPECT_TRUE(seen.insert({codes, user}).second) << model << " " << codes;
      users += user;
    }
    EXPECT_EQ((int)seen.size(), count) << model;
    // The 12 USER entries are included in the HP-15C's 700, not added to them.
    EXPECT_EQ(users, model_is_hp15c(model) ? 12 : 0) << model;
  }
  EXPECT_EQ(listing_model_find("65")->table_count, 59);
}

// Pins some positions in the lists, since an instruction is identified by its index and a
// reordered list would give stored numbers another meaning. The last entries are at count less
// one: 81 for the 55's 82 and 242 for the 16c's 243.
TEST(InstructionSet, ListsBeginAsTheCalculatorsShowThem) {
  EXPECT_STREQ(model_instruction_code("25", 0), "00");
  EXPECT_STREQ(model_instruction_code("25", 10), "13 00");
  EXPECT_STREQ(model_instruction_code("19c", 10), "11");
  EXPECT_STREQ(model_instruction_code("19c", 12), "13 00");
  EXPECT_STREQ(model_instruction_code("55", 0), "-00");
  EXPECT_STREQ(model_instruction_code("55", 50), "00");
  EXPECT_STREQ(model_instruction_code("55", 81), "84");
  const char* codes = nullptr;
  // The user result is optional, so null may be passed for it.
  ASSERT_TRUE(model_instruction("10c", 19, &codes, nullptr));
  EXPECT_STREQ(codes, "22 00");
  ASSERT_TRUE(model_instruction("16c", 242, &codes, nullptr));
  EXPECT_STREQ(codes, "F");
  ASSERT_TRUE(model_instruction("16c", 238, &codes, nullptr));
  EXPECT_STREQ(codes, "b");
  // Numbers read from a file never reach past a table.
  EXPECT_EQ(model_instruction_code("25", 193), nullptr);
  EXPECT_EQ(model_instruction_code("25", -1), nullptr);
  // The count itself is the first index out of range: the 97 has 252 instructions, 0 to 251.
  EXPECT_EQ(model_instruction_code("97", 252), nullptr);
  EXPECT_FALSE(model_instruction("15c", 700, &codes, nullptr));
  EXPECT_FALSE(model_instruction("15c", -5, &codes, nullptr));
  EXPECT_EQ(model_instruction_code(nullptr, 0), nullptr);
}

// Leading zeros and letter case in the input don't matter, but each instruction has one canonical
// spelling. On the 33e a branch address has two digits, so "13 5" becomes "13 05", while a
// register has one, so "23 05" becomes "23 5". The 38e shows both in one step: "25 07 5" becomes
// "25 7 05".
TEST(InstructionSet, CanonicalCodesAndIndexLookup) {
  struct row_t {
    const char* model;
    const char* codes;
    bool user;
    const char* canonical;  // null: not an instruction
  } rows[] = {
      {"25", "5", false, "05"},           {"15c", "05", false, "5"},        {"33e", "13 5", false, "13 05"},
      {"33e", "23 05", false, "23 5"},     {"38e", "25 07 5", false, "25 7 05"}, {"10c", "22 5", false, "22 05"},
      {"12c", "43 33 5", false, "43 33 05"}, {"16c", "21 B", false, "21 b"},  {"16c", "42 04", false, "42 4"},
      {"15c", "44 11", false, "44 11"},    {"15c", "44 11", true, "44 11"},   {"15c", "44 10 11", true, nullptr},
      {"67", "22 31 11", false, "22 31 11"}, {"25", "99 99", false, nullptr},
  };
  for (const row_t& r : rows) {
    // The USER flag takes part in the lookup: 44 11 exists with and without it, 44 10 11 has no
    // USER form.
    keycode_step_t s = step_of(r.codes, r.user);
    int32_t index = -1;
    bool found = keycode_step_index(r.model, &s, &index);
    EXPECT_EQ(found, r.canonical != nullptr) << r.model << " " << r.codes;
    if (!found || !r.canonical) continue;
    const char* codes = nullptr;
    bool user = false;
    // The index is turned back into codes, which shows the canonical spelling and proves that both
    // directions agree.
    ASSERT_TRUE(model_instruction(r.model, index, &codes, &user));
    EXPECT_STREQ(codes, r.canonical) << r.model << " " << r.codes;
    EXPECT_EQ(user, r.user);
  }
  int32_t plain = -1, user = -1;
  keycode_step_t a = step_of("44 11"), b = step_of("44 11", true);
  ASSERT_TRUE(keycode_step_index("15c-ce", &a, &plain));
  ASSERT_TRUE(keycode_step_index("15c-ce", &b, &user));
  // The USER twin directly follows its plain instruction in the list.
  EXPECT_EQ(user, plain + 1);

  keycode_step_t bad = step_of("1 2 3 4 5 6");
  // A step has at most six codes; a larger count must be refused before the codes are read.
  bad.code_count = 7;
  EXPECT_FALSE(keycode_step_index("25", &bad, &plain));
  keycode_step_t empty = step_of("23");
  // The count still says 1, but an empty code is no instruction.
  empty.codes[0][0] = 0;
  EXPECT_FALSE(keycode_step_index("25", &empty, &plain));
}

// Writes each table as a numbered listing, parses it, and asks for every step's mnemonic again. A
// table row whose codes the parser reads differently, or whose codes occur twice, shows up here.
TEST(InstructionSet, Hp67And97TablesReadBackThroughListingText) {
  for (const char* model : {"67", "97"}) {
    const listing_model_t* row = listing_model_find(model);
    ASSERT_NE(row, nullptr);
    std::string text = std::string("model: ") + model + "\n";
    for (int i = 0; i < row->table_count; i++)
      text += std::to_string(i + 1) + "  " + row->table[i].mnemonic + "  " + row->table[i].codes + "\n";
    auto listing = std::make_unique<program_listing_t>();
    char error[256];
    ASSERT_TRUE(parse_listing(text.c_str(), listing.get(), error, sizeof error, false, nullptr)) << error;
    // This must hold before the loop below, which uses the table's index to read the parsed steps.
    ASSERT_EQ(listing->step_count, row->table_count);
    std::set<std::string> codes;
    for (int i = 0; i < row->table_count; i++) {
      char mnemonic[72];
      EXPECT_TRUE(codes.insert(row->table[i].codes).second) << row->table[i].codes;
      ASSERT_TRUE(listing_step_mnemonic(model, &listing->steps[i], mnemonic, sizeof mnemonic)) << row->table[i].codes;
      EXPECT_STREQ(mnemonic, row->table[i].mnemonic) << model << " " << row->table[i].codes;
    }
  }
}

TEST(InstructionSet, ModelRowsAndLegends) {
  // Equal pointers: both names lead to one shared row.
  EXPECT_EQ(listing_model_find("25"), listing_model_find("25c"));
  // The row lookup knows no "15c-ce", while the model test accepts it, so the two can't stand in
  // for each other.
  EXPECT_EQ(listing_model_find("15c-ce"), nullptr);
  EXPECT_TRUE(model_is_hp15c("15c-ce"));
  EXPECT_FALSE(model_is_hp15c(nullptr));
  EXPECT_FALSE(model_is_hp67_or_97(nullptr));
  // The HP-16C's key 35 has CLR PREFIX on f and CLx on g, as on the 11C and 15C.
  for (const char* model : {"11c", "15c", "16c"}) {
    const key_legend_t* k = listing_model_legend(listing_model_find(model), 35);
    ASSERT_NE(k, nullptr);
    // The second character tells the 16c from the 11c and 15c.
    EXPECT_STREQ(k->legend[1], model[1] == '6' ? "CLR PREFIX" : "CL PREFIX") << model;
    EXPECT_STREQ(k->legend[2], "CLx") << model;
  }
  const std::pair<const char*, int> legend_counts[] = {{"25", 30}, {"19c", 31}, {"55", 35}, {"10c", 38}, {"16c", 39}};
  for (const auto& [model, n] : legend_counts) EXPECT_EQ(listing_model_find(model)->legend_count, n) << model;
  EXPECT_EQ(listing_model_legend(listing_model_find("67"), 11), nullptr);

  listing_model_info_t info;
  EXPECT_TRUE(listing_model_note("55", &info));
  EXPECT_FALSE(info.can_clear);
  EXPECT_STREQ(info.note, "The 55 has no CLEAR PRGM: steps after the program keep their old contents.");
  EXPECT_TRUE(listing_model_note("25", &info));
  EXPECT_STREQ(info.branch_kind, "absolute step numbers");
  EXPECT_EQ(info.capacity, 49);
  EXPECT_TRUE(listing_model_note("97", &info));
  EXPECT_STREQ(info.branch_kind, "labels");
  EXPECT_STREQ(info.note, "Branches are by label; the 97 shows its lower keypad with negative key codes.");
  EXPECT_TRUE(listing_model_note("65", &info));
  // For the 65 the call succeeds and the struct says that the model is not supported.
  EXPECT_FALSE(info.supported);
  EXPECT_STREQ(info.note, "This model keeps its programs in cards or modules; its own windows handle them.");
  EXPECT_FALSE(listing_model_note("41cx", &info));
  // The note is filled in even when the call returns false, so a caller can show it in either
  // case.
  EXPECT_STREQ(info.note, "This model has no program-memory keyboard table.");
  EXPECT_FALSE(listing_model_note("25", nullptr));

  // The mask remembers which labels were handed out and must start at 0. Fifteen calls use up a to
  // e and 0 to 9; the sixteenth returns 0.
  uint32_t mask = 0;
  std::string handed;
  for (int i = 0; i < 15; i++) handed += translate_next_local_label(&mask);
  EXPECT_EQ(handed, "abcde0123456789");
  EXPECT_EQ(translate_next_local_label(&mask), 0);
  EXPECT_EQ(hp15c_matrix_letter("13"), 'C');
  EXPECT_EQ(hp15c_matrix_letter("16"), 0);
}

TEST(KeycodeDesc, LookupsAndModelMatching) {
  EXPECT_EQ(keycode_capacity("97"), 224);
  EXPECT_EQ(keycode_capacity("34c"), 0);
  EXPECT_EQ(keycode_capacity("41c"), 0);
  EXPECT_TRUE(keycode_has_addresses("55"));
  EXPECT_TRUE(keycode_has_addresses("33c"));
  EXPECT_FALSE(keycode_has_addresses("67"));
  // Matching is one-way: a 15c-192 accepts what is meant for the 15c, but a 15c doesn't accept
  // what is meant for the 15c-192.
  EXPECT_TRUE(keycode_model_matches("15c-192", "15c"));
  EXPECT_FALSE(keycode_model_matches("15c", "15c-192"));
  EXPECT_TRUE(keycode_model_matches("15c-192", "15c-192"));
  EXPECT_FALSE(keycode_model_matches("16c", "16c-extended"));
  EXPECT_FALSE(keycode_model_matches("25", "29c"));
  const char* gto[] = {"13", "12"};
  const char* gsb[] = {"12", "5"};
  const char* minus[] = {"-07"};
  int first = -1, count = -1;
  // first is the position of the address among the codes: in 12 5 it is the second code, hence 1.
  EXPECT_TRUE(keycode_step_address("33e", gsb, 2, &first, &count));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(count, 1);
  // Passes only the second code, "12"; without a branch key before it there is no address.
  EXPECT_FALSE(keycode_step_address("25", gto + 1, 1, &first, &count));
  // The 55 holds branch and address in a single code, so "-07" is enough.
  EXPECT_TRUE(keycode_step_address("55", minus, 1, &first, &count));
  EXPECT_EQ(count, 1);
}

}  // namespace
