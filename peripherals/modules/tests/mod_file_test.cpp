// Module files: header and page checks, MOD2 words, the digest and the probe.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>

#include "core/util/sha256.h"
#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/testsupport/mod_builder.h"

namespace {

// Copies the header out of the raw bytes, so the vector must hold at least sizeof h of them.
mod_header_t header_of(const std::vector<uint8_t>& bytes) {
  mod_header_t h;
  memcpy(&h, bytes.data(), sizeof h);
  return h;
}

TEST(ModFile, PackingOfFourWordsInFiveBytesAsLiteralBytes) {
  // Words are packed low bits first. Word 0 is 0xFF plus the low two bits of 0x03, giving 0x3FF;
  // word 2 is the high half of 0xA0 (0xA) plus the low six bits of 0x6A (0x2A) shifted by 4,
  // giving 0x2AA; word 3 is 0x6A >> 6 plus 0x55 << 2, giving 0x155.
  uint8_t image[MOD_PAGE_BYTES] = {0xFF, 0x03, 0xA0, 0x6A, 0x55};
  uint16_t words[MOD_PAGE_WORDS];
  mod_unpack_words(image, words);
  EXPECT_EQ(words[0], 0x3FF);
  EXPECT_EQ(words[1], 0x000);
  EXPECT_EQ(words[2], 0x2AA);
  EXPECT_EQ(words[3], 0x155);
  uint8_t back[MOD_PAGE_BYTES];
  mod_pack_words(words, back);
  // The comparison covers the whole page, so the zero words behind the literal bytes must survive
  // the round trip too.
  EXPECT_EQ(memcmp(back, image, MOD_PAGE_BYTES), 0);
}

// A wrong size or magic is refused silently, while a field out of range is named on stderr. The
// row with two bad fields shows that checking goes on after the first one.
TEST(ModFile, HeaderChecks) {
  struct row_t {
    const char* what;
    std::string magic;
    int extra_bytes;
    uint8_t mem, xmem, category, hardware;
    bool valid;
    const char* messages;
  } rows[] = {
      {"MOD1 exact size", "MOD1", 0, 0, 0, 0, 0, true, ""},
      {"MOD2 exact size", "MOD2", 0, 4, 3, 7, 10, true, ""},
      {"one byte more", "MOD1", 1, 0, 0, 0, 0, false, ""},
      {"one byte less", "MOD1", -1, 0, 0, 0, 0, false, ""},
      {"other magic", "MOD3", 0, 0, 0, 0, 0, false, ""},
      {"MemModules 5 and Hardware 11", "MOD1", 0, 5, 0, 0, 11, false,
       "Bad mod header field MemModules value 5 (0x05)\nBad mod header field Hardware value 11 (0x0b)\n"},
      {"XMemModules 4", "MOD1", 0, 0, 4, 0, 0, false, "Bad mod header field XMemModules value 4 (0x04)\n"},
      {"Category 8", "MOD1", 0, 0, 0, 8, 0, false, "Bad mod header field Category value 8 (0x08)\n"},
  };
  for (const row_t& r : rows) {
    mod_build_t build;
    build.magic = r.magic;
    build.mem_modules = r.mem;
    build.xmem_modules = r.xmem;
    build.category = r.category;
    build.hardware = r.hardware;
    build.pages.resize(1);
    std::vector<uint8_t> bytes = mod_build_bytes(build);
    mod_header_t h = header_of(bytes);
    testing::internal::CaptureStderr();
    // extra_bytes changes only the size that is claimed; the header itself still describes one
    // page.
    bool valid = mod_header_valid(&h, bytes.size() + r.extra_bytes);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.messages) << r.what;
    EXPECT_EQ(valid, r.valid) << r.what;
  }
}

// Page and group are checked together: 0x1F is accepted with group 0, while 0x2F and 0x6F are
// accepted with a group above 0. A mismatch reports both fields, since either could be the wrong
// one.
TEST(ModFile, PageChecks) {
  struct row_t {
    uint8_t page, group, bank, bank_group, ram;
    bool valid;
    const char* messages;
  } rows[] = {
      {0x00, 0, 1, 0, 0, true, ""},
      {0x0F, 0, 4, 8, 1, true, ""},
      {0x1F, 0, 1, 0, 0, true, ""},
      {0x2F, 1, 1, 0, 0, true, ""},
      {0x6F, 8, 1, 0, 0, true, ""},
      {0x1F, 1, 1, 0, 0, false, "Bad mod page field PageGroup value 1 (0x01)\nBad mod page field Page value 31 (0x1f)\n"},
      {0x2F, 0, 1, 0, 0, false, "Bad mod page field PageGroup value 0 (0x00)\nBad mod page field Page value 47 (0x2f)\n"},
      {0x10, 0, 1, 0, 0, false, "Bad mod page field Page value 16 (0x10)\n"},
      {0x1E, 0, 1, 0, 0, false, "Bad mod page field Page value 30 (0x1e)\n"},
      {0x70, 1, 1, 0, 0, false, "Bad mod page field Page value 112 (0x70)\n"},
      {0x00, 0, 0, 0, 0, false, "Bad mod page field Bank value 0 (0x00)\n"},
      {0x00, 0, 5, 0, 0, false, "Bad mod page field Bank value 5 (0x05)\n"},
      {0x00, 0, 1, 9, 0, false, "Bad mod page field BankGroup value 9 (0x09)\n"},
      {0x00, 0, 1, 0, 2, false, "Bad mod page field RAM value 2 (0x02)\n"},
  };
  for (const row_t& r : rows) {
    // Zeroing the rest of the page leaves the five fields of the row as the ones that vary.
    mod_page_t p{};
    p.page = r.page;
    p.page_group = r.group;
    p.bank = r.bank;
    p.bank_group = r.bank_group;
    p.ram = r.ram;
    // Each round has its own capture, so messages of one row cannot appear in the next.
    testing::internal::CaptureStderr();
    bool valid = mod_page_valid(&p);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.messages) << (int)r.page;
    EXPECT_EQ(valid, r.valid) << (int)r.page;
  }
}

