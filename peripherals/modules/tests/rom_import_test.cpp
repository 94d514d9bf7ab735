// ROM images made into module files: layouts, the layout question, the
// refusals, and output files that are reused or never overwritten.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/rom_import.h"
#include "peripherals/modules/testsupport/mod_builder.h"

namespace {

// The four bytes of a page record that express a layout; the tests compare these and leave the
// page contents aside.
struct page_fields_t {
  uint8_t page, group, bank, bank_group;
};

std::vector<page_fields_t> fields_of(const std::vector<uint8_t>& mod) {
  std::vector<page_fields_t> out;
  // Steps from record to record behind the file header. The bound takes whole records only, so an
  // empty conversion result gives an empty list.
  for (size_t at = MOD_HEADER_SIZE; at + MOD1_PAGE_SIZE <= mod.size(); at += MOD1_PAGE_SIZE)
    out.push_back({mod[at + 29], mod[at + 30], mod[at + 31], mod[at + 32]});
  return out;
}

// The extension matches in any case, but it needs its dot and at least one character before it.
TEST(RomImport, NameTest) {
  EXPECT_TRUE(rom_file_name_is_rom("a.rom"));
  EXPECT_TRUE(rom_file_name_is_rom("A.RoM"));
  EXPECT_FALSE(rom_file_name_is_rom(".rom"));
  EXPECT_FALSE(rom_file_name_is_rom("a.mod"));
  EXPECT_FALSE(rom_file_name_is_rom("arom"));
}

// Each number in xroms makes one page with that XROM and a function count of 1; -1 makes a page
// whose first two words are zero, so it has no function table and looks like a further bank.
TEST(RomImport, Layouts) {
  struct row_t {
    const char* what;
    std::vector<int> xroms;
    // 0 lets the analysis decide or ask, 1 answers the question with a lower and an upper page, 2
    // with banks of one page.
    int mode;
    bool question;
    std::vector<page_fields_t> expect;  // empty: refused
  } rows[] = {
      {"one page", {7}, 0, false, {{0x1F, 0, 1, 0}}},
      {"XROM 12 and 13", {12, 13}, 0, false, {{0x2F, 1, 1, 0}, {0x3F, 1, 1, 0}}},
      {"second page bank-like", {12, -1}, 0, true, {}},
      {"second page bank-like, Yes", {12, -1}, 1, false, {{0x2F, 1, 1, 0}, {0x3F, 1, 1, 0}}},
      {"second page bank-like, No", {12, -1}, 2, false, {{0x1F, 0, 1, 1}, {0x1F, 0, 2, 1}}},
      {"three pages, two share an XROM", {9, 9, -1}, 0, false, {{0x1F, 0, 1, 1}, {0x1F, 0, 2, 1}, {0x1F, 0, 3, 1}}},
      {"three separate", {9, 10, 11}, 0, false, {{0x6F, 1, 1, 0}, {0x6F, 1, 1, 0}, {0x6F, 1, 1, 0}}},
      {"six, halves 5 and 6", {5, 5, 5, 6, 6, 6}, 0, false,
       {{0x2F, 1, 1, 1}, {0x2F, 1, 2, 1}, {0x2F, 1, 3, 1}, {0x3F, 1, 1, 1}, {0x3F, 1, 2, 1}, {0x3F, 1, 3, 1}}},
      {"six, halves 5 and 6, mode 2", {5, 5, 5, 6, 6, 6}, 2, false,
       {{0x2F, 1, 1, 1}, {0x2F, 1, 2, 1}, {0x2F, 1, 3, 1}, {0x3F, 1, 1, 1}, {0x3F, 1, 2, 1}, {0x3F, 1, 3, 1}}},
      {"five, mode 2", {1, 2, 3, 4, 5}, 2, false, {}},
  };
  // For {12, -1}, mode 1 gives pages 0x2F and 0x3F in page group 1, both bank 1. Mode 2 gives 0x1F
  // twice, as banks 1 and 2 of bank group 1. Six pages whose halves have XROMs 5 and 6 become
  // three banks each of a lower and an upper page, even with mode 2.
  for (const row_t& r : rows) {
    std::vector<uint8_t> image = rom_build_image(r.xroms);
    rom_analysis_t a;
    char message[600];
    // An open question also returns true, so a caller has to look at a.question before it uses
    // a.layout.
    bool ok = rom_image_analyse(image.data(), image.size(), r.mode, &a, message, sizeof message);
    EXPECT_EQ(ok, !r.expect.empty() || r.question) << r.what;
    EXPECT_EQ(a.question, r.question) << r.what;
    if (r.question) {
      // The labels follow the order of the answers: the first belongs to mode 1, the second to
      // mode 2.
      EXPECT_STREQ(a.first_label, "A lower and an upper page");
      EXPECT_STREQ(a.second_label, "Banks of one page");
    }
    // The five-page row is the only one refused, so its text can stand here literally. Five pages
    // exceed the four banks, and an odd count has no equal halves.
    if (!ok) {
      EXPECT_STREQ(message,
                   "These 5 pages cannot be banks: a page has 4 banks at most, and their function tables do not split "
                   "into a lower and an upper page. Nothing changed.");
      continue;
    }
    // Until the question is answered there is no layout to convert with.
    if (r.question) continue;
    std::vector<uint8_t> mod = rom_image_to_mod1(image.data(), image.size(), a.layout, "T");
    std::vector<page_fields_t> got = fields_of(mod);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(got.size(), r.expect.size()) << r.what;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].page, r.expect[i].page) << r.what << " " << i;
      EXPECT_EQ(got[i].group, r.expect[i].group) << r.what << " " << i;
      EXPECT_EQ(got[i].bank, r.expect[i].bank) << r.what << " " << i;
      EXPECT_EQ(got[i].bank_group, r.expect[i].bank_group) << r.what << " " << i;
    }
  }
}

