// The text checks of card titles, labels and ids.
#include <gtest/gtest.h>

#include <string>

#include "peripherals/cards/card_text.h"

namespace {

TEST(CardText, Utf8TextValid) {
  // The capacity counts bytes with the closing NUL, not characters. With non_empty set, the empty
  // text is refused.
  struct row_t {
    std::string text;
    size_t capacity;
    bool non_empty;
    bool valid;
  } rows[] = {
      {"", 8, false, true},
      {"", 8, true, false},
      {"1234567", 8, true, true},      // 7 bytes and the NUL fit in 8
      {"12345678", 8, true, false},    // the NUL does not
      {"a\tb\nc\rd", 16, false, true},
      {"\x1f", 8, false, false},
      {"\xc2\x80", 8, false, true},    // U+0080
      {"\xc1\xbf", 8, false, false},   // overlong
      {"\xe0\xa0\x80", 8, false, true},
      {"\xe0\x9f\xbf", 8, false, false},
      {"\xed\x9f\xbf", 8, false, true},  // U+D7FF
      {"\xed\xa0\x80", 8, false, false}, // U+D800
      {"\xef\xbf\xbd", 8, false, true},  // U+FFFD
      {"\xef\xbf\xbe", 8, false, false}, // U+FFFE
      {"\xf4\x8f\xbf\xbf", 8, false, true},
      {"\xf4\x90\x80\x80", 8, false, false},
      {"\xe2\x82", 8, false, false},
  };
  // The byte rows sit on both sides of a limit: E0 9F BF would be U+07FF in three bytes where two
  // are enough, F4 90 80 80 would be U+110000, just past the last code point, and E2 82 stops
  // before its third byte.
  for (const row_t& row : rows)
    EXPECT_EQ(utf8_text_valid(row.text.c_str(), row.capacity, row.non_empty), row.valid) << row.text << " " << row.capacity;
  // Null is refused even where an empty text is allowed.
  EXPECT_FALSE(utf8_text_valid(nullptr, 8, false));
}

// The second argument raises the limit from two lines to three. A line of 39 characters passes and
// one of 40 does not.
TEST(CardText, LabelLinesAndWidth) {
  EXPECT_TRUE(card_label_valid("DATE\nDAY", false));
  EXPECT_FALSE(card_label_valid("A\nB\nC", false));
  EXPECT_TRUE(card_label_valid("A\nB\nC", true));
  EXPECT_FALSE(card_label_valid("A\nB\nC\nD", true));
  EXPECT_TRUE(card_label_valid(std::string(39, 'x').c_str(), false));
  EXPECT_FALSE(card_label_valid(std::string(40, 'x').c_str(), false));
  EXPECT_TRUE(card_label_valid("", false));
}

}  // namespace
