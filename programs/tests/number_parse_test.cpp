// The number reader: grouping, the decimal separator, exponents, the display
// form and the limits on input and output.
#include <gtest/gtest.h>

#include <string>

#include "programs/number_parse.h"

namespace {

struct parse_case_t {
  const char* text;
  char separator;
  bool display;
  const char* result;  // none: refused
};

void expect_parse(const parse_case_t& c) {
  char out[64];
  bool ok = number_parse(c.text, c.separator, c.display, out, sizeof out);
  SCOPED_TRACE(std::string("\"") + c.text + "\" with '" + c.separator + "'" + (c.display ? " (display)" : ""));
  if (c.result) {
    EXPECT_TRUE(ok);
    EXPECT_STREQ(out, c.result);
  } else {
    EXPECT_FALSE(ok);
    EXPECT_STREQ(out, "");
  }
}

TEST(NumberParse, Grouping) {
  const parse_case_t cases[] = {
      {"1,234.5", '.', false, "1234.5"},
      {"1,234,567", '.', false, "1234567"},
      {"123,456", '.', false, "123456"},      // a first group of three
      {"1234,567", '.', false, nullptr},      // a first group of four
      {",123", '.', false, nullptr},          // a first group of none
      {"1,23", '.', false, nullptr},          // a later group of two
      {"1,2345", '.', false, nullptr},        // a later group of four
      {"1,,234", '.', false, nullptr},
      {"1,234,", '.', false, nullptr},
      {"1,23", ',', false, "1.23"},           // the same text with the other separator
      {"1,234.5", ',', false, nullptr},       // grouping only before the separator
      {"1.234,50", ',', false, "1234.50"},
      {"1.5,3", ',', false, nullptr},         // a first group then a short one
      {"-1,000", '.', false, "-1000"},
  };
  for (const parse_case_t& c : cases) expect_parse(c);
}

TEST(NumberParse, SeparatorSignsAndDigits) {
  const parse_case_t cases[] = {
      {"  -0.5\t", '.', false, "-0.5"},
      {"+7", '.', false, "7"},
      {"007", '.', false, "7"},
      {".5", '.', false, "0.5"},
      {"5.", '.', false, "5."},
      {"1.2500", '.', false, "1.2500"},       // trailing zeros kept
      {"-.", '.', false, nullptr},            // no digit
      {"", '.', false, nullptr},
      {"1.2.3", '.', false, nullptr},
      {"+-1", '.', false, nullptr},
      {"1 2", '.', false, nullptr},
      {"12a", '.', false, nullptr},
      {"1.5", 'x', false, nullptr},           // not a separator
  };
  for (const parse_case_t& c : cases) expect_parse(c);
}

TEST(NumberParse, ExponentsAreNormalised) {
  const parse_case_t cases[] = {
      {"12.5E1", '.', false, "1.25E2"},
      {"0.012E1", '.', false, "1.2E-1"},
      {"-1.5e-3", '.', false, "-1.5E-3"},
      {"100E+0", '.', false, "1E2"},
      {"1E999", '.', false, "1E999"},         // three exponent digits
      {"1E1000", '.', false, nullptr},        // four
      {"1E", '.', false, nullptr},
      {"1E-", '.', false, nullptr},
      {"0.00E5", '.', false, "0E0"},
      {"1,5E2", ',', false, "1.5E2"},
      {"1.5 03", '.', false, nullptr},        // blanks before the exponent only on a display
  };
  for (const parse_case_t& c : cases) expect_parse(c);
}

TEST(NumberParse, DisplayForm) {
  const parse_case_t cases[] = {
      {"1.2345 -03", '.', true, "1.2345E-3"},
      {"-1,5    12", ',', true, "-1.5E12"},
      {" 12_", '.', true, "12"},
      {"1.5  _", '.', true, "1.5"},           // the cursor and the blanks before it
      {"12_", '.', false, nullptr},           // the cursor only on a display
      {"_", '.', true, nullptr},
      {"1.5 E3", '.', true, nullptr},
      {"1.5 0003", '.', true, nullptr},
  };
  for (const parse_case_t& c : cases) expect_parse(c);
}

TEST(NumberParse, InputAndOutputLimits) {
  char out[200];
  const std::string longest = std::string(126, ' ') + "7";
  EXPECT_TRUE(number_parse(longest.c_str(), '.', false, out, sizeof out));
  EXPECT_STREQ(out, "7");
  EXPECT_FALSE(number_parse((" " + longest).c_str(), '.', false, out, sizeof out));  // 128 bytes

  char small[5];
  EXPECT_TRUE(number_parse("-1.5", '.', false, small, sizeof small));
  EXPECT_STREQ(small, "-1.5");
  EXPECT_FALSE(number_parse("-1.55", '.', false, small, sizeof small));  // one byte over
  EXPECT_STREQ(small, "");
  EXPECT_FALSE(number_parse(nullptr, '.', false, out, sizeof out));
}

}  // namespace
