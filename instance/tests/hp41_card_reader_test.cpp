// The HP-41 card reader's jobs on the test machine, with and without an
// 82104A in port 4: what they refuse and what they leave alone. The test
// machine's firmware never reads the reader, so a fed track stays unread.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/cards/card_image.h"
#include "core/modules/plugged_module.h"
#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/calc_card_library.h"
#include "instance/hp41_card_reader.h"
#include "instance/hp41_library_card.h"
#include "instance/hp41_reader_copy.h"
#include "instance/testsupport/hp41_port_calc.h"
#include "peripherals/cards/card_collection.h"
#include "peripherals/cards/magcard_file.h"
#include "peripherals/modules/module_load.h"
#include "programs/keycode/listing_result.h"

namespace {

// Checks which tracks and cards the HP-41 card reader code refuses, and that a refusal leaves
// registers and files alone. A test usually plugs the reader, sets SIZE, writes small track files
// into the test directory and then compares the returned flag with the exact message text. The
// calculator, its directory, the module loading and the register reads come from the base fixture.
// The order of calls matters within a test, because a fed track stays in the reader and SIZE
// decides which refusal comes first.
class Hp41CardReader : public Hp41PortTest {
 protected:
  // Main memory 192..255: SIZE registers on top, the .END. just below them.
  void set_size(int size) {
    // SIZE 26 gives 256 - 26 = 230 as the first data register, so the .END. goes to 229 and
    // register 13 receives 0xE60E5: 230 in the upper field, 229 in the low twelve bits. Sizes
    // above 63 would put the .END. below register 192.
    const int r00 = 256 - size;
    hp41_port_set_ram(calc, r00 - 1, 0xC0002Dull);
    hp41_port_set_ram(calc, 13, ((uint64_t)r00 << 12) | (uint64_t)(r00 - 1));
  }
  // Writes a track that is empty except for its header, which sits in the top byte of word 0:
  // header 3 becomes 0x03000000. The same name overwrites the earlier file.
  std::string track_file(const std::string& name, int header) {
    card_image_t track{};
    track.words[0] = (uint32_t)header << 24;
    std::string path = dir.path + "/" + name;
    EXPECT_TRUE(magcard_write(path.c_str(), &track, nullptr));
    return path;
  }
  void plug_reader() { load(hp41_rom_module("Card", 2, 0x0E), 4); }
  // A collection of HP-67/97 cards whose files hold tracks of these headers.
  card_collection_t* collection(const std::vector<std::pair<std::string, int>>& cards) {
    // Cards keep the order of the vector, so a test can address them by index. The caller frees
    // the returned collection.
    std::string text = "<library version=\"1\"><pac id=\"p\"/><source>s</source>";
    for (const auto& [id, header] : cards) {
      track_file(id + ".xml", header);
      text += "<card kind=\"hp67-xml\"><pac>p</pac><id>" + id + "</id><title>T</title><file>" + id +
              ".xml</file><provenance>P</provenance></card>";
    }
    // The stream is a temporary that closes at the end of this statement, so the manifest is
    // complete on disk before it is loaded.
    std::ofstream(dir.path + "/manifest.xml") << text << "</library>";
    return card_collection_load((dir.path + "/manifest.xml").c_str());
  }
  char message[1024] = "";
};

}  // namespace

TEST_F(Hp41CardReader, WithoutTheReader) {
  EXPECT_EQ(hp41_card_reader_module(calc), nullptr);
  EXPECT_EQ(hp41_reader_context_key(calc), 0u);
  // The file is a valid data track, so only the absent reader can cause this refusal.
  EXPECT_FALSE(hp41_data_track(calc, track_file("d.xml", 1).c_str(), false, message, sizeof message));
  EXPECT_STREQ(message, "Install the 82104A Card Reader in port 4.");
  listing_result_t result;
  listing_result_clear(&result);
  EXPECT_FALSE(hp41_reader_prepare(calc, true, &result));
  EXPECT_EQ(result.status, 1u);
  EXPECT_STREQ(result.message, "Install the 82104A Card Reader in HP-41 port 4.");
  // Another module in port 4 is no card reader.
  load(hp41_rom_module("Other", 0, 0x0E), 4);
  EXPECT_EQ(hp41_card_reader_module(calc), nullptr);
}

TEST_F(Hp41CardReader, ContextKeyFollowsReaderAndSize) {
  plug_reader();
  set_size(26);
  plugged_module_t* reader = hp41_card_reader_module(calc);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->port, 4);
  uint64_t key = hp41_reader_context_key(calc);
  EXPECT_NE(key, 0u);
  EXPECT_EQ(hp41_reader_context_key(calc), key);
  // One more register moves the first data register from 230 to 229; nothing else changes between
  // the two keys.
  set_size(27);
  EXPECT_NE(hp41_reader_context_key(calc), key);
}

TEST_F(Hp41CardReader, DataTrackRefusals) {
  plug_reader();
  set_size(26);
  std::string path = dir.path + "/out.xml";
  EXPECT_FALSE(hp41_data_track(calc, path.c_str(), true, message, sizeof message));
  EXPECT_STREQ(message, "Run the program to its WDTA prompt before recording a blank track.");
  // A refused recording must not leave even an empty file behind.
  EXPECT_FALSE(std::ifstream(path).good());
  // Header 3 is a program track and 6 is not accepted as data either; an absent file gets the same
  // message as a wrong one.
  for (const std::string& file : {track_file("p.xml", 3), track_file("x.xml", 6), dir.path + "/missing.xml"}) {
    EXPECT_FALSE(hp41_data_track(calc, file.c_str(), false, message, sizeof message)) << file;
    EXPECT_STREQ(message, "Choose an HP-41 or HP-67/97 data track XML file.");
  }
}

