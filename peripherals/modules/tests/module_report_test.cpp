// The Module Information report and the page decoding it shares.
#include <gtest/gtest.h>

#include <string>

#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/module_report.h"
#include "peripherals/modules/rom_page.h"
#include "peripherals/modules/testsupport/mod_builder.h"

namespace {

// Checks how ROM pages are decoded and how they appear in the text reports. The first tests fill
// bare arrays of 4096 words and call the checksum, function table and character routines directly.
// The others put such words into a module file, plug it in and look for exact lines in the report,
// with their spacing and line ends. Part of the report comes from the module file at the time of
// the call, so deleting the file changes the text.
std::string report(sim_t* sim) {
  // A null buffer of size 0 asks for the length alone, which leaves out the terminating null. The
  // second call therefore gets one byte more, and the resize drops it again.
  size_t n = module_info_report(sim, nullptr, 0);
  std::string text(n + 1, '\0');
  EXPECT_EQ(module_info_report(sim, text.data(), text.size()), n);
  text.resize(n);
  return text;
}

// 0x0376E6E7 is the well-known result of CRC-32/MPEG-2 for these nine digits. The page CRC must
// then equal the plain CRC over the words taken as two bytes each, high byte first.
TEST(RomPage, Crc32Mpeg2CheckValue) {
  const char* check = "123456789";
  EXPECT_EQ(crc32_mpeg2((const uint8_t*)check, 9, 0xFFFFFFFFu), 0x0376E6E7u);
  uint32_t words[2] = {0x0031, 0x0032};  // the bytes 00 31 00 32
  const uint8_t bytes[4] = {0x00, 0x31, 0x00, 0x32};
  EXPECT_EQ(rom_page_ycrc(words, 2), crc32_mpeg2(bytes, 4, 0xFFFFFFFFu));
}

// Words are added in 10 bits with the carry added back in, and a page passes when the total is 1.
// With 5 in the page, 0x3FB gives 0x400, which folds to 1.
TEST(RomPage, ChecksumCases) {
  // Static storage starts at zero, so the words that no row sets add nothing to the sum.
  static uint32_t w[4096];
  struct row_t {
    uint32_t word0, word1;
    uint32_t checksum;
    bool ok;
    uint32_t computed;
  } rows[] = {
      {0, 0, 0x000, false, 0x001},  // all zero: 1 is the value that passes
      {0, 0, 0x001, true, 0x001},
      {5, 0, 0x3FB, true, 0x3FB},
      {5, 0, 0x3FA, false, 0x3FB},
      {0x3FF, 0, 0x001, true, 0x001},
      {0x3FF, 0x002, 0x3FE, true, 0x3FE},  // 0x401 folds to 2
  };
  for (const row_t& r : rows) {
    w[0] = r.word0;
    w[1] = r.word1;
    w[4095] = r.checksum;
    EXPECT_EQ(rom_page_checksum_ok(w), r.ok) << r.word0 << " " << r.checksum;
    // The sum leaves out the last word: rows that differ only in the stored checksum get the same
    // computed value.
    uint32_t computed = rom_page_checksum_for(rom_page_sum(w));
    EXPECT_EQ(computed, r.computed) << r.word0;
    w[4095] = computed;
    EXPECT_TRUE(rom_page_checksum_ok(w)) << r.word0;
  }
}

// A function table starts with the XROM number, at most 31, and the function count, at most 64.
// Two words per function follow, and then a pair of zeros.
TEST(RomPage, FatTestAndNames) {
  static rom_page_image_t image{};
  uint32_t* w = image.words;
  w[0] = 5;
  w[1] = 2;
  w[2] = 0x000, w[3] = 0x010;
  w[4] = 0x000, w[5] = 0x020;
  EXPECT_TRUE(rom_page_has_fat(&image));
  w[0] = 32;
  EXPECT_FALSE(rom_page_has_fat(&image));
  w[0] = 31;
  w[1] = 65;
  EXPECT_FALSE(rom_page_has_fat(&image));
  w[1] = 2;
  // Two functions fill words 2 to 5, so the closing pair is words 6 and 7.
  w[7] = 1;  // no terminating pair
  EXPECT_FALSE(rom_page_has_fat(&image));
  w[7] = 0;
  // Names run backward from the word before the entry address, and the last character has 0x80
  // added: B is 0x002 + 0x80 = 0x082.
  w[0x0F] = 0x001;  // "A", then "B" with the end mark
  w[0x0E] = 0x082;
  char text[64] = "";
  report_buf_t out{text, sizeof text, 0, false};
  rom_fat_name(w, 0x10, &out);
  EXPECT_STREQ(text, "AB");
  char mark = 0;
  // Code 0x41 is the letter A, code 1, with 0x40 added for a full stop after it. Adding 0x100
  // selects lower case, and the mark pointer may be null.
  EXPECT_STREQ(lcd_char_text(0x41, &mark), "A");
  EXPECT_EQ(mark, '.');
  EXPECT_STREQ(lcd_char_text(0x100 | 0x01, nullptr), "a");
}

TEST(ModuleReport, BlocksOfAModulePage) {
  mod_temp_dir_t dir;
  mod_build_t build;
  mod_build_page_t page;
  page.page = 0x1F;
  page.words.assign(4096, 0);
  std::vector<uint16_t>& w = page.words;
  w[0] = 5, w[1] = 2;
  w[2] = 0x000, w[3] = 0x010;
  w[4] = 0x000, w[5] = 0x020;
  w[0x0F] = 0x001, w[0x0E] = 0x082;  // AB, nonprogrammable and immediate
  w[0x1F] = 0x083, w[0x20] = 0x3E0;  // C, programmable
  // Word 4085 is address FF5. The report shows a vector's address when its word is not zero, and
  // 000 when it is.
  w[4085] = 0x123;                   // main vector
  build.pages = {page};
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  // Port 1 puts the page at 8, which is why entries 0x010 and 0x020 are listed as 8010 and 8020.
  ASSERT_NE(module_load(sim, dir.write("r.mod", mod_build_bytes(build)).c_str(), 1), nullptr);
  std::string text = report(sim);
  EXPECT_NE(text.find("[page 8 bank 1] * module: Test Module\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  ROM: PAGE  ID: "), std::string::npos) << text;
  EXPECT_NE(text.find("  RAM: no  WRITE ENABLE: no\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  XROM: 5  FCNS: 2\r\n  XROM  Addr Function    Type\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  05,00 8010 AB 4K MCODE Nonprogrammable Immediate\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  05,01 8020 C 4K MCODE Programmable\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  VECTORS: pause 000 main FF5 wake 000"), std::string::npos) << text;
  EXPECT_NE(text.find(" (Incorrect - computed: "), std::string::npos) << text;

  // The file gone: no summary, the raw ID.
  remove((dir.path + "/r.mod").c_str());
  text = report(sim);
  EXPECT_NE(text.find("  ROM: (no module file page)  (raw ID bytes: \"@@@@\" - unverified)\r\n"), std::string::npos)
      << text;
  char small[8];
  // A short buffer still yields the full length, while the text is cut to seven characters and a
  // null.
  EXPECT_EQ(module_info_report(sim, small, sizeof small), text.size());
  EXPECT_STREQ(small, "[page 8");
  sim_quit(sim);
}

TEST(ModuleReport, AllZeroPageAndOtherModels) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  rom_word_t zero = 0;
  // One word is enough to make the page exist, and with no module owning it the report counts it
  // as built in.
  sim_write_rom(sim, 0, 0x3000, &zero);
  std::string text = report(sim);
  EXPECT_NE(text.find("[page 3 bank 1] * module: (built-in operating system)\r\n  ROM: (no module file page)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  YCRC: "), std::string::npos);
  EXPECT_NE(text.find("  CHECKSUM: 000 (Incorrect - computed: 001)\r\n"), std::string::npos) << text;
  sim_quit(sim);
  sim_t* voyager = nut_test_sim(PLATFORM_VOYAGER);
  EXPECT_EQ(report(voyager), "Module page reports apply to HP-41 (Coconut) models.\r\n");
  sim_quit(voyager);
}

}  // namespace

