// The display as a value: the radix state, the HP-41's ALPHA cursor, the
// 19C's extra display word, and the fit into the caller's buffer.
#include <gtest/gtest.h>

#include <string>

#include "core/chips/chip.h"
#include "instance/calc.h"
#include "instance/testsupport/hp41_display_calc.h"
#include "native/display_value.h"

namespace {

// Checks how display text becomes a number, a text, an empty value or a failure, along with the
// string written for it. Most tests are tables of rows that go through one helper, which fills a
// source structure by hand, so no calculator is needed. The last test takes the whole path
// instead: it sets the LCD text, annunciator and RAM of an HP-41 and asks the calculator for its
// value. Each step there builds on the machine state left by the one before.
struct value_row_t {
  const char* text;
  char radix;            // 'x': the radix state cannot be read
  bool alpha;
  const char* alpha_register;
  int result;
  const char* value;
};

// Runs one row and compares both the result code and the string. The string counts on failure too:
// refused rows expect "", so the function has to clear the buffer. The defaults leave out the
// model and display words, which only the 19C test needs.
void expect_value(const value_row_t& row, const char* model = nullptr, int skin_digits = 0,
                  const uint64_t* words = nullptr) {
  display_value_source_t source;
  source.radix_known = row.radix != 'x';
  source.radix = row.radix == 'x' ? 0 : row.radix;
  source.alpha = row.alpha;
  source.alpha_register = row.alpha_register;
  source.text = row.text;
  source.model = model;
  source.skin_digits = skin_digits;
  source.words = words;
  // ResultMustFitTheBuffer depends on this size: 127 characters and the NUL just fit, 128 do not.
  char buf[128];
  EXPECT_EQ(display_value_of(&source, buf, sizeof buf), row.result) << (row.text ? row.text : "none");
  EXPECT_STREQ(buf, row.value) << (row.text ? row.text : "none");
}

TEST(DisplayValue, NumbersAndTexts) {
  // Numbers come out in one form whatever the display showed: no group separators, '.' as the
  // point, and with an exponent one nonzero digit before the point. So 12.5E1 is 125 and becomes
  // 1.25E2, and 0.012E1 is 0.12 and becomes 1.2E-1.
  const value_row_t rows[] = {
      {" 1,234.50 ", '.', false, nullptr, DISPLAY_VALUE_NUMBER, "1234.50"},
      {"1.234,50", ',', false, nullptr, DISPLAY_VALUE_NUMBER, "1234.50"},
      {"-1.2345 -03", '.', false, nullptr, DISPLAY_VALUE_NUMBER, "-1.2345E-3"},
      {"12.5E1", '.', false, nullptr, DISPLAY_VALUE_NUMBER, "1.25E2"},
      {"0.012E1", '.', false, nullptr, DISPLAY_VALUE_NUMBER, "1.2E-1"},
      {"12_", '.', false, nullptr, DISPLAY_VALUE_NUMBER, "12"},
      {"Error", '.', false, nullptr, DISPLAY_VALUE_TEXT, "Error"},
      {"1,23", '.', false, nullptr, DISPLAY_VALUE_TEXT, "1,23"},   // does not parse: as shown
      {"1.5", 0, false, nullptr, DISPLAY_VALUE_TEXT, "1.5"},       // radix not shown: a point stays text
      {"1,5", 0, false, nullptr, DISPLAY_VALUE_TEXT, "1,5"},
      {"0015", 0, false, nullptr, DISPLAY_VALUE_NUMBER, "15"},     // no point: read with '.'
      {" \t  ", '.', false, nullptr, DISPLAY_VALUE_EMPTY, ""},
      {"", ',', true, "", DISPLAY_VALUE_EMPTY, ""},
      {"1.5", 'x', false, nullptr, DISPLAY_VALUE_FAILED, ""},      // radix state unknown
      {nullptr, '.', false, nullptr, DISPLAY_VALUE_FAILED, ""},    // no display text
  };
  for (const value_row_t& row : rows) expect_value(row);
}

TEST(DisplayValue, Hp41AlphaCursor) {
  // The trailing '_' is dropped as a cursor only when the text before it is the end of the ALPHA
  // register; otherwise it may be a real character and stays. With "LO_" the register ends in LO,
  // so "LO" is left.
  const value_row_t rows[] = {
      {"HELLO_", '.', true, "HELLO", DISPLAY_VALUE_TEXT, "HELLO"},
      {"HELLO_", '.', true, "HELL", DISPLAY_VALUE_TEXT, "HELLO_"},
      {"LO_", '.', true, "ABCDEFGHIJKLMNOPQRSHELLO", DISPLAY_VALUE_TEXT, "LO"},  // the end of a longer ALPHA
      {"ELLO_", '.', true, "HELLOHELLOX", DISPLAY_VALUE_TEXT, "ELLO_"},        // not its end
      {"_", '.', true, "", DISPLAY_VALUE_EMPTY, ""},
      {"_", '.', true, "HELLO", DISPLAY_VALUE_TEXT, "_"},
      {"HELLO_", '.', true, nullptr, DISPLAY_VALUE_TEXT, "HELLO_"},       // ALPHA not read
      {"  12 ", '.', true, "12", DISPLAY_VALUE_TEXT, "12"},               // alpha is never a number
      {"HELLO", ',', true, "HELLO", DISPLAY_VALUE_TEXT, "HELLO"},
  };
  for (const value_row_t& row : rows) expect_value(row);
}

TEST(DisplayValue, The19cExtraWordOnlyMayShowItsAnnunciator) {
  uint64_t words[15] = {};
  const value_row_t number = {"1.5", '.', false, nullptr, DISPLAY_VALUE_NUMBER, "1.5"};
  const value_row_t refused = {"1.5", '.', false, nullptr, DISPLAY_VALUE_FAILED, ""};
  // Word 13 lies just past a 13-digit skin, which shows words 0 to 12. Bit 17 alone is accepted
  // there; with bit 0 also set, the word holds something the skin cannot show, and the value is
  // refused. The model name matches in either case, and other models are not checked.
  words[13] = 0x20000;
  expect_value(number, "19c", 13, words);
  words[13] = 0x20001;
  expect_value(refused, "19c", 13, words);
  expect_value(refused, "19C", 12, words);
  expect_value(number, "19c", 14, words);  // the skin shows the word itself
  expect_value(number, "29c", 13, words);
}

TEST(DisplayValue, ResultMustFitTheBuffer) {
  const std::string longest(127, 'A');
  const value_row_t fits = {longest.c_str(), '.', false, nullptr, DISPLAY_VALUE_TEXT, longest.c_str()};
  expect_value(fits);
  const std::string over(128, 'A');
  const value_row_t refused = {over.c_str(), '.', false, nullptr, DISPLAY_VALUE_FAILED, ""};
  expect_value(refused);

  display_value_source_t source;
  source.radix_known = true;
  source.radix = '.';
  source.text = "-1.5";
  // "-1.5" takes four characters and the NUL, so five bytes are enough. Told of only four, the
  // function fails and leaves an empty string, not a shortened number that could pass for a real
  // one.
  char small[5];
  EXPECT_EQ(display_value_of(&source, small, sizeof small), DISPLAY_VALUE_NUMBER);
  EXPECT_STREQ(small, "-1.5");
  EXPECT_EQ(display_value_of(&source, small, 4), DISPLAY_VALUE_FAILED);
  EXPECT_STREQ(small, "");
}

TEST(DisplayValue, FromAnHp41) {
  calc_t* calc = hp41_display_calc();
  ASSERT_NE(calc, nullptr);
  chip_t* lcd = sim_find_chip(calc->sim, "Coconut LCD");
  ASSERT_NE(lcd, nullptr);
  char value[128];

  // ALPHA entry of HELLO: the cursor goes only when ALPHA holds the text.
  hp41_display_show(calc, "HELLO_");
  ASSERT_TRUE(write_chip_register_by_name(calc->sim, lcd, "ann", 0, 1));
  // The register holds one ASCII code per byte with the last character lowest: 48 45 4C 4C 4F is
  // HELLO.
  hp41_display_set_ram(calc, 5, 0x48454C4C4Full);  // "HELLO"
  EXPECT_EQ(calc_display_value(calc, value, sizeof value), DISPLAY_VALUE_TEXT);
  EXPECT_STREQ(value, "HELLO");
  hp41_display_set_ram(calc, 5, 0x48454C4Cull);  // "HELL"
  EXPECT_EQ(calc_display_value(calc, value, sizeof value), DISPLAY_VALUE_TEXT);
  EXPECT_STREQ(value, "HELLO_");

  // A number: flag 28 clear makes ',' the decimal point.
  ASSERT_TRUE(write_chip_register_by_name(calc->sim, lcd, "ann", 0, 0));
  hp41_display_show(calc, " 1,5");
  EXPECT_EQ(calc_display_value(calc, value, sizeof value), DISPLAY_VALUE_NUMBER);
  EXPECT_STREQ(value, "1.5");
  // Flags count down from bit 55 of the 56-bit register, so flag 28 is bit 55 - 28 = 27. With it
  // set, ',' separates groups of three digits, and the single 5 after it no longer makes a number.
  hp41_display_set_ram(calc, 14, 1ull << 27);
  EXPECT_EQ(calc_display_value(calc, value, sizeof value), DISPLAY_VALUE_TEXT);  // a short group
  EXPECT_STREQ(value, "1,5");
  calc_free(calc);

  EXPECT_EQ(calc_display_value(nullptr, value, sizeof value), DISPLAY_VALUE_FAILED);
}

}  // namespace