// Words of a MOD2 page must fit in ten bits to be held in the packed five-byte form: 0x3FF just
// fits and 0x400 makes the read fail.
TEST(ModFile, Mod2WordsUpTo3FFReadAsMod1Form) {
  mod_temp_dir_t dir;
  for (uint16_t top : {0x3FF, 0x400}) {
    mod_build_t build;
    build.magic = "MOD2";
    build.pages.resize(1);
    build.pages[0].words = {1, 2, 3, top};
    std::string path = dir.write("m2.mod", mod_build_bytes(build));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    mod_header_t h;
    ASSERT_TRUE(mod_read_header(f, &h));
    mod_page_t page;
    bool read = mod_read_page(f, &h, &page);
    // Closed before the checks, so the early continue for a refused page leaves no file open.
    fclose(f);
    EXPECT_EQ(read, top == 0x3FF) << top;
    if (!read) continue;
    uint16_t words[MOD_PAGE_WORDS];
    // The same unpacking as for MOD1 applies, which shows that the page was converted while being
    // read.
    mod_unpack_words(page.image, words);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[3], 0x3FF);
  }
}

TEST(ModFile, TruncatedPageIsUnreadable) {
  mod_temp_dir_t dir;
  mod_build_t build;
  build.pages.resize(1);
  std::vector<uint8_t> bytes = mod_build_bytes(build);
  // One byte less at the end leaves the header whole, so mod_read_header still succeeds and the
  // failure shows up in the page.
  bytes.resize(bytes.size() - 1);
  std::string path = dir.write("short.mod", bytes);
  FILE* f = fopen(path.c_str(), "rb");
  mod_header_t h;
  ASSERT_TRUE(mod_read_header(f, &h));
  mod_page_t page;
  EXPECT_FALSE(mod_read_page(f, &h, &page));
  // A page that cannot be read turns the count into -1 rather than a smaller number of pages.
  EXPECT_EQ(mod_count_rom_pages(f, &h, nullptr), -1);
  fclose(f);
  // A header alone, cut short, is no header.
  std::string cut = dir.write("cut.mod", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 728));
  // 728 bytes is one less than the 729 of a full header.
  f = fopen(cut.c_str(), "rb");
  EXPECT_FALSE(mod_read_header(f, &h));
  fclose(f);
}

TEST(ModFile, DigestIsTheSha256OfTheFileBytes) {
  mod_temp_dir_t dir;
  mod_build_t build;  // a 729-byte MOD1 header without pages
  build.title = "";
  std::vector<uint8_t> bytes = mod_build_bytes(build);
  std::string path = dir.write("empty.mod", bytes);
  FILE* f = fopen(path.c_str(), "rb");
  char digest[65];
  ASSERT_TRUE(mod_file_digest(f, digest));
  // The digest leaves the file position at the end of the data, here the end of the header; a
  // caller that reads on must seek first.
  EXPECT_EQ(ftell(f), MOD_HEADER_SIZE);
  fclose(f);
  // sha256sum of "MOD1", a NUL and 724 zero bytes.
  EXPECT_STREQ(digest, "b7765c39e638159eed8682a9c4c43a1927dacfa28f3b17a1ac11d3cd892de8e0");

  // Larger than one 4096-byte chunk, and a custom byte changes it.
  build.pages.resize(2);
  build.pages[1].words = mod_pattern_words(3);
  std::vector<uint8_t> two = mod_build_bytes(build);
  char a[65], b[65];
  f = fopen(dir.write("a.mod", two).c_str(), "rb");
  ASSERT_TRUE(mod_file_digest(f, a));
  fclose(f);
  uint8_t expect[32];
  char hex[65];
  // The expected value comes from hashing the same bytes in memory in one go, so an error at a
  // chunk boundary of the file reader would show.
  sha256_hex(sha256_digest(expect, two.data(), two.size()), hex);
  EXPECT_STREQ(a, hex);
  // Flipping one bit keeps the size valid, so the file still gets a digest, but a different one.
  two[MOD_HEADER_SIZE + 5156] ^= 1;
  f = fopen(dir.write("b.mod", two).c_str(), "rb");
  ASSERT_TRUE(mod_file_digest(f, b));
  fclose(f);
  EXPECT_STRNE(a, b);
  // One byte too many: no digest.
  two.push_back(0);
  // The extra byte makes the size disagree with the page count of the header.
  f = fopen(dir.write("c.mod", two).c_str(), "rb");
  EXPECT_FALSE(mod_file_digest(f, b));
  fclose(f);
}