namespace {

// The page list names only functions whose names are longer than seven characters: the
// eight-letter name appears and the seven-letter one leaves its column blank.
TEST(ModulePageView, NamesLongerThanSevenCharactersAndOrigins) {
  mod_temp_dir_t dir;
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  rom_word_t zero = 0;
  sim_write_rom(sim, 0, 0x0000, &zero);
  for (int length : {8, 7}) {
    mod_build_t build;
    build.title = length == 8 ? "Long" : "Short";
    build.name = "N1";
    mod_build_page_t page;
    page.page = (uint8_t)(length == 8 ? 8 : 9);
    page.words.assign(4096, 0);
    page.words[0] = 3, page.words[1] = 1, page.words[2] = 0x000, page.words[3] = 0x020;
    // Letters go down from word 0x1F, just below the entry at 0x020. The eighth, H, lands in word
    // 0x18 as 0x088, with the end mark.
    for (int i = 0; i < length; i++) page.words[0x1F - i] = (uint16_t)(1 + i) | (i == length - 1 ? 0x80 : 0);
    build.pages = {page};
    std::string path = dir.write(build.title + ".mod", mod_build_bytes(build));
    // Port 1 is occupied by the first module, so the second uses port 0 with its fixed page 9.
    ASSERT_NE(module_load(sim, path.c_str(), length == 8 ? 1 : 0), nullptr);
  }
  size_t n = module_page_report(sim, nullptr, 0);
  std::string text(n + 1, '\0');
  module_page_report(sim, text.data(), text.size());
  text.resize(n);
  // Comparing the whole text also shows that absent pages get no line.
  EXPECT_EQ(text,
            "00:             [(built-in operating system)]\r\n"
            "08: ABCDEFGH    [N1 Long]\r\n"
            "09:             [N1 Short]\r\n");
  sim_quit(sim);
}

}  // namespace
