// HP-65 card texts: the text the slot and state files keep, and the label
// after the "CARD VL-LABEL" line.
#include <gtest/gtest.h>

#include <string>

#include "peripherals/cards/hp65_card.h"

namespace {

const char* const label =
    "<card-slot model=\"65\" pac=\"\" id=\"\" file=\"\" name=\"\" side=\"1\" clipped=\"1\" labelled=\"1\" "
    "title=\"Moon\" A=\"a\" B=\"\" C=\"\" D=\"\" E=\"\"/>";

}  // namespace

// PROTECT has to be a line of its own and come before the PROG line.
TEST(Hp65CardText, AProtectLineOnlyAtTheStart) {
  EXPECT_TRUE(hp65_card_text_valid("PROTECT\nPROG 1\n71\n"));
  EXPECT_TRUE(hp65_card_text_valid("PROG 0\n"));
  EXPECT_FALSE(hp65_card_text_valid("PROG 0\nPROTECT\n"));
  EXPECT_FALSE(hp65_card_text_valid("PROTECT PROG 0\n"));
  EXPECT_FALSE(hp65_card_text_valid(nullptr));
}

TEST(Hp65CardLabel, ReadsTheCardSlotElementAfterTheLabelLine) {
  // Passes the length along, so the bounds tested below are counts of bytes.
  auto read = [](const std::string& text, card_info_t* info) {
    return hp65_card_read_label_memory(text.data(), text.size(), info);
  };
  card_info_t info{};
  info.side = 1;
  // True means that nothing was wrong, not that a label was found.
  EXPECT_TRUE(read("PROG 0\n", &info));  // no label: nothing changes
  EXPECT_EQ(info.title[0], 0);
  ASSERT_TRUE(read(std::string("PROG 0\nCARD VL-LABEL\r\n") + label + "\n", &info));
  EXPECT_STREQ(info.title, "Moon");
  EXPECT_EQ(info.clipped, 1);
  EXPECT_EQ(info.labelled, 1);

  std::string head = std::string("PROG 0\nCARD VL-LABEL\n") + label;
  card_info_t other{};
  // The limit covers the element and what follows it: blanks up to HP65_CARD_LABEL_MAX - 1 bytes
  // pass, and one more is refused.
  EXPECT_TRUE(read(head + std::string(HP65_CARD_LABEL_MAX - 1 - strlen(label), ' '), &other));
  EXPECT_FALSE(read(head + std::string(HP65_CARD_LABEL_MAX - strlen(label), ' '), &other));
  EXPECT_FALSE(read("PROG 0\nCARD VL-LABEL\n<other/>\n", &other));
  EXPECT_FALSE(read("PROG 0\nCARD VL-LABEL\n<!DOCTYPE card-slot []>" + std::string(label), &other));
  // Cut after 40 characters, the element is never closed and cannot be parsed.
  EXPECT_FALSE(read("PROG 0\nCARD VL-LABEL\n" + std::string(label).substr(0, 40), &other));
  // The label line must start within the first 64 KiB.
  EXPECT_FALSE(read("PROG 0\n" + std::string(HP65_CARD_TEXT_MAX, '\n') + "CARD VL-LABEL\n" + label, &other));
  EXPECT_TRUE(read("PROG 0\n" + std::string(HP65_CARD_TEXT_MAX - 7, '\n') + "CARD VL-LABEL\n" + label, &other));
}