TEST_F(Hp41CardReader, UnreadTrackTimesOutThenTheReaderIsBusy) {
  plug_reader();
  set_size(26);
  bool running = sim_running(calc->sim);
  // Register 230 is the first data register at SIZE 26; its value is kept to show that the failed
  // read stored nothing there.
  uint64_t r00 = ram(230);
  EXPECT_FALSE(hp41_data_track(calc, track_file("d.xml", 5).c_str(), false, message, sizeof message));
  EXPECT_STREQ(message, "The HP-41 did not finish reading this card side.");
  // The read must put the simulator back into the running or stopped state it found.
  EXPECT_EQ(sim_running(calc->sim), running);
  EXPECT_EQ(ram(230), r00);
  // The track is still in the reader.
  EXPECT_FALSE(hp41_data_track(calc, track_file("e.xml", 1).c_str(), false, message, sizeof message));
  EXPECT_STREQ(message, "The HP-41 card reader is unavailable or busy.");
}

TEST_F(Hp41CardReader, DataCardNeedsSize26) {
  plug_reader();
  // One register short of the required 26, the closest failing case.
  set_size(25);
  card_image_t track{};
  track.words[0] = 1u << 24;
  listing_result_t result;
  listing_result_clear(&result);
  // Taken before the call, so that a calculator copy left alive afterwards would raise the count.
  int before = calc_live_count();
  EXPECT_FALSE(hp41_read_data_card(calc, &track, false, &result));
  EXPECT_EQ(result.status, 6u);
  EXPECT_STREQ(result.message, "Set SIZE 026 or higher before reading a 67/97 data card.");
  EXPECT_EQ(calc_live_count(), before);  // refused before any copy was made
}

TEST_F(Hp41CardReader, LibraryCardRefusals) {
  plug_reader();
  // Indices 0 to 3: a program side without its side 1, an unknown header, a data track and a
  // program track.
  card_collection_t* c = collection({{"SOLO-2", 4}, {"ODD", 7}, {"DATA", 1}, {"PROG", 3}});
  ASSERT_NE(c, nullptr);
  auto read = [&](int index, bool* fixable) {
    char path[CARD_PATH_MAX];
    EXPECT_TRUE(card_entry_path(c, index, path, sizeof path));
    return hp41_read_library_card(calc, c, index, path, false, message, sizeof message, fixable);
  };
  // Starts as true so that the false expected below must have been written by the call.
  bool fixable = true;
  set_size(26);
  EXPECT_FALSE(read(0, &fixable));
  EXPECT_STREQ(message,
               "The 82104A needs a matching side 1. It cannot merge HP-67/97 program tracks into a program already in "
               "memory.");
  EXPECT_FALSE(fixable);
  // Load card of the Card Library takes the same road, appending.
  EXPECT_FALSE(card_load_library(calc, c, 0, message, sizeof message));
  EXPECT_STREQ(message,
               "The 82104A needs a matching side 1. It cannot merge HP-67/97 program tracks into a program already in "
               "memory.");
  EXPECT_FALSE(read(1, &fixable));
  EXPECT_STREQ(message, "This side is not a recognized HP-67/97 program or data track.");
  set_size(25);
  EXPECT_FALSE(read(2, &fixable));
  // Raising SIZE would let the user retry, unlike the missing side 1 above, so this refusal is
  // reported as fixable.
  EXPECT_TRUE(fixable);
  EXPECT_STREQ(message, "Set SIZE 026 or higher before reading a 67/97 data card.");
  EXPECT_FALSE(read(3, &fixable));
  EXPECT_TRUE(fixable);
  EXPECT_STREQ(message, "Set SIZE 026 or higher before reading a 67/97 program card.");
  card_collection_free(c);
}

TEST_F(Hp41CardReader, HiddenCopyHasTheSameModules) {
  plug_reader();
  // A second module in another port shows that the copy carries over more than the reader.
  load(hp41_memory_module("M", 1, 0), 1);
  calc_t* copy = calc_clone_for_reader(calc);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->hidden);
  // The pointers are equal: the copy shares the skin instead of duplicating it.
  EXPECT_EQ(copy->skin, calc->skin);
  plugged_module_t* reader = hp41_card_reader_module(copy);
  ASSERT_NE(reader, nullptr);
  // The reader in the copy is matched by the digest of its contents, and the memory module by the
  // installed regions.
  EXPECT_STREQ(reader->digest, hp41_card_reader_module(calc)->digest);
  EXPECT_EQ(memory_regions_installed(copy->sim), memory_regions_installed(calc->sim));
  EXPECT_TRUE(hp41_has_card_reader(copy));
  calc_destroy(copy);
}

TEST(CardRecordTracks, NeedsAnHp67OrHp97) {
  listing_result_t result;
  listing_result_clear(&result);
  card_image_t tracks[CARD_TRACKS_MAX];
  // With no source machine, zero tracks are returned and the reason is left in the result.
  EXPECT_EQ(card_record_tracks(nullptr, nullptr, tracks, &result), 0);
  EXPECT_EQ(result.status, 1u);
  EXPECT_STREQ(result.message, "A source HP-67 or HP-97 is needed to record the program.");
  EXPECT_EQ(card_record_from_rom("/nowhere/41c/41c.vcd", "67", nullptr, tracks, &result), 0);
  EXPECT_STREQ(result.message, "The bundled HP-67 or HP-97 source ROM could not be opened.");
  EXPECT_EQ(card_record_from_rom("/nowhere/41c/41c.vcd", "41c", nullptr, tracks, &result), 0);
  EXPECT_STREQ(result.message, "The bundled HP-67 or HP-97 source ROM could not be opened.");
}
