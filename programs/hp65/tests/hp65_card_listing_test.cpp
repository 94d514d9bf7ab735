// HP-65 card listings: the strict and lenient forms, their limits, and the
// PROG listing readers built on them.
#include <gtest/gtest.h>

#include <string>

#include "programs/hp65/hp65_card_listing.h"
#include "programs/keycode/hp65_prog_listing.h"

namespace {

// The default text is code 0; callers pass another one where the key matters.
std::string steps(int n, const char* step = "35 01") {
  std::string s;
  for (int i = 0; i < n; i++) s += std::string(step) + "\n";
  return s;
}

}  // namespace

// Each row gives a text, a mode and the resulting step count. The rows come in pairs around the
// limits: 100 and 101 steps, lines of 254 and 255 bytes. In the 255-byte row the text is "71" and
// 253 spaces, which shows that the line limit applies before trailing blanks are removed.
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
    // A value the parser does not produce, so a success that left count unset would show up as a
    // mismatch.
    int count = -7;
    bool ok = parse_card_listing(r.text.c_str(), codes, &count, r.mode);
    // All refusals become -1, so a row does not tell which rule refused its text.
    EXPECT_EQ(ok ? count : -1, r.count) << r.name;
  }
  uint8_t codes[HP65_CARD_STEPS];
  int count = 0;
  // Only the first step has a number, so this also shows that numbered and bare lines may be
  // mixed. The texts 35 01, 32 and 41 stand at 0, 12 and 62 in the code table.
  ASSERT_TRUE(parse_card_listing("PROG 3\n001: 35 01\n32\n41\n", codes, &count, CARD_LISTING_STRICT));
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 12);
  EXPECT_EQ(codes[2], 62);
  // The 7-byte header line and 65536 newlines exceed the limit by 7 bytes.
  std::string big = "PROG 0\n" + std::string(HP65_CARD_TEXT_MAX, '\n');
  EXPECT_FALSE(parse_card_listing(big.c_str(), codes, &count, CARD_LISTING_STRICT));
  // Cut to exactly the limit, the text is accepted: the remaining newlines are blank lines, which
  // add no steps to the declared 0.
  big.resize(HP65_CARD_TEXT_MAX);
  EXPECT_TRUE(parse_card_listing(big.c_str(), codes, &count, CARD_LISTING_STRICT));
}

// Both readers get the same texts, so each row shows where they differ. A missing header, or three
// steps under a count of 2, fails only the strict one; an unknown key code or a 101st step fails
// both.
TEST(Hp65ProgListing, StrictAndLenientReaders) {
  struct row_t {
    std::string text;
    int strict, lenient;  // step counts, -1: refused
  } rows[] = {
      {"PROG 3\n001: 23\n11\n24\n", 3, 3},
      {"PROG 0\n", 0, 0},
      {"23\n11\n24\nHELP\nfree text\n", -1, 3},
      {"PROG 2\n23\n11\n24\n", -1, 3},
      {"PROG 100\n" + steps(100, "84"), 100, 100},
      {steps(101, "84"), -1, -1},
      {"PROG 1\n99\n", -1, -1},
      {"PROG 1\n32\n", 1, 1},
  };
  for (const row_t& r : rows) {
    // Both readers write to this buffer, but only the returned counts are compared here; the codes
    // themselves are checked below.
    uint8_t codes[HP65_CARD_STEPS] = {};
    // The message is cut to 40 characters because some rows hold a hundred lines.
    EXPECT_EQ(hp65_parse_prog_listing(r.text.c_str(), codes), r.strict) << r.text.substr(0, 40);
    EXPECT_EQ(hp65_parse_prog_listing_lenient(r.text.c_str(), codes), r.lenient) << r.text.substr(0, 40);
  }
  // The step codes behind the texts: LBL, A, RTN; a "32" step is code 12, never 39.
  uint8_t codes[HP65_CARD_STEPS] = {};
  // Four different codes in a row show that the order is kept as well as the values.
  ASSERT_EQ(hp65_parse_prog_listing("PROG 4\n23\n11\n24\n32\n", codes), 4);
  EXPECT_EQ(codes[0], 43);
  EXPECT_EQ(codes[1], 30);
  EXPECT_EQ(codes[2], 42);
  EXPECT_EQ(codes[3], 12);
  // A null text and a null code buffer must each give -1 instead of being followed.
  EXPECT_EQ(hp65_parse_prog_listing(nullptr, codes), -1);
  EXPECT_EQ(hp65_parse_prog_listing_lenient("71\n", nullptr), -1);
}
