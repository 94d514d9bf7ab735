#include "hpil/lif/hp75_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hpil/lif/lif_volume.h"
#include "hpil/lif/tests/lif_test_volume.h"
#include "hpil/testsupport/hpil_test_files.h"

namespace {

struct parsed_t {
  bool ok;
  hp75_file_list_t list;
  char message[256];
};

parsed_t parse(const std::string& text, const char* path = "C:\\work\\prog.txt") {
  parsed_t p{};
  p.ok = hp75_parse_file((const uint8_t*)text.data(), text.size(), path, &p.list, p.message, sizeof p.message);
  return p;
}

parsed_t parse(const std::vector<uint8_t>& bytes, const char* path = "prog.b") {
  parsed_t p{};
  p.ok = hp75_parse_file(bytes.data(), bytes.size(), path, &p.list, p.message, sizeof p.message);
  return p;
}

// An HP-75 file: the 18-byte header, then d bytes of data.
std::vector<uint8_t> hp75_file(char letter, const char* name, uint16_t d, uint32_t seconds = 0) {
  std::vector<uint8_t> f(18 + d, 0x55);
  memset(f.data(), 0, 18);
  f[0] = (uint8_t)letter;
  f[2] = (uint8_t)d, f[3] = (uint8_t)(d >> 8);
  for (int i = 0; i < 4; i++) f[6 + i] = (uint8_t)(seconds >> (8 * i));
  memset(f.data() + 10, ' ', 8);
  memcpy(f.data() + 10, name, strlen(name));
  return f;
}

// A 64-block volume with the HP-75 file written at block 4 under the name.
void add_lif_file(lif_test_volume_t& v, int index, const char* lif_name, uint16_t type, uint32_t start,
                  const std::vector<uint8_t>& bytes) {
  uint32_t blocks = (uint32_t)((bytes.size() + 255) / 256);
  lif_test_entry(v, index, lif_name, type, start, blocks ? blocks : 1);
  memcpy(v.at(start * 256), bytes.data(), bytes.size());
}

TEST(Hp75Names, TheNamesTheHp75Takes) {
  struct row_t {
    const char* text;
    bool valid;
    const char* name;
    bool too_long;
  } rows[] = {
      {"demo", true, "DEMO", false},       {"DEMO    ", true, "DEMO", false},  {".hidden", true, ".HIDDEN", false},
      {"LONGERNAME", true, "LONGERNA", true}, {"1ST", false, "", false},      {"A:B", false, "", false},
      {"A'B", false, "", false},           {"A\"B", false, "", false},       {"A B", false, "", false},
      {"", false, "", false},              {"        ", false, "", false},   {"ABCDEFGH:", true, "ABCDEFGH", true},
  };
  for (const row_t& r : rows) {
    char name[HP75_FILE_NAME_MAX + 1];
    bool too_long = !r.too_long;
    EXPECT_EQ(hp75_name_valid(r.text, strlen(r.text), name, &too_long), r.valid) << r.text;
    if (r.valid) {
      EXPECT_STREQ(name, r.name) << r.text;
    }
    EXPECT_EQ(too_long, r.too_long) << r.text;
  }
  EXPECT_STREQ(hp75_kind_name(0), "BASIC listing");
  EXPECT_STREQ(hp75_kind_name('W'), "worksheet");
  EXPECT_STREQ(hp75_kind_name('Z'), "HP-75 file");
  EXPECT_EQ(hp75_type_for_letter('I'), 0);
  EXPECT_EQ(hp75_type_for_letter('A'), 0xE053);
  EXPECT_EQ(hp75_letter_for_type(0x0001), 'I');
}

TEST(Hp75Listing, NameLineHeaderLinesAndProgramLines) {
  parsed_t p = parse("name: demo\r\nAUTHOR: somebody\r\n\r\n10 DISP 1  \t\n");
  ASSERT_TRUE(p.ok) << p.message;
  ASSERT_EQ(p.list.count, 1);
  EXPECT_STREQ(p.list.title, "BASIC listing");
  EXPECT_STREQ(p.list.files[0].name, "DEMO");
  ASSERT_EQ(p.list.files[0].line_count, 1);
  EXPECT_STREQ(p.list.files[0].lines[0], "10 DISP 1");
  EXPECT_TRUE(p.list.files[0].chosen);
  hp75_file_list_free(&p.list);

  parsed_t q = parse("Some words\n10 DISP 1\n");
  EXPECT_FALSE(q.ok);
  EXPECT_STREQ(q.message,
               "This is not an HP-75 file: not a LIF image, an HP-75 file (BASIC, LEX, text ...) or a BASIC listing "
               "with numbered lines.");
  parsed_t after = parse("10 DISP 1\nREM: late\n");
  EXPECT_FALSE(after.ok);
  parsed_t control = parse("10 DISP 1\x7f\n");
  EXPECT_FALSE(control.ok);
  parsed_t empty = parse(std::string());
  EXPECT_STREQ(empty.message, "The file is empty.");
}

TEST(Hp75Listing, NamesFromThePathOnlyWhenTheHp75TakesThem) {
  struct row_t {
    const char* path;
    const char* name;
    const char* note;
  } rows[] = {
      {"C:\\work\\prog.txt", "PROG", ""},
      {"/home/u/averylongname.bas", "AVERYLON", "its name is shortened to 8 characters"},
      {"/home/u/1st-try.txt", "PROGRAM", ""},
      {"/home/u/a:b.txt", "PROGRAM", ""},
      {nullptr, "PROGRAM", ""},
  };
  for (const row_t& r : rows) {
    parsed_t p = parse("10 BEEP\n20 END\n", r.path);
    ASSERT_TRUE(p.ok) << r.name;
    EXPECT_STREQ(p.list.files[0].name, r.name);
    EXPECT_STREQ(p.list.files[0].note, r.note);
    EXPECT_EQ(p.list.files[0].line_count, 2);
    hp75_file_list_free(&p.list);
  }
  parsed_t bad_name_line = parse("name: 9lives\n10 BEEP\n", "/x/good.txt");
  ASSERT_TRUE(bad_name_line.ok);
  EXPECT_STREQ(bad_name_line.list.files[0].name, "GOOD");
  hp75_file_list_free(&bad_name_line.list);
}

TEST(Hp75SingleFile, HeaderNameDateAndSlack) {
  // Day 36525 is 1 January 2000; one hour, one minute and one second into it.
  std::vector<uint8_t> f = hp75_file('B', "game", 40, 36525u * 86400u + 3661u);
  parsed_t p = parse(f);
  ASSERT_TRUE(p.ok) << p.message;
  EXPECT_STREQ(p.list.title, "HP-75 file");
  ASSERT_EQ(p.list.count, 1);
  const hp75_file_t& file = p.list.files[0];
  EXPECT_STREQ(file.name, "GAME");
  EXPECT_EQ(file.letter, 'B');
  EXPECT_EQ(file.lif_type, 0xE088);
  EXPECT_EQ(file.size, 40u);
  EXPECT_EQ(file.length, 58u);
  const uint8_t date[6] = {0x00, 0x01, 0x01, 0x01, 0x01, 0x01};
  EXPECT_EQ(memcmp(file.date, date, 6), 0);
  const uint8_t implementation[6] = {0x80, 0x01, 0x20, 0x20, 0x20, 0x20};
  EXPECT_EQ(memcmp(file.implementation, implementation, 6), 0);
  hp75_file_list_free(&p.list);

  std::vector<uint8_t> slack = f;
  slack.resize(f.size() + 255, 0);
  parsed_t most = parse(slack);
  EXPECT_TRUE(most.ok);
  hp75_file_list_free(&most.list);
  slack.resize(f.size() + 300, 0);
  EXPECT_FALSE(parse(slack).ok);

  // A header name the HP-75 does not take falls back to the path's.
  std::vector<uint8_t> unnamed = hp75_file('T', "9", 4);
  parsed_t from_path = parse(unnamed, "/x/notes.t");
  ASSERT_TRUE(from_path.ok);
  EXPECT_STREQ(from_path.list.files[0].name, "NOTES");
  hp75_file_list_free(&from_path.list);
  EXPECT_FALSE(parse(hp75_file('I', "TEXT", 4)).ok);
}

TEST(Hp75LifImage, EntriesBecomeFilesWithTheirNotes) {
  lif_test_volume_t v = lif_test_volume(64);
  memcpy(v.at(2), "DISC1 ", 6);
  lif_test_entry(v, 0, "GONE", 0, 4, 1);
  add_lif_file(v, 1, "PROG41", 0xE080, 5, std::vector<uint8_t>(10, 1));
  lif_volume_info_t info;
  ASSERT_EQ(lif_volume_info(v.bytes.data(), v.blocks(), &info), LIF_VALID);
  parsed_t p = parse(v.bytes);
  ASSERT_TRUE(p.ok) << p.message;
  EXPECT_STREQ(p.list.title, "LIF image DISC1");
  ASSERT_EQ(p.list.count, 1);
  EXPECT_FALSE(p.list.files[0].chosen);
  EXPECT_STREQ(p.list.files[0].note, "not an HP-75 file (LIF type PGM41)");
  hp75_file_list_free(&p.list);

  lif_test_volume_t w = lif_test_volume(64);
  add_lif_file(w, 0, "GOOD", 0xE088, 4, hp75_file('B', "GOOD", 20));
  add_lif_file(w, 1, "A:B", 0xE088, 5, hp75_file('B', "AB", 20));
  add_lif_file(w, 2, "TOOLONGNAM", 0xE052, 6, hp75_file('T', "TOOLONGN", 3));
  std::vector<uint8_t> broken = hp75_file('B', "BROKEN", 20);
  broken[3] = 2;  // 532 bytes in one block
  add_lif_file(w, 3, "BROKEN", 0xE088, 7, broken);
  add_lif_file(w, 4, "NOTES", 0x0001, 8, std::vector<uint8_t>(300, 'x'));
  add_lif_file(w, 5, "9START", 0xE088, 10, hp75_file('B', "X", 2));
  parsed_t q = parse(w.bytes);
  ASSERT_TRUE(q.ok) << q.message;
  ASSERT_EQ(q.list.count, 6);
  struct row_t {
    const char* name;
    bool chosen;
    const char* note;
    uint32_t size;
  } rows[] = {
      {"GOOD", true, "", 20},
      {"A:B", false, "its name is not one the HP-75 takes", 20},
      {"TOOLONGN", true, "its LIF name TOOLONGNAM is longer than 8 characters", 3},
      {"BROKEN", false, "damaged: its length is beyond its LIF blocks", 0},
      {"NOTES", true, "", 512},
      {"9START", false, "its name is not one the HP-75 takes", 2},
  };
  for (int i = 0; i < 6; i++) {
    const hp75_file_t& f = q.list.files[i];
    EXPECT_STREQ(f.name, rows[i].name) << i;
    EXPECT_EQ(f.chosen, rows[i].chosen) << i;
    EXPECT_STREQ(f.note, rows[i].note) << i;
    EXPECT_EQ(f.size, rows[i].size) << i;
    EXPECT_EQ(f.chosen, f.data != nullptr) << i;
  }
  hp75_file_list_free(&q.list);

  lif_test_volume_t empty = lif_test_volume(64);
  parsed_t none = parse(empty.bytes);
  EXPECT_FALSE(none.ok);
  EXPECT_STREQ(none.message, "The LIF image holds no files.");
  lif_test_entry(empty, 0, "X", 0xE088, 60, 10);
  parsed_t corrupt = parse(empty.bytes);
  EXPECT_STREQ(corrupt.message, "corrupt LIF directory (file extends past end of image or medium)");
}

TEST(Hp75Loader, TheLoaderImageHoldsTheChosenFilesByteExact) {
  lif_test_volume_t w = lif_test_volume(64);
  std::vector<uint8_t> one = hp75_file('B', "ONE", 300), two = hp75_file('W', "TWO", 5);
  add_lif_file(w, 0, "ONE", 0xE088, 4, one);
  add_lif_file(w, 1, "SKIPPED", 0xE080, 6, std::vector<uint8_t>(5, 2));
  add_lif_file(w, 2, "TWO", 0xE08A, 7, two);
  w.at(512 + 2 * 32)[20] = 0x26;  // a date on TWO
  parsed_t p = parse(w.bytes);
  ASSERT_TRUE(p.ok) << p.message;
  std::string path = (std::filesystem::path(testing::TempDir()) / "loader.lif").string();
  char message[256];
  ASSERT_TRUE(hp75_write_loader_image(&p.list, nullptr, path.c_str(), message, sizeof message)) << message;
  std::vector<uint8_t> image = hpil_test_read(path);
  ASSERT_EQ(image.size(), (18u + 2u + 1u) * 256u);
  lif_volume_info_t info;
  ASSERT_EQ(lif_volume_info(image.data(), (uint32_t)(image.size() / 256), &info), LIF_VALID);
  EXPECT_STREQ(info.label, "LOADER");
  EXPECT_EQ(info.medium_blocks, 512u);
  EXPECT_EQ(info.files, 2u);
  lif_entry_t e;
  ASSERT_TRUE(lif_find_file(image.data(), &info, "ONE", &e, nullptr));
  EXPECT_EQ(e.type, 0xE088);
  EXPECT_EQ(e.length, 2u);
  EXPECT_EQ(memcmp(image.data() + e.start * 256, one.data(), one.size()), 0);
  ASSERT_TRUE(lif_find_file(image.data(), &info, "TWO", &e, nullptr));
  EXPECT_EQ(e.type, 0xE08A);
  EXPECT_EQ(e.date[0], 0x26);
  EXPECT_EQ(memcmp(image.data() + e.start * 256, two.data(), two.size()), 0);

  bool only_two[3] = {false, false, true};
  ASSERT_TRUE(hp75_write_loader_image(&p.list, only_two, path.c_str(), message, sizeof message));
  EXPECT_EQ(std::filesystem::file_size(path), 19u * 256u);
  std::string bad = (std::filesystem::path(testing::TempDir()) / "missing_dir" / "l.lif").string();
  EXPECT_FALSE(hp75_write_loader_image(&p.list, nullptr, bad.c_str(), message, sizeof message));
  EXPECT_EQ(std::string(message), "The loader's image could not be written to " + bad + ".");
  hp75_file_list_free(&p.list);
  std::filesystem::remove(path);
}

TEST(Hp75ReadFile, FilesThatCannotBeTaken) {
  hp75_file_list_t list;
  char message[256];
  std::string path = hpil_test_path("hp75_read.txt");
  std::filesystem::remove(path);
  EXPECT_FALSE(hp75_read_file(path.c_str(), &list, message, sizeof message));
  EXPECT_STREQ(message, "The file cannot be opened.");
  hpil_test_write(path, {});
  std::filesystem::resize_file(path, 16777217);
  EXPECT_FALSE(hp75_read_file(path.c_str(), &list, message, sizeof message));
  EXPECT_STREQ(message, "The file is larger than 16 MB, the largest HP-IL disc.");
  hpil_test_write(path, {'1', '0', ' ', 'B', 'E', 'E', 'P', '\n'});
  ASSERT_TRUE(hp75_read_file(path.c_str(), &list, message, sizeof message)) << message;
  EXPECT_STREQ(list.files[0].name, "HPIL_HP7");
  EXPECT_STREQ(list.files[0].note, "its name is shortened to 8 characters");
  hp75_file_list_free(&list);
  EXPECT_EQ(list.count, 0);
  std::filesystem::remove(path);
}

}  // namespace