TEST(RomImport, ConvertedFileHeaderAndPagesAsLiteralBytes) {
  std::vector<uint8_t> image = rom_build_image({7});
  std::vector<uint8_t> mod = rom_image_to_mod1(image.data(), image.size(), ROM_LAYOUT_ONE_PAGE, "My Rom");
  // The header is 729 bytes. A page record is 36 bytes of fields, 5120 bytes for 4096 words of ten
  // bits, and 32 bytes at the end.
  ASSERT_EQ(mod.size(), 729u + 5188u);
  // memcmp and not a string comparison, because the zero byte after MOD1 would end the string
  // before the title at offset 5.
  EXPECT_EQ(memcmp(mod.data(), "MOD1\0My Rom\0", 12), 0);
  EXPECT_EQ(mod[690], 5);  // Category
  EXPECT_EQ(mod[694], 1);  // Original
  EXPECT_EQ(mod[696], 1);  // pages
  const uint8_t* page = &mod[729];
  EXPECT_EQ(memcmp(page, "My Rom\0", 7), 0);
  // The image holds 1, 2, 45 and 32 in words FFE down to FFB. 1 and 2 become the letters A and B;
  // 45 and 32 are already the codes of the hyphen and the space.
  EXPECT_EQ(memcmp(page + 20, "AB- ", 4), 0);  // the revision words as display characters
  EXPECT_EQ(page[35], 1);                      // FAT
  // Words 0..3 are 7, 1, 6, 9: packed 07 04 60 40 02.
  const uint8_t packed[5] = {0x07, 0x04, 0x60, 0x40, 0x02};
  // The lowest bits go first, and every word starts two bits higher in its byte than the one
  // before. The 9 is split: its low two bits give 0x40 in the fourth byte, the rest gives 9 >> 2 =
  // 2 in the fifth.
  EXPECT_EQ(memcmp(page + 36, packed, 5), 0);
  // A single page cannot be split into a lower and an upper one; the converter reports this with
  // an empty result.
  EXPECT_TRUE(rom_image_to_mod1(image.data(), image.size(), ROM_LAYOUT_LOWER_UPPER, "x").empty());
}

