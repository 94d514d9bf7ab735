// User code in a synthetic module ROM page: the function table's programs,
// routine bounds, the routine listing and one decoded instruction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "programs/hp41/hp41_rom_code.h"

namespace {

struct Hp41RomCode : ::testing::Test {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  void TearDown() override { sim_quit(sim); }
  void word(uint32_t address, rom_word_t w) { ASSERT_TRUE(sim_write_rom(sim, 0, address, &w)); }
  // Page 8: XROM 9 with two entries: a user-code program at 0x8010 and a
  // machine-code function; the program LBL "AB", 1, null, CLX, END; a
  // second program at 0x8020.
  void SetUp() override {
    ASSERT_TRUE(sim_create_page(sim, 0, 8, false, nullptr));
    const rom_word_t table[] = {9, 2, 0x200, 0x010, 0x000, 0x100, 0, 0};
    for (uint32_t i = 0; i < 8; i++) word(0x8000 + i, table[i]);
    const rom_word_t prog[] = {0xC0, 0x00, 0xF3, 0x00, 0x41, 0x42, 0x11, 0x000, 0x77, 0xC0, 0x00, 0x0D};
    for (uint32_t i = 0; i < 12; i++) word(0x8010 + i, prog[i]);
  }
};

void collect(void* data, uint32_t key, const char* name) {
  ((std::vector<std::string>*)data)->push_back(std::to_string(key) + " " + name);
}

TEST_F(Hp41RomCode, TableProgramsBoundsAndListing) {
  std::vector<std::string> found;
  EXPECT_EQ(rom_program_labels(sim, 0, 8, collect, &found), 2);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], std::to_string(0x18010) + " AB");
  found.clear();
  rom_programs_each(sim, collect, &found);
  EXPECT_EQ(found.size(), 1u);

  routine_bounds_t b = routine_bounds(sim, 0, 0x8015);
  EXPECT_EQ(b.start, 0x8010u);
  EXPECT_EQ(b.end, 0x9000u);
  EXPECT_EQ(routine_bounds(sim, 0, 0x8005).start, 0u);  // before the first label

  char text[96];
  bool end = false;
  EXPECT_EQ(usercode_decode(sim, 0, 0x8010, 0x9000, text, sizeof text, &end), 6u);
  EXPECT_STREQ(text, "LBL \"AB\"");
  EXPECT_EQ(usercode_decode(sim, 0, 0x8019, 0x9000, text, sizeof text, &end), 3u);
  EXPECT_TRUE(end);
  EXPECT_EQ(usercode_decode(sim, 0, 0x9000, 0x9000, text, sizeof text, &end), 0u);

  char* listing = hp41_rom_function_listing(sim, 0x18010, true);
  ASSERT_NE(listing, nullptr);
  EXPECT_STREQ(listing, "1  LBL \"AB\"\tC0 00 F3 00 41 42\n2  1\t11\n3  CLX\t77\n4  END\tC0 00 0D\n");
  free(listing);
  EXPECT_EQ(hp41_rom_function_listing(sim, 0x18011, false), nullptr);  // not a routine start
}

TEST_F(Hp41RomCode, RefusedTables) {
  word(0x8001, 65);  // 65 entries
  EXPECT_EQ(rom_program_labels(sim, 0, 8, nullptr, nullptr), -1);
  word(0x8001, 2);
  word(0x8006, 1);  // a word after the table
  EXPECT_EQ(rom_program_labels(sim, 0, 8, nullptr, nullptr), -1);
  word(0x8006, 0);
  word(0x8014, 0x7F);  // a name character outside the printable range
  std::vector<std::string> found;
  rom_program_labels(sim, 0, 8, collect, &found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], std::to_string(0x18010) + " ?B");
  // A first entry whose name runs past the page (page 9 is absent) ends the
  // walk before the second entry.
  const rom_word_t table[] = {0x20F, 0xFC, 0x200, 0x010};
  for (uint32_t i = 0; i < 4; i++) word(0x8002 + i, table[i]);
  const rom_word_t label[] = {0xC0, 0x00, 0xF4, 0x00};
  for (uint32_t i = 0; i < 4; i++) word(0x8FFC + i, label[i]);
  found.clear();
  EXPECT_EQ(rom_program_labels(sim, 0, 8, collect, &found), 2);
  EXPECT_TRUE(found.empty());
  word(0x8FFE, 0xF1);  // no name at all: skipped, and the walk goes on
  EXPECT_EQ(rom_program_labels(sim, 0, 8, collect, &found), 2);
  EXPECT_EQ(found.size(), 1u);
}

}  // namespace
