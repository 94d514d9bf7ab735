/*
 * Builds a small card manifest in memory, loads it as a collection, and checks which cards the
 * library lists for a calculator model and in what order. A query carries the model, its class,
 * the all-models switch, a search text and a callback that tells whether a card fits; the result
 * is a vector of packed numbers, which a helper turns back into card ids. One query and one search
 * buffer serve the whole filter test, so each step builds on what the step before it left there.
 * The mapping from capabilities to classes and the packing of numbers are checked on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "native/capability_word.h"
#include "native/card_library_model.h"
#include "peripherals/cards/card_collection.h"

namespace {

// An HP-67/97 card differs from an HP-65 card in two places: the kind attribute, and the .xml file
// ending in place of .prog. Nothing is escaped, so the arguments must hold no XML markup.
std::string card(const std::string& pac, const std::string& id, const std::string& title, bool hp67) {
  return std::string("<card") + (hp67 ? " kind=\"hp67-xml\"" : "") + "><pac>" + pac + "</pac><id>" + id +
         "</id><title>" + title + "</title><file>" + id + (hp67 ? ".xml" : ".prog") +
         "</file><provenance>P</provenance></card>";
}

// HP-67/97 cards of both standard pacs and two HP-65 cards, out of order.
card_collection_t* small_library() {
  // The order here fixes the indexes in the collection: 0 is MA-2, 1 is SD-01A, 2 is SD-01B and 3
  // is MA-1. Later checks on cards[0] and cards[1] rely on it.
  std::string text = "<library version=\"1\"><pac id=\"standard-hp67-revd\" name=\"HP-67 Standard Pac\"/>"
                     "<pac id=\"standard-hp97-revc\" name=\"HP-97 Standard Pac\"/><pac id=\"math\" name=\"HP-65 Math Pac\"/>"
                     "<source>s</source>" +
                     card("math", "MA-2", "Gamma function", false) + card("standard-hp67-revd", "SD-01A", "Calendar", true) +
                     card("standard-hp97-revc", "SD-01B", "Calendar", true) + card("math", "MA-1", "Factorial", false) +
                     "</library>";
  return card_collection_load_memory(text.data(), text.size(), "/lib/c/manifest.xml");
}

// These callbacks stand in for the calculator's own test of a card, so no machine has to be
// opened.
bool hp67_only(void*, const card_library_entry_t* c) { return c->kind == CARD_KIND_HP67; }
bool nothing(void*, const card_library_entry_t*) { return false; }

// Every row is looked up in the one collection given; the collection half of the packed number is
// ignored, which holds while the list has a single entry.
std::vector<std::string> ids(const card_collection_t* c, const std::vector<uint32_t>& rows) {
  std::vector<std::string> out;
  for (uint32_t r : rows) out.push_back(c->cards[card_library_packed_card(r)].id);
  return out;
}

}  // namespace

// Capabilities alone do not settle the class: 65 and 67 have the same reader bit and differ by
// model name, while the 41cv changes class with its card module.
TEST(CardLibraryModel, ModelClass) {
  EXPECT_EQ(card_library_model_class(CAP_HP41 | CAP_CARD_MODULE, "41cv"), CARD_CLASS_HP41_READER);
  EXPECT_EQ(card_library_model_class(CAP_HP41, "41cv"), CARD_CLASS_HP41);
  EXPECT_EQ(card_library_model_class(CAP_CARD_READER, "65"), CARD_CLASS_HP65);
  EXPECT_EQ(card_library_model_class(CAP_CARD_READER, "67"), CARD_CLASS_HP67);
  EXPECT_EQ(card_library_model_class(CAP_CARD_READER | CAP_PRINTER, "97"), CARD_CLASS_HP97);
  EXPECT_EQ(card_library_model_class(0, "15c"), CARD_CLASS_NONE);
  EXPECT_EQ(card_library_model_class(0, nullptr), CARD_CLASS_NONE);
}

TEST(CardLibraryModel, FilterSortAndSearch) {
  card_collection_t* c = small_library();
  ASSERT_NE(c, nullptr);
  const card_collection_t* list[] = {c};
  std::vector<uint32_t> rows;
  char search[CARD_LIBRARY_SEARCH_MAX + 1] = "";
  // The query keeps a pointer to the search buffer, so rewriting the buffer later changes the next
  // listing without touching the query.
  card_library_query_t q{"97", CARD_CLASS_HP97, false, search, hp67_only, nullptr};
  // An HP-97 hides the HP-67 revision of the standard pac and the HP-65 cards.
  ASSERT_TRUE(card_library_rows(list, 1, &q, &rows));
  EXPECT_EQ(ids(c, rows), std::vector<std::string>({"SD-01B"}));
  q.model = "67";
  q.model_class = CARD_CLASS_HP67;
  ASSERT_TRUE(card_library_rows(list, 1, &q, &rows));
  EXPECT_EQ(ids(c, rows), std::vector<std::string>({"SD-01A"}));
  // An HP-41 without the card reader lists every card, though none fits.
  q = card_library_query_t{"41cv", CARD_CLASS_HP41, false, search, nothing, nullptr};
  ASSERT_TRUE(card_library_rows(list, 1, &q, &rows));
  EXPECT_EQ(rows.size(), 4u);
  // With its reader, only what fits.
  q.model_class = CARD_CLASS_HP41_READER;
  q.fits = hp67_only;
  // The two HP-67/97 cards pass the callback and the two HP-65 cards do not, hence 2 of 4.
  ASSERT_TRUE(card_library_rows(list, 1, &q, &rows));
  EXPECT_EQ(rows.size(), 2u);
  // All models: everything, sorted with MA-1 before MA-2.
  q = card_library_query_t{"97", CARD_CLASS_HP97, true, search, nothing, nullptr};
  ASSERT_TRUE(card_library_rows(list, 1, &q, &rows));
  std::vector<std::string> all = ids(c, rows);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_LT(std::find(all.begin(), all.end(), "MA-1"), std::find(all.begin(), all.end(), "MA-2"));
  // The search looks at pac name, pac column, id, name and title, in any case.
  card_library_search_text("  GAMMA \t", search);
  // The text is trimmed at both ends and put in lower case before it is used for matching.
  EXPECT_STREQ(search, "gamma");
  ASSERT_TRUE(card_library_rows(list, 1, &q, &rows));
  EXPECT_EQ(ids(c, rows), std::vector<std::string>({"MA-2"}));
  card_library_search_text("hp-97 standard", search);
  ASSERT_TRUE(card_library_rows(list, 1, &q, &rows));
  // Both Calendar cards have the same title, so only the pac name can tell them apart.
  EXPECT_EQ(ids(c, rows), std::vector<std::string>({"SD-01B"}));
  card_library_search_text("nothing like it", search);
  ASSERT_TRUE(card_library_rows(list, 1, &q, &rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_STREQ(card_library_empty_text(search), "No cards match your search.");
  EXPECT_STREQ(card_library_empty_text(""), "No cards for this calculator. Choose All models to see every card.");
  EXPECT_STREQ(card_library_kind_text(&c->cards[0]), "HP-65");
  EXPECT_STREQ(card_library_kind_text(&c->cards[1]), "HP-67/97");
  card_collection_free(c);
}

// The collection number fills the upper 16 bits and the card number the lower 16: 3 * 65536 + 511
// = 197119, and both come back unchanged.
TEST(CardLibraryModel, PackedNumbers) {
  uint32_t p = card_library_pack(3, 511);
  EXPECT_EQ(p, 3u * 65536u + 511u);
  EXPECT_EQ(card_library_packed_collection(p), 3);
  EXPECT_EQ(card_library_packed_card(p), 511);
}
