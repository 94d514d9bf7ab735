// Names of module ROM code: FAT entry points, symbol files, unique lookups
// by name with and without a port, XROM matches and the RAM page list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/rom_names.h"
#include "peripherals/modules/testsupport/mod_builder.h"

namespace {

// A page with XROM x and one function "AB" at offset 0x010.
mod_build_page_t fat_page(int xrom, uint8_t page = 0x1F) {
  // Word 0 is the XROM number and word 1 the function count. Words 2 and 3 hold the entry address,
  // here offset 0x010.
  mod_build_page_t p;
  p.page = page;
  p.words.assign(4096, 0);
  p.words[0] = (uint16_t)xrom;
  p.words[1] = 1;
  p.words[2] = 0x000;
  p.words[3] = 0x010;
  // The name is stored backwards in front of the entry point: A is 1 at 0x0F, and B is 2 at 0x0E
  // with 0x80 added to mark the last character.
  p.words[0x0F] = 0x001;
  p.words[0x0E] = 0x082;
  p.words[0x10] = 0x3E0;
  return p;
}

class RomNames : public ::testing::Test {
 protected:
  void SetUp() override { sim = nut_test_sim(PLATFORM_COCONUT); }
  void TearDown() override { sim_quit(sim); }
  // Writes the module under a name made from its port, so two modules of one test don't overwrite
  // each other, and loads it there. Symbols go into a file beside it, named like the module file
  // plus .sym.
  plugged_module_t* plug(mod_build_t build, int port, const std::string& symbols = "") {
    std::string path = dir.write(std::string("m").append(std::to_string(port)) + ".mod", mod_build_bytes(build));
    if (!symbols.empty()) {
      FILE* f = fopen(path.c_str(), "rb");
      // The first line of the symbol file is the digest of the module file, which ties the two
      // together. It is therefore taken from the finished file, and the symbol file is complete
      // before the load.
      char digest[65];
      mod_file_digest(f, digest);
      fclose(f);
      std::string text = std::string(digest) + "\n" + symbols;
      f = fopen((path + ".sym").c_str(), "wb");
      fwrite(text.data(), 1, text.size(), f);
      fclose(f);
    }
    return module_load(sim, path.c_str(), port);
  }
  mod_temp_dir_t dir;
  sim_t* sim = nullptr;
};

TEST_F(RomNames, EntryPointsAndSymbols) {
  mod_build_t build;
  // Port 1 begins at address 0x8000, so offset 0x010 of the page is found at 0x8010.
  build.pages = {fat_page(5)};
  ASSERT_NE(plug(build, 1, "0 1 020 LOOP\n0 1 010 FIRST\n"), nullptr);
  char text[64];
  EXPECT_TRUE(rom_fat_name_at(sim, 0, 0x8010, text, sizeof text));
  EXPECT_STREQ(text, "AB");
  EXPECT_FALSE(rom_fat_name_at(sim, 0, 0x8011, text, sizeof text));  // only exact entry points
  EXPECT_FALSE(rom_fat_name_at(sim, 0, 0x8000, text, sizeof text));
  EXPECT_TRUE(rom_symbol_at(sim, 0, 0x8010, text, sizeof text));
  EXPECT_STREQ(text, "FIRST");  // the symbol wins over the FAT
  EXPECT_TRUE(rom_symbol_at(sim, 0, 0x8020, text, sizeof text));
  EXPECT_STREQ(text, "LOOP");
  // One past the last 16-bit address.
  EXPECT_FALSE(rom_symbol_at(sim, 0, 0x10000, text, sizeof text));
  int bank = -1;
  uint32_t address = 0;
  // The lookup ignores case, unlike rom_xrom_matches, which refuses "ab" for AB.
  EXPECT_TRUE(rom_function_find(sim, "loop", &bank, &address));
  EXPECT_EQ(address, 0x8020u);
  EXPECT_EQ(bank, 0);
}

TEST_F(RomNames, FindIsUniqueUnlessAPortIsNamed) {
  mod_build_t a, b;
  a.title = std::string("A");
  a.pages = {fat_page(5)};
  b.title = std::string("B");
  b.pages = {fat_page(6)};
  ASSERT_NE(plug(a, 1), nullptr);
  int bank = -1;
  uint32_t address = 0;
  EXPECT_TRUE(rom_function_find(sim, "AB", &bank, &address));
  EXPECT_EQ(address, 0x8010u);
  ASSERT_NE(plug(b, 2), nullptr);
  bank = -1;
  // Both modules now have an AB, and an ambiguous name finds nothing. The prefix "2:" limits the
  // search to port 2, whose page starts at 0xA000.
  EXPECT_FALSE(rom_function_find(sim, "AB", &bank, &address));
  bank = -1;
  EXPECT_TRUE(rom_function_find(sim, "2:AB", &bank, &address));
  EXPECT_EQ(address, 0xA010u);
  bank = -1;
  EXPECT_FALSE(rom_function_find(sim, "3:AB", &bank, &address));
  EXPECT_TRUE(rom_xrom_matches(sim, 6, 0, "AB"));
  // The page has one function, so index 1 is past its table.
  EXPECT_FALSE(rom_xrom_matches(sim, 6, 1, "AB"));
  EXPECT_FALSE(rom_xrom_matches(sim, 7, 0, "AB"));
  EXPECT_FALSE(rom_xrom_matches(sim, 6, 0, "ab"));
}

TEST_F(RomNames, RamPageList) {
  module_page_ref_t list[MODULE_PAGE_LIST_MAX];
  mod_build_t rom;
  rom.pages = {fat_page(5)};
  ASSERT_NE(plug(rom, 1), nullptr);
  // A plugged ROM page alone leaves the list empty.
  EXPECT_EQ(module_page_list(sim, list), 0);
  mod_build_t ram;
  mod_build_page_t r1, r2;
  r1.page = 12, r1.ram = 1;
  r2.page = 14, r2.ram = 1;
  ram.pages = {r1, r2};
  ASSERT_NE(plug(ram, 0), nullptr);
  ASSERT_EQ(module_page_list(sim, list), 2);
  // The list runs from the highest page down, not in the order of the file.
  EXPECT_EQ(list[0].page, 14);
  EXPECT_EQ(list[1].page, 12);
  EXPECT_TRUE(list[0].write_enable);
  uint16_t words[8];
  EXPECT_TRUE(module_page_row(sim, &list[0], 0, words));
  // A row is eight words, and 4090 + 8 goes beyond the page's 4096.
  EXPECT_FALSE(module_page_row(sim, &list[0], 4090, words));  // runs past the page
  addr_bounds_t bounds{0x100, 0, 0xFFFF};
  // Starts with the widest bounds around 0x100. Above it the nearest address wins, so 0x110
  // replaces 0x120. An address equal to the centre counts as below, and 0x090 cannot displace it.
  addr_neighbours_cb(0x120, nullptr, &bounds);
  addr_neighbours_cb(0x110, nullptr, &bounds);
  addr_neighbours_cb(0x100, nullptr, &bounds);
  addr_neighbours_cb(0x090, nullptr, &bounds);
  EXPECT_EQ(bounds.above, 0x110u);
  EXPECT_EQ(bounds.below, 0x100u);
}

}  // namespace
