// HP-65 card texts: the strict and lenient listing parser, the text the slot
// and state files keep, and the label after the "CARD VL-LABEL" line.
#include <gtest/gtest.h>

#include <string>

#include "peripherals/cards/hp65_card.h"

namespace {

std::string steps(int n, const char* step = "35 01") {
  std::string s;
  for (int i = 0; i < n; i++) s += std::string(step) + "\n";
  return s;
}

const char* const label =
    "<card-slot model=\"65\" pac=\"\" id=\"\" file=\"\" name=\"\" side=\"1\" clipped=\"1\" labelled=\"1\" "
    "title=\"Moon\" A=\"a\" B=\"\" C=\"\" D=\"\" E=\"\"/>";

}  // namespace

TEST(Hp65CardListing, StrictAndLenientForms) {
  struct row_t {
    const char* name;
    std::string text;
    card_listing_mode_t mode;
    int count;  // -1: refused
  } rows[] = {
      {"count 0 alone", "PROG 0\n", CARD_LISTING_STRICT, 0},
      {"count 100", "PROG 100\n" + steps(100), CARD_LISTING_STRICT, 100},
      {"count 101", "PROG 101\n" + steps(101), CARD_LISTING_STRICT, -1},
      {"3 steps then a CARD section", "PROG 3\n" + steps(3) + "CARD free text\nmore\n", CARD_LISTING_STRICT, 3},
      {"4 steps for a count of 3", "PROG 3\n" + steps(4) + "CARD x\n", CARD_LISTING_STRICT, -1},
      {"HELP taken as a step before the count", "PROG 3\n" + steps(2) + "HELP\n", CARD_LISTING_STRICT, -1},
      {"CARDS opens no section", "PROG 1\n35 01\nCARDS\n", CARD_LISTING_STRICT, -1},
      {"numbered steps and CR LF", "PROG 2\r\n001: 35 01\r\n002:32\r\n", CARD_LISTING_STRICT, 2},
      {"blank lines anywhere", "\n\nPROG 1\n\n  71  \n\n", CARD_LISTING_STRICT, 1},
      {"no header", steps(2), CARD_LISTING_STRICT, -1},
      {"header without a digit", "PROG x\n", CARD_LISTING_STRICT, -1},
      {"header with text after the count", "PROG 1 steps\n71\n", CARD_LISTING_STRICT, -1},
      {"unknown key code", "PROG 1\n99\n", CARD_LISTING_STRICT, -1},
      {"step of 16 bytes", "PROG 1\n35              01\n", CARD_LISTING_STRICT, -1},
      {"lenient without header", steps(5, "71") + "DATA\n1\n", CARD_LISTING_LENIENT, 5},
      {"lenient 100 steps", steps(100), CARD_LISTING_LENIENT, 100},
      {"lenient 101 steps", steps(101), CARD_LISTING_LENIENT, -1},
      {"lenient header count not kept", "PROG 7\n71\n", CARD_LISTING_LENIENT, 1},
      {"line of 255 bytes", "PROG 1\n71" + std::string(253, ' ') + "\n", CARD_LISTING_STRICT, -1},
      {"line of 254 bytes", "PROG 1\n71" + std::string(252, ' ') + "\n", CARD_LISTING_STRICT, 1},
  };
  for (const row_t& r : rows) {
    uint8_t codes[HP65_CARD_STEPS];
    int count = -7;
    bool ok = parse_card_listing(r.text.c_str(), codes, &count, r.mode);
    EXPECT_EQ(ok ? count : -1, r.count) << r.name;
  }
  uint8_t codes[HP65_CARD_STEPS];
  int count = 0;
  ASSERT_TRUE(parse_card_listing("PROG 3\n001: 35 01\n32\n41\n", codes, &count, CARD_LISTING_STRICT));
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 12);
  EXPECT_EQ(codes[2], 62);
  std::string big = "PROG 0\n" + std::string(HP65_CARD_TEXT_MAX, '\n');
  EXPECT_FALSE(parse_card_listing(big.c_str(), codes, &count, CARD_LISTING_STRICT));
  big.resize(HP65_CARD_TEXT_MAX);
  EXPECT_TRUE(parse_card_listing(big.c_str(), codes, &count, CARD_LISTING_STRICT));
}

TEST(Hp65CardText, AProtectLineOnlyAtTheStart) {
  EXPECT_TRUE(hp65_card_text_valid("PROTECT\nPROG 1\n71\n"));
  EXPECT_TRUE(hp65_card_text_valid("PROG 0\n"));
  EXPECT_FALSE(hp65_card_text_valid("PROG 0\nPROTECT\n"));
  EXPECT_FALSE(hp65_card_text_valid("PROTECT PROG 0\n"));
  EXPECT_FALSE(hp65_card_text_valid(nullptr));
}

TEST(Hp65CardLabel, ReadsTheCardSlotElementAfterTheLabelLine) {
  auto read = [](const std::string& text, card_info_t* info) {
    return hp65_card_read_label_memory(text.data(), text.size(), info);
  };
  card_info_t info{};
  info.side = 1;
  EXPECT_TRUE(read("PROG 0\n", &info));  // no label: nothing changes
  EXPECT_EQ(info.title[0], 0);
  ASSERT_TRUE(read(std::string("PROG 0\nCARD VL-LABEL\r\n") + label + "\n", &info));
  EXPECT_STREQ(info.title, "Moon");
  EXPECT_EQ(info.clipped, 1);
  EXPECT_EQ(info.labelled, 1);

  std::string head = std::string("PROG 0\nCARD VL-LABEL\n") + label;
  card_info_t other{};
  EXPECT_TRUE(read(head + std::string(HP65_CARD_LABEL_MAX - 1 - strlen(label), ' '), &other));
  EXPECT_FALSE(read(head + std::string(HP65_CARD_LABEL_MAX - strlen(label), ' '), &other));
  EXPECT_FALSE(read("PROG 0\nCARD VL-LABEL\n<other/>\n", &other));
  EXPECT_FALSE(read("PROG 0\nCARD VL-LABEL\n<!DOCTYPE card-slot []>" + std::string(label), &other));
  EXPECT_FALSE(read("PROG 0\nCARD VL-LABEL\n" + std::string(label).substr(0, 40), &other));
  // The label line must start within the first 64 KiB.
  EXPECT_FALSE(read("PROG 0\n" + std::string(HP65_CARD_TEXT_MAX, '\n') + "CARD VL-LABEL\n" + label, &other));
  EXPECT_TRUE(read("PROG 0\n" + std::string(HP65_CARD_TEXT_MAX - 7, '\n') + "CARD VL-LABEL\n" + label, &other));
}
