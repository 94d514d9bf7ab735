// HP-65 cards as listings and their translation for the HP-67 and HP-97.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <memory>
#include <string>

#include "peripherals/cards/hp65_card_translate.h"
#include "programs/keycode/listing_text.h"

namespace {

// Keeps copies of the results, so they outlive the listing and the result of the call.
struct card_outcome_t {
  int code;
  uint32_t status;
  std::string message;
  std::string steps;
};

// Puts the steps on one line for comparison, with '|' between steps and a blank between the key
// codes of a step. After a failure, code 0, the steps stay empty and the listing is not looked at.
card_outcome_t translate_card(const std::string& text, bool listed, const char* target = "67") {
  auto listing = std::make_unique<program_listing_t>();
  listing_result_t result;
  int code = hp65_card_translate(text.c_str(), text.size(), listed, target, 0, listing.get(), &result);
  std::string steps;
  for (int i = 0; code && i < listing->step_count; i++) {
    if (i) steps += "|";
    for (int k = 0; k < listing->steps[i].code_count; k++)
      steps += (k ? " " : "") + std::string(listing->steps[i].codes[k]);
  }
  return {code, result.status, result.message, steps};
}

}  // namespace

TEST(Hp65CardTranslate, CardTextAsAListing) {
  auto l = std::make_unique<program_listing_t>();
  // The step number 001: is dropped, and 35 01 becomes one step with two codes.
  ASSERT_TRUE(hp65_card_listing("PROG 3\n23\n001: 35 01\n24\n", l.get()));
  EXPECT_STREQ(l->model, "65");
  ASSERT_EQ(l->step_count, 3);
  EXPECT_EQ(l->steps[1].code_count, 2);
  EXPECT_STREQ(l->steps[1].codes[0], "35");
  EXPECT_STREQ(l->steps[1].codes[1], "01");
  EXPECT_EQ(l->steps[2].line, 3);
  EXPECT_EQ(l->steps[2].number, 3);
  // The header promises two steps and one follows, so the text is refused.
  EXPECT_FALSE(hp65_card_listing("PROG 2\n23\n", l.get()));
  EXPECT_FALSE(hp65_card_listing("23\n24\n", l.get()));  // strict: the header comes first
}

TEST(Hp65CardTranslate, MessagesOfTheCardTranslation) {
  // The program is LBL A, RCL 1, RCL 2, +, RTN. On the HP-65 the label takes two steps, 23 and 11,
  // and on the HP-67 one, 31 25 11, so six steps become five.
  const std::string card = "PROG 6\n23\n11\n34 01\n34 02\n61\n24\n";
  card_outcome_t o = translate_card(card, false);
  // Code 2 is a usable translation that comes with a warning, and 0 is a failure. The HP-97 gets
  // the same program in its own key codes.
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.status, 0u);
  EXPECT_EQ(o.message, "This card has not been checked on the emulated calculators.");
  EXPECT_EQ(o.steps, "31 25 11|34 01|34 02|61|35 22");
  EXPECT_EQ(translate_card(card, false, "97").steps, "21 11|36 01|36 02|-55|24");
  // A card of a listed collection must match a checked copy.
  o = translate_card(card, true);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.message, "This bundled card does not match a checked copy.");
  EXPECT_EQ(hp65_checked_card_find("0000000000000000000000000000000000000000000000000000000000000000"), nullptr);

  EXPECT_EQ(translate_card(card, false, "25").message, "Select an HP-67 or HP-97 to translate this card.");
  // The explicit length of 11 keeps the NUL at the end inside the text. The lines before it would
  // be a good card, so the whole length has to be checked and not just the part up to the NUL.
  EXPECT_EQ(translate_card(std::string("PROG 1\n24\n\0", 11), false).message,
            "The card does not contain a readable HP-65 program.");
  o = translate_card("PROG 2\n24\n", false);
  EXPECT_EQ(o.status, 5u);
  EXPECT_EQ(o.message, "The card does not contain a readable HP-65 program.");
  // A failed translation gives its short reason.
  o = translate_card("PROG 4\n23\n11\n13\n24\n", false);
  // Key C, code 13, calls the subroutine C, but the card has only label A.
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.message, "Calls a subroutine label the card doesn't define.");
  // The translator's own note follows.
  o = translate_card("PROG 11\n23\n11\n04\n33 08\n23\n01\n35\n83\n22\n01\n24\n", false);
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.message,
            "This card has not been checked on the emulated calculators.\nHP-65 register R8 moved to index register I "
            "for DSZ.");
}

TEST(Hp65CardTranslate, OnlyHp65Listings) {
  auto l = std::make_unique<program_listing_t>();
  *l = program_listing_t{};
  // The translator goes by the model in the listing and refuses one that is not 65.
  strcpy(l->model, "25");
  listing_result_t result;
  char notes[256];
  EXPECT_FALSE(hp65_listing_translate(l.get(), "67", &result, notes, 0));
}

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "peripherals/cards/card_collection.h"
#include "programs/hp41/testsupport/hp41_test_ram.h"

TEST(Hp65CardTranslate, LibraryPreviewRefusals) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("vl_hp65_preview_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Builds one card entry of the manifest, whose program file is named after its id.
  auto card = [&](const std::string& id) {
    return "<card><pac>p</pac><id>" + id + "</id><title>T</title><file>" + id +
           ".prog</file><provenance>P</provenance><label key=\"B\">b</label></card>";
  };
  // The cards are addressed by their order here: good is 0, bad is 1 and gone is 2, which never
  // gets a program file. Each stream is a temporary that closes at the end of its statement, so
  // the files are complete before the collection is loaded.
  std::ofstream(dir / "manifest.xml") << "<library version=\"1\"><pac id=\"p\"/><source>s</source>" << card("good")
                                      << card("bad") << card("gone") << "</library>";
  std::ofstream(dir / "good.prog") << "PROG 3\n01\n61\n24\n";
  std::ofstream(dir / "bad.prog") << "PROG 4\n23\n11\n13\n24\n";
  card_collection_t* c = card_collection_load((dir / "manifest.xml").string().c_str());
  ASSERT_NE(c, nullptr);
  hp41_test_machine_t m;  // a simulator without the HP-67's program registers
  auto listing = std::make_unique<program_listing_t>();
  char key[65], message[512];
  // The model is refused although card 0 itself is good.
  EXPECT_FALSE(hp65_card_translate_preview(m.sim, "25", c, 0, false, listing.get(), key, message, sizeof message));
  EXPECT_STREQ(message, "This card is incompatible with the current calculator.");
  // A card listed without a file gets the same message as one that cannot be read.
  EXPECT_FALSE(hp65_card_translate_preview(m.sim, "67", c, 2, false, listing.get(), key, message, sizeof message));
  EXPECT_STREQ(message, "The card does not contain a readable HP-65 program.");
  EXPECT_FALSE(hp65_card_translate_preview(m.sim, "67", c, 1, false, listing.get(), key, message, sizeof message));
  EXPECT_STREQ(message, "Calls a subroutine label the card doesn't define.");
  // The card's label of key B makes B an entry letter of the translation.
  EXPECT_FALSE(hp65_card_translate_preview(m.sim, "67", c, 0, false, listing.get(), key, message, sizeof message));
  EXPECT_STREQ(message, "The calculator's program memory could not be read.");
  // The translation was done before the memory was read, so the listing is filled although the
  // call failed. The card has 3 steps, and the added LBL B makes 4.
  EXPECT_EQ(listing->step_count, 4);
  EXPECT_STREQ(listing->steps[0].codes[2], "12");  // LBL B
  card_collection_free(c);
  fs::remove_all(dir);
}
