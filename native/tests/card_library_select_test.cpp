// What the Card Library shows and does for a selected card on test machines:
// an HP-67 with its card reader and an HP-41 with and without the 82104A.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/testsupport/card_calculators.h"
#include "instance/calc.h"
#include "instance/hp41_hp65_card.h"
#include "instance/testsupport/counting_family.h"
#include "instance/testsupport/hp41_port_calc.h"
#include "native/capabilities.h"
#include "native/capability_word.h"
#include "native/card_library_select.h"
#include "peripherals/cards/card_collection.h"
#include "peripherals/cards/hp41_card_preview.h"
#include "peripherals/cards/magcard_file.h"

namespace {

// An HP-65 card (LBL A, 1, RTN) and an HP-67/97 program card.
card_collection_t* two_cards(const std::string& dir) {
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // on disk before the collection is loaded from them.
  std::ofstream(dir + "/manifest.xml")
      << "<library version=\"1\" media=\"user\"><pac id=\"p\"/><source>s</source>"
         "<card><pac>p</pac><id>H65</id><title>T</title><file>h65.prog</file><provenance>From the test</provenance>"
         "</card><card kind=\"hp67-xml\"><pac>p</pac><id>H67</id><title>T</title><file>h67.xml</file>"
         "<provenance>Made by hand</provenance></card></library>";
  std::ofstream(dir + "/h65.prog") << "PROG 3\n01\n61\n24\n";
  card_image_t track{};
  // Only the first word of the track is set; the braces leave the others zero.
  track.words[0] = 3u << 24;
  EXPECT_TRUE(magcard_write((dir + "/h67.xml").c_str(), &track, nullptr));
  return card_collection_load((dir + "/manifest.xml").c_str());
}

// Indexes into the collection, in the order of the card elements in the manifest.
enum { HP65_CARD = 0, HP67_CARD = 1 };

}  // namespace

// The HP-67 takes its own kind of card directly, so the button is ready at once and the status
// line shows the card's provenance. No background check is wanted for the HP-65 card here.
TEST(CardLibrarySelect, OnAnHp67) {
  mod_temp_dir_t dir;
  test_definition_t def(hp67_card_definition());
  calc_t* calc = calc_open_definition(def.path.c_str());
  ASSERT_NE(calc, nullptr);
  card_collection_t* c = two_cards(dir.path);
  ASSERT_NE(c, nullptr);
  card_selection_view_t v;
  card_library_evaluate(calc, c, HP67_CARD, false, false, false, nullptr, &v);
  EXPECT_STREQ(v.button, "Load card");
  EXPECT_TRUE(v.button_enabled);
  EXPECT_TRUE(v.show_enabled);
  EXPECT_STREQ(v.status, "Made by hand");
  EXPECT_FALSE(card_library_wants_job(calc, c, HP65_CARD, false));

  char message[512];
  // Both calls meet the machine in the same state, yet the messages differ: the kind of card is
  // checked before the RUN switch. The HP-67 card is turned away as the wrong kind, and the HP-65
  // card gets as far as the switch.
  EXPECT_FALSE(card_translation_load(calc, c, HP67_CARD, false, "", message, sizeof message));
  EXPECT_STREQ(message, "This card is incompatible with the current calculator.");
  EXPECT_FALSE(card_translation_load(calc, c, HP65_CARD, false, "", message, sizeof message));
  EXPECT_STREQ(message, "Switch to RUN before loading the translation.");
  card_collection_free(c);
  calc_free(calc);
}

// Adds the two-card collection to the HP-41 port fixture; the tests plug in a reader themselves
// when they need one.
class CardLibraryHp41 : public Hp41PortTest {
 protected:
  void SetUp() override {
    // The base fixture must be ready first, since the card files go into its directory.
    Hp41PortTest::SetUp();
    collection = two_cards(dir.path);
    ASSERT_NE(collection, nullptr);
  }
  void TearDown() override {
    card_collection_free(collection);
    Hp41PortTest::TearDown();
  }
  card_collection_t* collection = nullptr;
  card_selection_view_t v;
};

// The missing reader shows in the capability word, and from there in everything else: no job is
// wanted, both buttons are off, and the status gives the remedy in place of the provenance.
TEST_F(CardLibraryHp41, WithoutTheReaderNothingLoads) {
  EXPECT_FALSE(calc_capabilities(calc) & CAP_CARD_MODULE);
  EXPECT_FALSE(card_library_wants_job(calc, collection, HP65_CARD, false));
  card_library_evaluate(calc, collection, HP67_CARD, false, false, false, nullptr, &v);
  EXPECT_STREQ(v.button, "Translate card");  // a program track
  EXPECT_FALSE(v.button_enabled);
  EXPECT_FALSE(v.show_enabled);
  EXPECT_STREQ(v.status, "Plug the HP-41 Card Reader into port 4.");
}

