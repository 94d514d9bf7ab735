// Magnetic card files: what reads, what is refused, and the written form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <string>

#include "peripherals/cards/magcard_file.h"

namespace {

// The first word differs from the rest, so the tests can put one odd value on the track and can
// tell the order of the words.
std::string words_text(int count, const char* first = "3000000") {
  std::string s;
  for (int i = 0; i < count; i++) s += std::string("  <word>") + (i == 0 ? first : "000001f") + "</word>\n";
  return s;
}

// root_attrs replaces the whole attribute list of the root, which lets a row leave out or spoil a
// single attribute. The extra text goes after the words.
std::string card(const std::string& words, const std::string& extra = "", const char* root_attrs =
                                                                        "version=\"1.0\" word-size=\"28\" word-count=\"34\" write-protect=\"0\"") {
  return std::string("<?xml version=\"1.0\"?>\n<magcard ") + root_attrs + ">\n" + words + extra + "</magcard>\n";
}

// Has no model, and side, clipped and labelled stand at the end, unlike in the slot's own element:
// attributes are found by name and not by position.
const char* slot_element =
    "<card-slot pac=\"std\" id=\"SD-01\" file=\"SD-01.xml\" name=\"Calendar\" title=\"Calendar\" A=\"a\" B=\"\" C=\"\" "
    "D=\"\" E=\"e\" side=\"2\" clipped=\"2\" labelled=\"1\"/>";

TEST(MagcardFile, ReadsAndRefuses) {
  // A track is exactly 34 words of 28 bits, so fffffff is the largest word and 10000000, which is
  // 2^28, is one too many. Comments between the words are skipped, but an unknown element is
  // refused. In the document type row, substr(22) cuts off the XML declaration and its line break,
  // so that the document type can come first.
  struct row_t {
    const char* what;
    std::string bytes;
    bool reads;
  } rows[] = {
      {"a plain track", card(words_text(34)), true},
      {"33 words", card(words_text(33)), false},
      {"35 words", card(words_text(35)), false},
      {"a word of 2^28", card(words_text(34, "10000000")), false},
      {"the largest word", card(words_text(34, "fffffff")), true},
      {"two numbers in a word", card(words_text(34, "12 34")), false},
      {"an empty word", card(words_text(34, "")), false},
      {"word-size with a space", card(words_text(34), "", "version=\"1.0\" word-size=\"28 \" word-count=\"34\""), false},
      {"word-count in hexadecimal", card(words_text(34), "", "version=\"1.0\" word-size=\"28\" word-count=\"0x22\""), false},
      {"no version", card(words_text(34), "", "word-size=\"28\" word-count=\"34\""), false},
      {"a comment between words", card(words_text(2) + "<!-- c -->\n" + words_text(32)), true},
      {"a note element", card(words_text(34), "  <note/>\n"), false},
      {"a card-slot element", card(words_text(34), std::string("  ") + slot_element + "\n"), true},
      {"a card-slot element without E",
       card(words_text(34), "  <card-slot pac=\"\" id=\"\" file=\"\" name=\"\" title=\"\" A=\"\" B=\"\" C=\"\" D=\"\" "
                            "side=\"1\" clipped=\"0\" labelled=\"0\"/>\n"),
       false},
      {"a side of 3",
       card(words_text(34), "  <card-slot pac=\"\" id=\"\" file=\"\" name=\"\" title=\"\" A=\"\" B=\"\" C=\"\" D=\"\" E=\"\" "
                            "side=\"3\" clipped=\"0\" labelled=\"0\"/>\n"),
       false},
      {"a document type", "<!DOCTYPE magcard>\n" + card(words_text(34)).substr(22), false},
      {"another root", "<card version=\"1.0\"/>", false},
      {"empty", "", false},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    card_image_t image;
    // Filled with a pattern, so that a refused read which left the image untouched would be
    // noticed: a failure has to clear it to zero.
    memset(&image, 0x55, sizeof image);
    card_info_t info{};
    EXPECT_EQ(magcard_read_memory(row.bytes.data(), row.bytes.size(), false, &image, &info), row.reads);
    if (!row.reads) {
      card_image_t zero{};
      EXPECT_EQ(memcmp(&image, &zero, sizeof image), 0);
    }
  }
}

// The card is protected when the attribute is exactly 1 or the caller forces it. The word true
// does not count, and force wins over a 0.
TEST(MagcardFile, ProtectionWordsAndDescription) {
  struct row_t {
    const char* attr;
    bool force;
    int protect;
  } rows[] = {{"1", false, 1}, {"true", false, 0}, {"0", true, 1}, {"1", true, 1}, {"0", false, 0}};
  for (const row_t& row : rows) {
    std::string attrs = std::string("version=\"1.0\" word-size=\"28\" word-count=\"34\" write-protect=\"") + row.attr + "\"";
    std::string bytes = card(words_text(34), std::string("  ") + slot_element + "\n", attrs.c_str());
    card_image_t image;
    card_info_t info{};
    ASSERT_TRUE(magcard_read_memory(bytes.data(), bytes.size(), row.force, &image, &info)) << row.attr;
    EXPECT_EQ(image.write_protect, row.protect) << row.attr << " " << row.force;
    EXPECT_EQ(image.words[0], 0x3000000u);
    // Words 0 and 33 are the two ends of the track, which shows that the order is kept.
    EXPECT_EQ(image.words[33], 0x1fu);
    EXPECT_STREQ(info.name, "Calendar");
    // Labels 0 to 4 are the keys A to E, so index 4 is E.
    EXPECT_STREQ(info.labels[4], "e");
    EXPECT_EQ(info.side, 2);
    EXPECT_EQ(info.clipped, 2);
  }
}

TEST(MagcardFile, WritesTheExactFormAndReadsItBack) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vl-magcard-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "t.xml").string();
  // Words 2 to 33 stay zero and must still be written, as a file with fewer than 34 words is
  // refused.
  card_image_t image{};
  image.write_protect = 1;
  image.words[0] = 0x3000000;
  image.words[1] = 0x1f;
  ASSERT_TRUE(magcard_write(path.c_str(), &image, slot_element));
  std::string text;
  {
    // The inner block closes the file before it is read again below.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  const std::string head =
            "<?xml version=\"1.0\"?>\n<magcard version=\"1.0\" word-size=\"28\" word-count=\"34\" write-protect=\"1\">\n"
            "  <word>3000000</word>\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // Words are written as seven lower-case digits with leading zeros, so 0x1f becomes 000001f.
  EXPECT_NE(text.find("  <word>000001f</word>\n  <word>0000000</word>\n"), std::string::npos);
  // The element is copied as given, indented by two blanks, and is the last thing before the
  // closing tag.
  EXPECT_NE(text.find(std::string("  ") + slot_element + "\n</magcard>\n"), std::string::npos);
  card_image_t back;
  card_info_t info{};
  ASSERT_TRUE(magcard_read(path.c_str(), false, &back, &info));
  EXPECT_EQ(memcmp(&back, &image, sizeof image), 0);
  EXPECT_STREQ(info.id, "SD-01");
  // Too large a file is refused before parsing; a failed write keeps the old file.
  std::string big = card(words_text(34)) + std::string(MAGCARD_FILE_MAX, ' ');
  std::ofstream((dir / "big.xml").string()) << big;
  EXPECT_FALSE(magcard_read_image((dir / "big.xml").string().c_str(), false, &back));
  // The directory none does not exist, so the file cannot be created and the call has to report
  // it.
  EXPECT_FALSE(magcard_write((dir / "none" / "t.xml").string().c_str(), &image, nullptr));
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// Reading changes the GM names of the games67 pac: GM17-2 becomes GA17A-2, and the file name
// changes with it, GM-17-2.xml to GA-17A-2.xml, so that the id and the file still belong together.
TEST(CardInfo, GamesCardsAreRenamed) {
  const char* text =
      "<card-slot pac=\"games67\" id=\"GM17-2\" file=\"GM-17-2.xml\" name=\"\" title=\"\" A=\"\" B=\"\" C=\"\" D=\"\" E=\"\" "
      "side=\"1\" clipped=\"0\" labelled=\"0\"/>";
  std::string bytes = card(words_text(34), std::string("  ") + text + "\n");
  card_image_t image;
  card_info_t info{};
  ASSERT_TRUE(magcard_read_memory(bytes.data(), bytes.size(), false, &image, &info));
  EXPECT_STREQ(info.id, "GA17A-2");
  EXPECT_STREQ(info.file, "GA-17A-2.xml");
}

}  // namespace