TEST(RomImport, RefusalsAndOutputFiles) {
  mod_temp_dir_t dir;
  // Nothing in the test creates this folder, so the first successful import has to.
  std::string out_folder = dir.path + "/converted";
  char path[4096], message[600];
  // 73728 is 9 times 8192, and 8193 is one byte over a page. 131072 would be 16 pages, but its
  // message only says more than 8.
  struct row_t {
    size_t size;
    const char* message;
  } rows[] = {
      {73728, "This ROM image has 9 pages; a module holds 8 at most (the ports' pages 8 to F). Nothing changed."},
      {8193, "This ROM image is 8193 bytes: a .ROM file is whole 4K pages of 8192 bytes each. Nothing changed."},
      {0, "This ROM image is 0 bytes: a .ROM file is whole 4K pages of 8192 bytes each. Nothing changed."},
      {131072, "This ROM image has more than 8 pages; a module holds 8 at most (the ports' pages 8 to F). Nothing changed."},
  };
  for (const row_t& r : rows) {
    // Zero bytes are valid words, so the size is the only reason to refuse these files.
    std::string src = dir.write("big.rom", std::vector<uint8_t>(r.size, 0));
    EXPECT_EQ(rom_import(src.c_str(), nullptr, out_folder.c_str(), 0, path, sizeof path, nullptr, message, sizeof message),
              ROM_IMPORT_FAILED);
    EXPECT_STREQ(message, r.message);
  }
  std::vector<uint8_t> high(8192, 0);
  // Byte 100 is the high byte of word 50. A 4 there makes the word 0x400, one above the ten-bit
  // limit.
  high[100] = 4;
  std::string bad = dir.write("bad.rom", high);
  EXPECT_EQ(rom_import(bad.c_str(), nullptr, out_folder.c_str(), 0, path, sizeof path, nullptr, message, sizeof message),
            ROM_IMPORT_FAILED);
  EXPECT_STREQ(message,
               "This file is not an HP-41 ROM image: its words must be big-endian ten-bit numbers (0 to 3FF). "
               "Nothing changed.");

  std::string src = dir.write("my rom.rom", rom_build_image({7}));
  ASSERT_EQ(rom_import(src.c_str(), nullptr, out_folder.c_str(), 0, path, sizeof path, nullptr, message, sizeof message),
            ROM_IMPORT_DONE);
  // Kept as a copy, because the next import writes into path again.
  std::string first = path;
  // The space becomes an underscore in the file name, while the title below keeps it.
  EXPECT_NE(first.find("my_rom.MOD"), std::string::npos) << first;
  module_file_info_t info;
  ASSERT_TRUE(module_file_probe(first.c_str(), &info));
  EXPECT_STREQ(info.title, "my rom");
  // The same image again: the same file.
  ASSERT_EQ(rom_import(src.c_str(), nullptr, out_folder.c_str(), 0, path, sizeof path, nullptr, message, sizeof message),
            ROM_IMPORT_DONE);
  EXPECT_EQ(std::string(path), first);
  // Another image of the same name: a "-2" file, the first untouched.
  FILE* f = fopen(first.c_str(), "rb");
  // 6000 bytes are more than the 5917 of a one-page file, so a single read takes it all; the
  // resize then cuts the buffer to what was read.
  std::vector<uint8_t> before(6000);
  before.resize(fread(before.data(), 1, before.size(), f));
  fclose(f);
  // Replaces the source under the same name. XROM 8 in place of 7 makes the converted contents
  // differ, so the existing output cannot be reused.
  std::string other = dir.write("my rom.rom", rom_build_image({8}));
  ASSERT_EQ(rom_import(other.c_str(), nullptr, out_folder.c_str(), 0, path, sizeof path, nullptr, message, sizeof message),
            ROM_IMPORT_DONE);
  EXPECT_NE(std::string(path).find("my_rom-2.MOD"), std::string::npos) << path;
  f = fopen(first.c_str(), "rb");
  std::vector<uint8_t> after(6000);
  after.resize(fread(after.data(), 1, after.size(), f));
  fclose(f);
  EXPECT_EQ(before, after);

  // The question comes back as result 2 with its text.
  std::string two = dir.write("two.rom", rom_build_image({12, -1}));
  rom_analysis_t a;
  // Mode 0 with a second page that has no function table leaves the layout open.
  EXPECT_EQ(rom_import(two.c_str(), nullptr, out_folder.c_str(), 0, path, sizeof path, &a, message, sizeof message),
            ROM_IMPORT_QUESTION);
  EXPECT_STREQ(message,
               "This ROM image has 2 pages, and the pages do not say how they are laid out: a page with no function "
               "table may be another bank of a page rather than a page of its own. Load them as:");
  // A null source path is refused with a message of its own.
  EXPECT_EQ(rom_import(nullptr, nullptr, out_folder.c_str(), 0, path, sizeof path, &a, message, sizeof message),
            ROM_IMPORT_FAILED);
  EXPECT_STREQ(message, "No ROM image was given. Nothing changed.");
}

}  // namespace