// Follows one HP-65 card through its check: job wanted, job running, then three different results.
// The flags after the listing flag tell that a job exists and that it has finished.
TEST_F(CardLibraryHp41, HomeMadeHp65CardWaitsForItsCheck) {
  load(hp41_rom_module("Card", 2, 0x0E), 4);
  EXPECT_TRUE(calc_capabilities(calc) & CAP_CARD_MODULE);
  // A job is wanted only for an HP-65 card from an unlisted collection; changing either condition,
  // as the next two lines do, gives false.
  EXPECT_TRUE(card_library_wants_job(calc, collection, HP65_CARD, false));
  EXPECT_FALSE(card_library_wants_job(calc, collection, HP65_CARD, true));  // a listed collection
  EXPECT_FALSE(card_library_wants_job(calc, collection, HP67_CARD, false));

  // A job that exists but has not finished has no result yet, so null goes in as the text and the
  // button shows the wait.
  card_library_evaluate(calc, collection, HP65_CARD, false, true, false, nullptr, &v);
  EXPECT_STREQ(v.button, "Validating...");
  EXPECT_FALSE(v.button_enabled);
  EXPECT_STREQ(v.status, "From the test");

  // A leading carriage return marks a failure that says nothing about the card itself: the button
  // keeps its name but stays off. The mark is stripped from the status.
  card_library_evaluate(calc, collection, HP65_CARD, false, true, true,
                        "\rThe card reader changed. Select the card again.", &v);
  EXPECT_STREQ(v.button, "Translate card");
  EXPECT_FALSE(v.button_enabled);
  EXPECT_STREQ(v.status, "The card reader changed. Select the card again.");

  // A leading line feed marks a verdict on the card, so the button itself changes to Incompatible.
  card_library_evaluate(calc, collection, HP65_CARD, false, true, true,
                        "\nThe HP-41 card reader could not translate this program. CARD ERR", &v);
  EXPECT_STREQ(v.button, "Incompatible");
  EXPECT_STREQ(v.status, "The HP-41 card reader could not translate this program. CARD ERR");

  // A preview made for another card is not taken.
  std::string other = std::string(64, '0') + std::string(64, '1') + "c0000d";
  // The text has no failure mark, so it is read as a finished preview: two runs of 64 digits, then
  // the program bytes in hexadecimal. Its digits do not match this card, so the button stays off.
  card_library_evaluate(calc, collection, HP65_CARD, false, true, true, other.c_str(), &v);
  EXPECT_FALSE(v.button_enabled);
  EXPECT_STREQ(v.status, "Validate this card on the current calculator first.");
}

// The module loaded here is made up by the test, so it is not the bundled reader. For a listed
// card that blocks the translation before any key is made.
TEST_F(CardLibraryHp41, ListedHp65CardsNeedTheShippedReader) {
  load(hp41_rom_module("Card", 2, 0x0E), 4);
  uint8_t program[HP41_CARD_PROGRAM_ROOM];
  size_t length = 0;
  // Room for 64 characters and the closing NUL.
  char key[65], message[512];
  EXPECT_EQ(hp41_translate_hp65_card(calc, collection, HP65_CARD, true, nullptr, program, &length, key, message,
                                     sizeof message),
            CARD_READ_BLOCKED);
  EXPECT_STREQ(message, "Use the bundled HP-41 Card Reader to translate this card.");
  EXPECT_STREQ(key, "");
  // With the key left empty by the blocked translation, there is nothing that could be applied.
  EXPECT_FALSE(hp41_translate_apply(calc, collection, HP65_CARD, true, nullptr, key, message, sizeof message));
}

TEST(CardLibraryJob, WithoutReaderTheJobSaysSo) {
  hp41_translate_job_t* job = hp41_translate_job_new(nullptr, "/no/card.prog");
  ASSERT_NE(job, nullptr);
  // The card path does not exist either, but the reader is looked for first, so its message wins.
  EXPECT_STREQ(hp41_translate_job_run(job), "\rPlug the HP-41 Card Reader into port 4.");
  hp41_translate_job_free(job);
}

TEST_F(CardLibraryHp41, JobTextsBeforeAnyEmulation) {
  load(hp41_rom_module("Card", 2, 0x0E), 4);
  hp41_translate_job_t* job = hp41_translate_job_new(calc, (dir.path + "/missing.prog").c_str());
  ASSERT_NE(job, nullptr);
  // The reader is present now and the file is missing. That counts as a verdict on the card, hence
  // the line feed; the preview that cannot start below gets the carriage return.
  EXPECT_STREQ(hp41_translate_job_run(job), "\nThe card does not contain a readable HP-65 program.");
  hp41_translate_job_free(job);
  // The card translates for the HP-67, but no HP-67 skin lies beside the test machine.
  job = hp41_translate_job_new(calc, (dir.path + "/h65.prog").c_str());
  ASSERT_NE(job, nullptr);
  EXPECT_STREQ(hp41_translate_job_run(job), "\rThe card reader preview could not start.");
  hp41_translate_job_free(job);
}
