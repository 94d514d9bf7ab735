/*
 * Checks which manuals the menu offers for a calculator model, its card pac and its plugged module
 * files, and in what order, group and separation. Most cases go through one helper that runs the
 * selection into a fixed array and copies the result into owned strings, which the tests compare
 * by count and position. The catalog itself is checked for the row form that its conditions rely
 * on. The last case builds a list by hand to show how entries merge and what happens beyond the
 * capacity.
 */
#include "native/manuals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct listed {
  int group, kind;
  bool separator;
  std::string title;
};

// cap must not exceed MANUAL_ENTRIES_MAX, the size of the local array. The loop reads as many
// entries as the selection returns, so it relies on that count staying within cap.
std::vector<listed> select(const char* model, const char* pac = nullptr, std::vector<const char*> files = {},
                           int cap = MANUAL_ENTRIES_MAX) {
  manual_entry_t entries[MANUAL_ENTRIES_MAX];
  int n = manuals_select(model, pac, files.data(), (int)files.size(), entries, cap);
  std::vector<listed> out;
  for (int i = 0; i < n; i++) out.push_back({entries[i].group, entries[i].kind, entries[i].separator, entries[i].title});
  return out;
}

TEST(manuals, catalog_rows_are_well_formed) {
  // One slot for each kind from 0 to 6. The range checks in the loop are ASSERTs because they must
  // end the test before a bad kind is used as an index.
  int per_kind[7] = {};
  for (const manual_row_t& r : manual_catalog) {
    ASSERT_TRUE(r.models && *r.models && r.title && *r.title && r.condition);
    ASSERT_GE(r.kind, 0);
    ASSERT_LE(r.kind, 6);
    per_kind[r.kind]++;
    std::string c = r.condition;
    const char* prefix = r.kind < 5 ? "always" : r.kind == 5 ? "card " : "module ";
    // rfind with position 0 matches only at the start of the string, so this is a prefix test:
    // kind 5 needs "card ", kind 6 "module ", and the lower kinds "always", which must then be the
    // whole condition.
    EXPECT_EQ(c.rfind(prefix, 0), 0u) << r.title;
    if (r.kind < 5) {
      EXPECT_EQ(c, "always") << r.title;
    }
  }
  EXPECT_EQ(std::string(manual_catalog[0].title), "HP-01 Owner's Guide");
  EXPECT_EQ(std::string(manual_catalog[MANUAL_CATALOG_ROWS - 1].title), "HP 82718A Expansion Pod Reference Manual");
  EXPECT_EQ(std::string(manual_catalog[MANUAL_CATALOG_ROWS - 1].condition), "module EXPPOD.BIN");
  EXPECT_EQ(per_kind[6], 33);
}

TEST(manuals, a_41cx_without_modules) {
  auto e = select("41cx");
  // Three manuals, the Applications heading, 19 applications, the collections heading and 37
  // collections: 61 entries. The fixed indexes below follow from this, with applications at 4 to
  // 22 and collections from 24.
  ASSERT_EQ(e.size(), 3u + 1 + 19 + 1 + 37);
  EXPECT_EQ(e[0].title, "HP-41CX Owner's Manual Volume 1: Basic Operation");
  EXPECT_FALSE(e[0].separator);
  EXPECT_EQ(e[1].title, "HP-41CX Owner's Manual Volume 2: Operation in Detail");
  EXPECT_EQ(e[2].title, "HP-41CX Quick Reference Guide");
  EXPECT_EQ(e[3].title, "Applications");
  EXPECT_EQ(e[3].kind, MANUAL_ENTRY_APPLICATIONS);
  EXPECT_TRUE(e[3].separator);
  for (int i = 4; i < 23; i++) {
    EXPECT_EQ(e[i].group, MANUAL_GROUP_APPLICATIONS);
    EXPECT_FALSE(e[i].separator);
  }
  EXPECT_EQ(e[4].title, "HP-41 Standard Applications Manual");
  EXPECT_EQ(e[23].title, "Users' Library Solutions");
  EXPECT_EQ(e[23].group, MANUAL_GROUP_MENU);
  EXPECT_FALSE(e[23].separator);  // directly below Applications
  EXPECT_EQ(e[24].group, MANUAL_GROUP_COLLECTIONS);
  EXPECT_EQ(e[24].title, "HP-41 Users' Library Solutions: Antennas");
}

TEST(manuals, module_manuals_follow_the_ports_after_a_separator) {
  auto e = select("41cx", nullptr, {"C:\\mods\\card-rdr.MOD"});
  // The 61 entries of the bare 41CX plus one. The module is recognised by its file name alone,
  // whatever the folder and the letter case.
  ASSERT_EQ(e.size(), 62u);
  EXPECT_EQ(e.back().title, "HP 82104A Card Reader Owner's Handbook");
  EXPECT_TRUE(e.back().separator);
  EXPECT_EQ(e.back().group, MANUAL_GROUP_MENU);
  // two modules: in port order, not catalog order; only the first takes the separator
  e = select("41c", nullptr, {"TIME.MOD", "x/CARD-RDR.MOD"});
  // Must hold before the lines below, since size() - 2 would wrap around on a shorter list.
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(e[e.size() - 2].title, "HP 82182A Time Module Owner's Manual");
  EXPECT_TRUE(e[e.size() - 2].separator);
  EXPECT_EQ(e.back().title, "HP 82104A Card Reader Owner's Handbook");
  EXPECT_FALSE(e.back().separator);
  // a file that only contains a module's name is not that module
  EXPECT_EQ(select("41c", nullptr, {"MYTIME.MOD"}).size(), select("41c").size());
}