TEST(ModFile, ProbeSummarisesTheHeader) {
  mod_temp_dir_t dir;
  mod_build_t build;
  // Byte 0xE9 is outside ASCII and comes back as '?', and the two trailing blanks are dropped.
  build.title = "Caf\xE9 Pac  ";
  build.name = "82104A";
  build.hardware = 2;
  build.mem_modules = 1;
  build.pages.resize(2);
  // HP-41 ports take two pages each from page 8 up, so page 10 lies in port 2 and page 15 in port
  // 4.
  build.pages[0].page = 10;
  build.pages[1].page = 15;
  std::vector<uint8_t> bytes = mod_build_bytes(build);
  bytes.push_back(0);  // the probe does not check the size
  std::string path = dir.write("probe.mod", bytes);
  module_file_info_t info;
  ASSERT_TRUE(module_file_probe(path.c_str(), &info));
  EXPECT_EQ(info.present, 1);
  EXPECT_STREQ(info.title, "Caf? Pac");
  EXPECT_STREQ(info.name, "82104A");
  EXPECT_EQ(info.hardware, 2);
  EXPECT_EQ(info.mem_modules, 1);
  EXPECT_EQ(info.page_count, 2);
  EXPECT_EQ(info.fixed_port, 4);  // the last fixed page wins
  EXPECT_STREQ(info.file_name, "probe.mod");

  EXPECT_FALSE(module_file_probe(dir.write("x.mod", {'M', 'O', 'D', '3'}).c_str(), &info));
  // The info still held the earlier success, so a failed probe has to clear present itself.
  EXPECT_EQ(info.present, 0);
  EXPECT_FALSE(module_file_probe((dir.path + "/none.mod").c_str(), &info));
}

TEST(ModFile, CachedProbeRereadsAChangedFile) {
  mod_temp_dir_t dir;
  mod_build_t build;
  build.name = "AAA";
  std::string path = dir.write("c.mod", mod_build_bytes(build));
  module_file_info_t info;
  ASSERT_TRUE(module_file_probe_cached(path.c_str(), &info));
  EXPECT_STREQ(info.name, "AAA");
  build.name = "BBBB";  // another size: seen at once
  dir.write("c.mod", mod_build_bytes(build));
  build.pages.resize(1);
  // The added page makes the file longer, so the change can be noticed even if both writes carry
  // the same time.
  dir.write("c.mod", mod_build_bytes(build));
  ASSERT_TRUE(module_file_probe_cached(path.c_str(), &info));
  EXPECT_STREQ(info.name, "BBBB");
  EXPECT_EQ(info.page_count, 1);
  // The same size with a new last-write time is read again too.
  build.name = "CCCC";
  dir.write("c.mod", mod_build_bytes(build));
  // The time is moved on by an hour because a quick rewrite of equal size might otherwise get the
  // same time stamp as the cached one.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::hours(1));
  ASSERT_TRUE(module_file_probe_cached(path.c_str(), &info));
  EXPECT_STREQ(info.name, "CCCC");
  remove(path.c_str());
  // A deleted file must not be answered from the cache.
  EXPECT_FALSE(module_file_probe_cached(path.c_str(), &info));
  EXPECT_EQ(info.present, 0);
}

TEST(ModFile, MatchesByDigestOrTitle) {
  mod_temp_dir_t dir;
  mod_build_t build;
  // The file holds the title with the single byte 0xC4, while the title asked for is UTF-8, where
  // the same letter is C3 84. The whole title has to agree: "Math" alone is refused.
  build.title = "Math \xC4";
  std::string path = dir.write("m.mod", mod_build_bytes(build));
  FILE* f = fopen(path.c_str(), "rb");
  char digest[65];
  ASSERT_TRUE(mod_file_digest(f, digest));
  fclose(f);
  EXPECT_TRUE(module_file_matches(path.c_str(), digest, nullptr));
  EXPECT_FALSE(module_file_matches(path.c_str(), "00", nullptr));
  EXPECT_TRUE(module_file_matches(path.c_str(), nullptr, "Math \xC3\x84"));
  EXPECT_FALSE(module_file_matches(path.c_str(), nullptr, "Math"));
  // With neither digest nor title to compare, a readable module file is enough; a missing file
  // still fails.
  EXPECT_TRUE(module_file_matches(path.c_str(), nullptr, nullptr));
  EXPECT_FALSE(module_file_matches((dir.path + "/none.mod").c_str(), nullptr, nullptr));
}

}  // namespace
