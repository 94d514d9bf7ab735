// The card-slot element: built from a description and an image, read back
// by the state reader, and a state file with a card in the slot written,
// read and written again to the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/testsupport/card_calculators.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/state/state_reader.h"
#include "core/state/state_writer.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "peripherals/cards/card_slot_element.h"

namespace {

// Unset fields stay zero or empty, so from_hp65 is 0 and the labels of B to E are blank. The name
// holds an ampersand and quotes and the first label a line break, which puts the escaping to work
// in both tests below.
card_info_t sample_info() {
  card_info_t info{};
  snprintf(info.pac, sizeof info.pac, "std");
  snprintf(info.id, sizeof info.id, "SD-01");
  snprintf(info.file, sizeof info.file, "SD-01.xml");
  snprintf(info.name, sizeof info.name, "Calendar & \"dates\"");
  snprintf(info.title, sizeof info.title, "Calendar");
  snprintf(info.labels[0], sizeof info.labels[0], "DATE\nDAY");
  info.side = 2;
  info.clipped = 2;
  info.labelled = 1;
  return info;
}

TEST(CardSlotElement, TheElementInOrder) {
  card_info_t info = sample_info();
  // Makes the source-model="65" attribute appear. The round trip below leaves from_hp65 at 0, and
  // its element goes straight from model to pac.
  info.from_hp65 = 1;
  char* text = card_slot_element("67", &info, nullptr, true);
  ASSERT_NE(text, nullptr);
  // The whole string is compared because the order of the attributes is part of the form. The line
  // break has to be written as &#10;, since an XML parser turns a bare line break in an attribute
  // into a blank.
  EXPECT_STREQ(text,
               "<card-slot model=\"67\" shown=\"1\" source-model=\"65\" pac=\"std\" id=\"SD-01\" file=\"SD-01.xml\" "
               "name=\"Calendar &amp; &quot;dates&quot;\" side=\"2\" clipped=\"2\" labelled=\"1\" title=\"Calendar\" "
               "A=\"DATE&#10;DAY\" B=\"\" C=\"\" D=\"\" E=\"\"/>");
  // The element text is allocated for the caller, who releases it with free.
  free(text);
}

TEST(CardSlotElement, StateWithACardInTheSlotReadsAndWritesTheSameBytes) {
  // The process id keeps test runs at the same time out of each other's files.
  std::string dir = (std::filesystem::temp_directory_path() / ("vl-card-state-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  std::string def = hp67_card_definition();
  sim_t* sim = sim_init_memory("67.vcd", def.data(), def.size(), nullptr, nullptr);
  ASSERT_NE(sim, nullptr);
  card_info_t info = sample_info();
  card_image_t image{};
  // Every word gets its own value, so a lost or swapped word shows in the comparison below. Word 0
  // is then replaced by 0x4000000, which makes the written digits start with the 4000000 that the
  // refusal rows search for.
  for (int i = 0; i < CARD_TRACK_WORDS; i++) image.words[i] = 0x1234567u + (uint32_t)i;
  image.words[0] = 0x4000000;
  image.write_protect = 1;
  image.dirty = 1;
  // Differs from the inserted card in the id alone, enough to notice if the reader mixed up the
  // two cards.
  card_info_t shown = sample_info();
  snprintf(shown.id, sizeof shown.id, "SD-02");
  char* inserted_line = card_slot_element("67", &info, &image, false);
  char* shown_line = card_slot_element("67", &shown, nullptr, true);
  // The extras hold plain pointers to both texts, so the texts must live until state_write
  // returns.
  state_write_extras_t extras{nullptr, nullptr, inserted_line, shown_line};
  ASSERT_TRUE(state_write(sim, (dir + "/a.vst").c_str(), &extras));
  free(inserted_line);
  free(shown_line);
  // Kept as the expected bytes of the second write and as the base from which the refused files
  // are made.
  std::string first = test_file_text(dir + "/a.vst");
  EXPECT_NE(first.find("</ui>\n  <card-slot model=\"67\" pac=\"std\""), std::string::npos);

  sim_t* fresh = sim_init_memory("67.vcd", def.data(), def.size(), nullptr, nullptr);
  // The reader is tied to cards before state_read runs, and the read then delivers the image and
  // both descriptions there. The image pointer starts as null, so a pointer that is set shows that
  // an inserted card was found.
  card_state_t cards{};
  cards.model = "67";
  state_card_reader_t reader;
  card_state_reader(&cards, &reader);
  state_read_result_t result;
  ASSERT_TRUE(state_read(fresh, (dir + "/a.vst").c_str(), "67", &reader, &result)) << result.message;
  ASSERT_NE(cards.image, nullptr);
  EXPECT_EQ(memcmp(cards.image, &image, sizeof image), 0);
  EXPECT_STREQ(cards.inserted.name, info.name);
  EXPECT_STREQ(cards.inserted.labels[0], "DATE\nDAY");
  EXPECT_STREQ(cards.shown.id, "SD-02");
  // Built purely from what was read back, so anything the reader dropped would change the bytes of
  // b.vst.
  inserted_line = card_slot_element("67", &cards.inserted, cards.image, false);
  shown_line = card_slot_element("67", &cards.shown, nullptr, true);
  extras = {nullptr, nullptr, inserted_line, shown_line};
  ASSERT_TRUE(state_write(fresh, (dir + "/b.vst").c_str(), &extras));
  EXPECT_EQ(test_file_text(dir + "/b.vst"), first);
  free(inserted_line);
  free(shown_line);
  card_state_free(&cards);

  // Refused: two inserted cards, a model of another calculator, a card in
  // the slot that the reader chip also holds, and too few digits.
  struct row_t {
    // Each row swaps the first match of from in the good file for to, leaving one fault per file.
    // The track is 34 words of 7 digits, 238 in all: dropping one zero gives 237, while the row
    // with the g keeps the length and spoils one digit.
    const char* what;
    std::string from, to;
  } rows[] = {
      {"two inserted cards", "  <card-slot model=\"67\" pac", "  <card-slot model=\"67\" pac=\"\" id=\"\" file=\"\" name=\"\" "
                                                              "side=\"1\" clipped=\"0\" labelled=\"0\" title=\"\" A=\"\" B=\"\" "
                                                              "C=\"\" D=\"\" E=\"\"/>\n  <card-slot model=\"67\" pac"},
      {"another model", "<card-slot model=\"67\" pac", "<card-slot model=\"97\" pac"},
      {"the reader holds the card too", "<reg name=\"inserted\" data=\"0\"", "<reg name=\"inserted\" data=\"1\""},
      {"237 digits", "words=\"4000000", "words=\"400000"},
      {"a digit that is not hexadecimal", "words=\"4000000", "words=\"400000g"},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    std::string bad = first;
    size_t at = bad.find(row.from);
    // Without a match the file would stay good and the row would test nothing.
    ASSERT_NE(at, std::string::npos);
    bad.replace(at, row.from.size(), row.to);
    // A new card state and simulator per row, so nothing left by one refused read reaches the
    // next. The reader is tied again to the new state.
    card_state_t c{};
    c.model = "67";
    card_state_reader(&c, &reader);
    sim_t* other = sim_init_memory("67.vcd", def.data(), def.size(), nullptr, nullptr);
    EXPECT_FALSE(state_read_memory(other, bad.data(), bad.size(), "67", &reader, &result));
    // Released after a refused read too, since a card may have been taken in before the fault was
    // met.
    card_state_free(&c);
    sim_quit(other);
  }
  sim_quit(fresh);
  sim_quit(sim);
  std::error_code ignored;
  // The overload with an error code does not throw, so a failed cleanup cannot fail the test.
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