TEST(manuals, card_pac_manuals) {
  auto without = select("67");
  auto with = select("67", "ul-aero");
  ASSERT_EQ(with.size(), without.size() + 1);
  EXPECT_EQ(with.back().title, "HP-67/97 Users' Library Solutions: Aeronautical Engineering");
  EXPECT_TRUE(with.back().separator);
  EXPECT_EQ(with.back().group, MANUAL_GROUP_MENU);
  EXPECT_EQ(select("67", "UL-AERO").size(), without.size());  // card pacs compare exactly
  // A card pac that has no manual for this model adds nothing, not even a separator.
  EXPECT_EQ(select("97", "standard-hp67-revd").size(), select("97").size());
}

TEST(manuals, few_applications_stay_at_the_top) {
  auto e = select("33c");
  // Two manuals and two applications. With so few, the applications stand in the menu itself
  // without a heading, and the first of them takes the separator.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[2].title, "HP-33E/33C Applications");
  EXPECT_TRUE(e[2].separator);
  EXPECT_EQ(e[2].group, MANUAL_GROUP_MENU);
  EXPECT_FALSE(e[3].separator);
  // collections without applications: the submenu takes the separator
  e = select("75c");
  // Two manuals, the collections heading and its 13 entries.
  ASSERT_EQ(e.size(), 2u + 1 + 13);
  EXPECT_EQ(e[2].title, "Users' Library Solutions");
  EXPECT_TRUE(e[2].separator);
  e = select("75c", nullptr, {"EXPPOD.BIN"});
  EXPECT_EQ(e.back().title, "HP 82718A Expansion Pod Reference Manual");
  EXPECT_TRUE(e.back().separator);
}

TEST(manuals, model_names_match_exactly) {
  struct row {
    const char* model;
    size_t count;
  } rows[] = {{"15c-192", 2}, {"15c", 2}, {"15", 0}, {"15C", 0}, {"41c|41cv", 0}, {"", 0}, {"sample", 0}, {"01", 2}};
  for (const row& r : rows) EXPECT_EQ(select(r.model).size(), r.count) << r.model;
  manual_entry_t e[1];
  // A null model gives an empty list, here together with null files and a count of 0.
  EXPECT_EQ(manuals_select(nullptr, nullptr, nullptr, 0, e, 1), 0);
}

TEST(manuals, capacity_cuts_the_list) {
  EXPECT_EQ(select("41cx", nullptr, {}, 1).size(), 1u);
  EXPECT_EQ(select("41cx", nullptr, {}, 0).size(), 0u);
}

TEST(manuals, items_with_one_link_in_one_group_merge) {
  manual_entry_t entries[8];
  manual_list_t list = {entries, 8, 0};
  manual_entry_append(&list, 0, MANUAL_ENTRY_ITEM, false, "A", "https://docs.example/items/1");
  manual_entry_append(&list, 0, MANUAL_ENTRY_ITEM, true, "A again", "https://docs.example/items/1");
  manual_entry_append(&list, 1, MANUAL_ENTRY_ITEM, false, "A in a submenu", "https://docs.example/items/1");
  manual_entry_append(&list, 0, MANUAL_ENTRY_ITEM, false, "B", nullptr);
  manual_entry_append(&list, 0, MANUAL_ENTRY_ITEM, false, "C", nullptr);  // no link: never a duplicate
  manual_entry_append(&list, 0, MANUAL_ENTRY_APPLICATIONS, false, "Applications", nullptr);
  manual_entry_append(&list, 0, MANUAL_ENTRY_APPLICATIONS, false, "Applications", nullptr);
  // Seven appends, six entries: only "A again" is dropped, as it repeats both link and group. The
  // submenu copy therefore sits at index 1 and "C" at 3, and the two headings without a link both
  // stay.
  ASSERT_EQ(list.count, 6);
  EXPECT_STREQ(entries[1].title, "A in a submenu");
  EXPECT_STREQ(entries[3].title, "C");
  // beyond the capacity: counted, not kept
  manual_list_t one = {entries, 1, 0};
  manual_entry_append(&one, 0, MANUAL_ENTRY_ITEM, false, "X", nullptr);
  manual_entry_append(&one, 0, MANUAL_ENTRY_ITEM, false, "Y", nullptr);
  // count can exceed the capacity, so code that walks such a list has to stop at the smaller of
  // the two.
  EXPECT_EQ(one.count, 2);
  EXPECT_STREQ(entries[0].title, "X");
}

}  // namespace
