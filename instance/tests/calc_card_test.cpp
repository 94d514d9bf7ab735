// The card slot of the HP-67/97 and the HP-65: inserting, the reader's
// refusal, removing, writing to the card, saving, labelling, and the slot in
// state files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/testsupport/card_calculators.h"
#include "core/chips/chip.h"
#include "core/classic/classic_state.h"
#include "programs/hp65/hp65_program.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/calc_card_library.h"
#include "instance/calc_state.h"
#include "instance/testsupport/counting_family.h"
#include "peripherals/cards/card_collection.h"
#include "peripherals/cards/magcard_file.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own calculator and its own temporary directory. A test calls open first,
// because the helpers below write into dir or reach through calc. They play the parts around the
// slot: card files on disk, the reader giving a card back, the switches and the motor flag.
class CardSlot : public ::testing::Test {
 protected:
  void open(const std::string& definition) {
    def = std::make_unique<test_definition_t>(definition);
    calc = calc_open_definition(def->path.c_str());
    ASSERT_NE(calc, nullptr) << calc_open_error();
    // The process id and the test's name keep the directory apart from those of tests running at
    // the same time, whose TearDown would otherwise delete these files.
    dir = (fs::temp_directory_path() / ("vl-card-slot-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()))
              .string();
    fs::create_directories(dir);
  }
  void TearDown() override {
    calc_free(calc);
    // dir is still empty when open stops at its assertion, because the path is only built after
    // the calculator has opened.
    if (!dir.empty()) fs::remove_all(dir);
  }
  std::string file(const std::string& name, const std::string& text) {
    // Binary mode keeps each newline as one byte, and the temporary stream closes at the end of
    // its statement, so the file is complete before the path is returned.
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Word 0 is the header, whose code above bit 23 gives the side: 0x3000000 is code 3 for side 1,
  // 0x4000000 is code 4 for side 2. Word 5 is a marker that the tests read back to tell which card
  // they hold. The counter gives each call a new file name, so a second card does not overwrite
  // the first.
  std::string track(uint32_t word0, uint32_t word5, bool protect = false) {
    card_image_t image{};
    image.words[0] = word0;
    image.words[5] = word5;
    image.write_protect = protect;
    std::string path = dir + "/track" + std::to_string(tracks++) + ".xml";
    EXPECT_TRUE(magcard_write_image(path.c_str(), &image));
    return path;
  }
  // The reader hands the card back (as after its last word).
  void hand_back() { sim_event(calc->sim, calc->card_reader_chip, EVENT_RESET, 0, 0, nullptr); }
  // The positions mean opposite things on the two models: switch 1 at 0 is W/PRGM on the HP-67
  // definition but RUN on the HP-65 one, and at 1 the other way round.
  void set_switch(int n, int position) { ASSERT_TRUE(sim_set_switch(calc->sim, n, (uint8_t)position)); }
  // Bit 9 of the reader's flags, mask 0x200, stands for the running motor. The register is read
  // before it is written so that the neighbouring flags survive the change.
  void motor(bool on) {
    chip_t* crc = calc->card_reader_chip;
    int reg = sim_find_chip_register(calc->sim, crc, "flags");
    uint64_t flags = 0;
    ASSERT_TRUE(sim_read_register(calc->sim, crc, reg, 0, &flags));
    flags = on ? flags | (1u << 9) : flags & ~(1u << 9);
    ASSERT_TRUE(sim_write_register(calc->sim, crc, reg, 0, &flags));
  }

  std::unique_ptr<test_definition_t> def;
  calc_t* calc = nullptr;
  std::string dir;
  int tracks = 0;
};

// Takes one slot through insert, hand-back, refusal, replacement, a bad file, removal and a blank
// card. After a step that must fail, the checks look for the previous card, since a failed insert
// may not disturb it.
TEST_F(CardSlot, Hp67InsertTravelsAndTheReaderRefusalLeavesTheSlotUsable) {
  open(hp67_card_definition());
  std::string side2 = track(0x4000000, 0x123);
  // The third argument asks for a blank card, which needs no path; the fourth forces write
  // protection whatever the file says.
  ASSERT_TRUE(card_insert(calc, side2.c_str(), false, false));
  EXPECT_TRUE(card_slot_moving(calc));
  EXPECT_EQ(calc->card_slot.inserted.side, 2);  // header code 4, no description
  EXPECT_EQ(calc->card_slot.inserted.clipped, 0);
  ASSERT_NE(card_slot_info(calc), nullptr);
  // While it moves: no second insert, no remove, no save, no write.
  std::string other = track(0x3000000, 0x456);
  EXPECT_FALSE(card_insert(calc, other.c_str(), false, false));
  EXPECT_FALSE(card_remove(calc));
  EXPECT_FALSE(card_save_returned(calc, (dir + "/out.xml").c_str()));
  EXPECT_EQ(calc->card_slot.inserted.side, 2);

  hand_back();
  EXPECT_FALSE(card_slot_moving(calc));
  // The slot holds a card image only while the card is out of the reader. During travel the slot
  // knows the card through inserted alone, and the hand-back fills in card and raises
  // output_count.
  ASSERT_NE(calc->card_slot.card, nullptr);
  EXPECT_EQ(calc->card_slot.card->words[5], 0x123u);
  EXPECT_EQ(calc->card_slot.output_count, 1u);

  // The reader refuses a card while its motor runs: the slot keeps its card.
  motor(true);
  // Comparing the pointer, not just the words, shows that the refused insert neither replaced nor
  // recreated the image.
  card_image_t* kept = calc->card_slot.card;
  EXPECT_FALSE(card_insert(calc, other.c_str(), false, false));
  EXPECT_FALSE(card_slot_moving(calc));
  EXPECT_EQ(calc->card_slot.card, kept);
  EXPECT_EQ(calc->card_slot.inserted.side, 2);
  motor(false);
  // A card at rest in the slot does not block an insert: the new card takes its place. The track
  // file itself is writable, so the protection seen below comes from the last argument.
  ASSERT_TRUE(card_insert(calc, other.c_str(), false, true));
  EXPECT_EQ(calc->card_slot.inserted.side, 1);
  EXPECT_EQ(calc->card_slot.inserted.clipped, 1);  // forced protection clips side 1
  hand_back();
  EXPECT_EQ(calc->card_slot.card->words[5], 0x456u);
  EXPECT_EQ(calc->card_slot.card->write_protect, 1);

  // A file that does not read changes nothing.
  EXPECT_FALSE(card_insert(calc, file("bad.xml", "<magcard/>").c_str(), false, false));
  EXPECT_EQ(calc->card_slot.card->words[5], 0x456u);
  EXPECT_TRUE(card_remove(calc));
  EXPECT_EQ(card_slot_info(calc), nullptr);
  ASSERT_TRUE(card_insert(calc, nullptr, true, false));  // a blank card
  hand_back();
  EXPECT_EQ(calc->card_slot.card->words[0], 0u);
}

// Each refusal has a single cause: first a protected card at W/PRGM, then a writable card at RUN.
// Only when the card is writable and the switch is at W/PRGM does the reinsert succeed.
TEST_F(CardSlot, Hp67WriteToCardNeedsWprgmAndAWritableSide) {
  open(hp67_card_definition());
  ASSERT_TRUE(card_insert(calc, track(0x3000000, 1, true).c_str(), false, false));
  hand_back();
  set_switch(1, 0);
  EXPECT_FALSE(card_reinsert(calc));  // write-protected side
  ASSERT_TRUE(card_remove(calc));
  ASSERT_TRUE(card_insert(calc, track(0x3000000, 1).c_str(), false, false));
  hand_back();
  set_switch(1, 1);
  EXPECT_FALSE(card_reinsert(calc));  // at RUN
  set_switch(1, 0);
  ASSERT_TRUE(card_reinsert(calc));
  EXPECT_TRUE(card_slot_moving(calc));
  // Reinserting moves the card out of the slot and back into the reader, so card stays null until
  // the hand-back.
  EXPECT_EQ(calc->card_slot.card, nullptr);
  hand_back();
  ASSERT_NE(calc->card_slot.card, nullptr);
  EXPECT_EQ(calc->card_slot.card->words[5], 1u);
}

TEST_F(CardSlot, LabelsAreCheckedAndSavedWithTheReturnedCard) {
  open(hp67_card_definition());
  const char* labels[CARD_LABELS] = {"a", "b\nc", "", "", ""};
  EXPECT_FALSE(card_set_labels(calc, "T", labels));  // no card
  ASSERT_TRUE(card_insert(calc, track(0x3000000, 7).c_str(), false, false));
  hand_back();
  // Three lines are one too many for an HP-67 label, while the two lines of "b\nc" above are
  // accepted. The HP-65 test further down accepts the same three lines.
  const char* three[CARD_LABELS] = {"a\nb\nc", "", "", "", ""};
  EXPECT_FALSE(card_set_labels(calc, "T", three));
  // A title of 80 characters is refused and one of 79 is accepted. The refused calls must not
  // leave the card marked as labelled.
  EXPECT_FALSE(card_set_labels(calc, std::string(80, 't').c_str(), labels));
  EXPECT_FALSE(calc->card_slot.inserted.labelled);
  ASSERT_TRUE(card_set_labels(calc, std::string(79, 't').c_str(), labels));
  EXPECT_TRUE(calc->card_slot.inserted.labelled);

  std::string out = dir + "/saved.xml";
  ASSERT_TRUE(card_save_returned(calc, out.c_str()));
  card_image_t image;
  card_info_t info{};
  ASSERT_TRUE(magcard_read(out.c_str(), false, &image, &info));
  EXPECT_EQ(image.words[5], 7u);
  EXPECT_STREQ(info.labels[1], "b\nc");
  EXPECT_EQ(info.labelled, 1);
  // A labelled card stays on side 1 although its header says side 2.
  card_image_t moved = image;
  moved.words[0] = 0x4000000;
  // The element describes the slot's card, still on side 1, while the image written with it now
  // has header code 4. The string belongs to the caller and is released with free once it has been
  // written.
  char* element = card_slot_xml(calc, false);
  ASSERT_NE(element, nullptr);
  ASSERT_TRUE(magcard_write(out.c_str(), &moved, element));
  free(element);
  ASSERT_TRUE(card_insert(calc, out.c_str(), false, false));
  EXPECT_EQ(calc->card_slot.inserted.side, 1);
}

// The state is saved without a hand-back, so the card's words exist only in the reader. Saving
// again after the load must give identical text, and the late hand-back must still deliver marker
// 0x99.
TEST_F(CardSlot, Hp67StateKeepsACardThatStillTravels) {
  open(hp67_card_definition());
  ASSERT_TRUE(card_insert(calc, track(0x4000000, 0x99).c_str(), false, true));
  const char* labels[CARD_LABELS] = {"x", "", "", "", ""};
  ASSERT_TRUE(card_set_labels(calc, "Travel", labels));
  std::string state = dir + "/s.vst", again = dir + "/t.vst";
  ASSERT_TRUE(state_save(calc, state.c_str()));
  std::string text = test_file_text(state);
  EXPECT_NE(text.find("<card-slot model=\"67\""), std::string::npos);
  EXPECT_EQ(text.find("words="), std::string::npos);  // the card is in the reader's registers
  state_load_result_t why;
  ASSERT_TRUE(state_load(calc, state.c_str(), &why)) << why.message;
  EXPECT_TRUE(card_slot_moving(calc));
  EXPECT_STREQ(calc->card_slot.inserted.title, "Travel");
  EXPECT_EQ(calc->card_slot.inserted.side, 2);
  ASSERT_TRUE(state_save(calc, again.c_str()));
  EXPECT_EQ(test_file_text(again), text);
  hand_back();
  ASSERT_NE(calc->card_slot.card, nullptr);
  EXPECT_EQ(calc->card_slot.card->words[5], 0x99u);
}

TEST_F(CardSlot, Hp65CardsLoadRecordAndKeepTheirProtection) {
  open(hp65_card_definition());
  std::string card = file("moon.prog", "PROG 3\n32\n35 01\n41\nCARD notes\n");
  ASSERT_TRUE(card_insert(calc, card.c_str(), false, true));
  // Forced protection becomes a PROTECT line in front, and the trailing CARD line of the file is
  // dropped. The number after PROG counts steps, and "35 01" on one line is one step, which makes
  // three here.
  EXPECT_STREQ(calc->card_slot.hp65_text, "PROTECT\nPROG 3\n32\n35 01\n41\n");
  EXPECT_EQ(calc->card_slot.inserted.clipped, 1);
  // Unlike on the HP-67, the card is already back when card_insert returns, so no hand_back is
  // needed.
  EXPECT_EQ(calc->card_slot.output_count, 1u);
  uint8_t codes[HP65_STEPS];
  ASSERT_TRUE(hp65_read_program(calc->sim, codes));
  // Program memory does not hold the numbers of the listing: 32 is stored as 12 and 41 as 62.
  EXPECT_EQ(codes[0], 12);
  EXPECT_EQ(codes[2], 62);

  // A protected card is not recorded onto, also not by a pass in W/PRGM.
  set_switch(1, 1);
  EXPECT_FALSE(card_reinsert(calc));
  EXPECT_FALSE(hp65_card_pass(calc, nullptr, true, true));
  EXPECT_STREQ(calc->card_slot.hp65_text, "PROTECT\nPROG 3\n32\n35 01\n41\n");

  // Saved with a label that carries the protection, without a PROTECT line.
  std::string saved = dir + "/saved.prog";
  ASSERT_TRUE(card_save_returned(calc, saved.c_str()));
  std::string text = test_file_text(saved);
  // rfind with position 0 can only match at the start, so this checks how the file begins and
  // leaves the rest of the element open.
  EXPECT_EQ(text.rfind("PROG 3\n32\n35 01\n41\nCARD VL-LABEL\n<card-slot model=\"65\"", 0), 0u) << text;
  EXPECT_NE(text.find("clipped=\"1\""), std::string::npos);
  set_switch(1, 0);
  // No protection is forced this time; the PROTECT line has to come back from the clipped
  // attribute of the saved label.
  ASSERT_TRUE(card_insert(calc, saved.c_str(), false, false));
  EXPECT_STREQ(calc->card_slot.hp65_text, "PROTECT\nPROG 3\n32\n35 01\n41\n");

  // A writable card in W/PRGM records program memory.
  ASSERT_TRUE(card_insert(calc, nullptr, true, false));
  EXPECT_STREQ(calc->card_slot.hp65_text, "PROG 0\n");
  const uint8_t prog[] = {62};
  // Memory is set after the blank card went in, so the text "PROG 1\n41\n" below can only come
  // from recording: code 62 is written out as 41.
  ASSERT_TRUE(apply_hp65_program(calc->sim, prog, 1));
  set_switch(1, 1);
  ASSERT_TRUE(card_reinsert(calc));
  EXPECT_STREQ(calc->card_slot.hp65_text, "PROG 1\n41\n");
  const char* three[CARD_LABELS] = {"a\nb\nc", "", "", "", ""};
  EXPECT_TRUE(card_set_labels(calc, "Three lines", three));

  // A bad card file changes neither the slot nor memory.
  set_switch(1, 0);
  // The header promises two steps and only one follows. The switch is back at RUN first, so the
  // file is the only reason for the refusal.
  EXPECT_FALSE(card_insert(calc, file("bad.prog", "PROG 2\n41\n").c_str(), false, false));
  EXPECT_STREQ(calc->card_slot.hp65_text, "PROG 1\n41\n");
  ASSERT_TRUE(hp65_read_program(calc->sim, codes));
  EXPECT_EQ(codes[0], 62);
}

TEST_F(CardSlot, Hp65StateCarriesTheCardText) {
  open(hp65_card_definition());
  ASSERT_TRUE(card_insert(calc, file("c.prog", "PROG 1\n71\n").c_str(), false, true));
  std::string state = dir + "/s.vst", again = dir + "/t.vst";
  ASSERT_TRUE(state_save(calc, state.c_str()));
  std::string text = test_file_text(state);
  // The line ends are written as character references because an XML parser turns a literal
  // newline in an attribute into a space, which would run the card's lines together.
  EXPECT_NE(text.find("prog=\"PROTECT&#10;PROG 1&#10;71&#10;\""), std::string::npos) << text;
  // Emptying the slot first makes sure that the text checked below comes from the state file.
  card_remove(calc);
  state_load_result_t why;
  ASSERT_TRUE(state_load(calc, state.c_str(), &why)) << why.message;
  EXPECT_STREQ(calc->card_slot.hp65_text, "PROTECT\nPROG 1\n71\n");
  ASSERT_TRUE(state_save(calc, again.c_str()));
  EXPECT_EQ(test_file_text(again), text);

  // A prog attribute that is no strict card text refuses the file.
  std::string bad = text;
  // The replaced piece is 11 characters long, six for "PROG 1" and five for the reference. The new
  // count of 2 no longer matches the single step 71.
  bad.replace(bad.find("PROG 1&#10;"), 11, "PROG 2&#10;");
  std::ofstream(state, std::ios::binary) << bad;
  EXPECT_FALSE(state_load(calc, state.c_str()));
}

TEST_F(CardSlot, Hp65ListingIsKeyedInOnlyAtRun) {
  open(hp65_card_definition());
  char message[256];
  set_switch(1, 1);
  EXPECT_FALSE(hp65_prog_listing_load(calc, "PROG 1\n71\n", message, sizeof message));
  EXPECT_STREQ(message, "Use a valid HP-65 PROG listing with the calculator in RUN and the card reader idle.");
  set_switch(1, 0);
  // Steps without a PROG line in front are refused even at RUN. The accepted listing below stores
  // 71 as 6 and 41 as 62.
  EXPECT_FALSE(hp65_prog_listing_load(calc, "71\n", message, sizeof message));
  ASSERT_TRUE(hp65_prog_listing_load(calc, "PROG 2\n71\n41\n", message, sizeof message));
  uint8_t codes[HP65_STEPS];
  ASSERT_TRUE(hp65_read_program(calc->sim, codes));
  EXPECT_EQ(codes[0], 6);
  EXPECT_EQ(codes[1], 62);
}

}  // namespace

namespace {

// A collection folder beside the test's files: its manifest and card files.
card_collection_t* write_collection(const std::string& dir, const std::string& media, const std::string& cards) {
  // media is spliced straight into the opening tag, so a value that is not empty has to begin with
  // a space. The caller frees the returned collection.
  std::string text = "<library version=\"1\"" + media + "><pac id=\"std\" name=\"HP-67/97 Standard Pac\"/>" + cards +
                     "</library>";
  std::ofstream(dir + "/manifest.xml") << text;
  return card_collection_load((dir + "/manifest.xml").c_str());
}

// The file name is relative to the manifest's folder, which is why the tests put their card files
// into dir. The label for key A ends up as labels[0].
std::string library_card(const char* kind, const std::string& id, const std::string& file) {
  return std::string("<card kind=\"") + kind + "\"><pac>std</pac><id>" + id + "</id><title>Title " + id +
         "</title><file>" + file + "</file><provenance>test</provenance><label key=\"A\">go</label></card>";
}

}  // namespace

TEST_F(CardSlot, Hp65LoadsALibraryCardWriteProtected) {
  open(hp65_card_definition());
  file("moon.prog", "PROG 1\n71\n");
  card_collection_t* coll = write_collection(dir, "", library_card("hp65-prog", "moon", "moon.prog"));
  ASSERT_NE(coll, nullptr);
  char message[640];
  set_switch(1, 1);
  EXPECT_FALSE(card_load_library(calc, coll, 0, message, sizeof message));
  EXPECT_STREQ(message, "Switch to RUN before loading a library card.");
  set_switch(1, 0);
  ASSERT_TRUE(card_load_library(calc, coll, 0, message, sizeof message)) << message;
  EXPECT_STREQ(message, "Loaded moon (write-protected).");
  // clipped is a mask with 1 for side 1 and 2 for side 2, so 3 marks both. The insert with forced
  // protection in the earlier HP-65 test sets only 1.
  EXPECT_EQ(calc->card_slot.inserted.clipped, 3);
  EXPECT_STREQ(calc->card_slot.inserted.pac, "std");
  EXPECT_STREQ(calc->card_slot.inserted.title, "Title moon");
  EXPECT_STREQ(calc->card_slot.inserted.labels[0], "go");
  EXPECT_STREQ(calc->card_slot.hp65_text, "PROTECT\nPROG 1\n71\n");
  set_switch(1, 1);
  EXPECT_FALSE(card_reinsert(calc));
  card_collection_free(coll);
}

TEST_F(CardSlot, Hp67ShowsAPairedCardAndALoadThatNeverPassesFails) {
  open(hp67_card_definition());
  card_image_t side1{}, side2{};
  side1.words[0] = 0x3000000;
  side2.words[0] = 0x4000000;
  side2.write_protect = 1;
  ASSERT_TRUE(magcard_write_image((dir + "/p-1.xml").c_str(), &side1));
  ASSERT_TRUE(magcard_write_image((dir + "/p-2.xml").c_str(), &side2));
  // No old.prog is written to the folder, so showing entry 2 has to work from the manifest alone.
  card_collection_t* coll = write_collection(dir, " media=\"user\"",
                                             library_card("hp67-xml", "p-1", "p-1.xml") +
                                                 library_card("hp67-xml", "p-2", "p-2.xml") +
                                                 library_card("hp65-prog", "old", "old.prog"));
  ASSERT_NE(coll, nullptr);
  char message[640];
  ASSERT_TRUE(card_show_library(calc, coll, 0, message, sizeof message)) << message;
  EXPECT_STREQ(message,
               "p-1 is shown above A\u2013E. Memory is unchanged. It stays shown while you load cards from the same "
               "program.");
  const card_info_t* shown = card_slot_info(calc);
  ASSERT_EQ(shown, &calc->card_slot.shown);
  EXPECT_EQ(shown->side, 1);
  // p-1 is writable and adds nothing; its partner p-2 is side 2 and adds 2.
  EXPECT_EQ(shown->clipped, 2);  // the partner's file is write-protected
  ASSERT_TRUE(card_show_library(calc, coll, 2, message, sizeof message));  // an HP-65 card, translated
  EXPECT_TRUE(calc->card_slot.shown.from_hp65);

  // Position 1 is RUN here, so the switch cannot be what makes the load fail.
  set_switch(1, 1);
  // The firmware here never runs the card motor: the card stays in the reader.
  EXPECT_FALSE(card_load_library(calc, coll, 1, message, sizeof message));
  EXPECT_STREQ(message, "Card load failed. Check RUN mode and the card reader.");
  EXPECT_TRUE(card_slot_moving(calc));
  // The failed load of p-2 leaves the display with the card that was shown last.
  EXPECT_STREQ(calc->card_slot.shown.id, "old");
  card_collection_free(coll);
}
