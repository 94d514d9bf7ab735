// Display text read back from display words, by platform.
#include <gtest/gtest.h>

#include <vector>

#include "core/nut/display_text.h"
#include "core/sim/arch.h"

namespace {

// Checks how raw display words become text on three platforms. Each row gives the platform,
// whether a character generator is passed, the words and the expected string; the parameterised
// test decodes them into a local buffer and compares. The rows that use code() rely on chargen()
// adding the same 0x100, so the two must change together.
struct text_case_t {
  const char* what;
  int32_t platform;
  bool with_chargen;
  std::vector<uint64_t> words;
  const char* text;
};

// A generator whose pattern of code k is k + 0x100 (the blank 0x20: 0).
const uint64_t* chargen() {
  static uint64_t table[256];
  for (int k = 0; k < 256; k++) table[k] = k == 0x20 ? 0 : (uint64_t)k + 0x100;
  return table;
}

// Folds the character to six bits before adding the generator's offset: 'A' (0x41) becomes 1, so
// its pattern is 0x101.
uint64_t code(char ch) { return ch == ' ' ? 0 : (uint64_t)(ch & 0x3f) + 0x100; }

// On the HP-41 rows 0x4000 adds a point, 0x14000 a colon and 0xC000 a comma; a blank with a point
// reads as the point alone.
const text_case_t cases[] = {
    {"HP-41 letters at their six-bit codes and punctuation", PLATFORM_COCONUT, true,
     {code('A'), code('B') | 0x4000, code('C') | 0x14000, code('D') | 0xC000 | 0x20000, code(' ') | 0x4000},
     "AB.C:D,."},
    {"HP-41 signs from the long list", PLATFORM_COCONUT, true, {code('='), code('?'), code('_')}, "=?_"},
    {"HP-41 unknown pattern", PLATFORM_COCONUT, true, {0x3fff}, "?"},
    {"HP-41 without a generator", PLATFORM_COCONUT, false, {63}, "?"},
    {"Voyager seven segments with point and comma", PLATFORM_VOYAGER, false, {64, 6 | 0x80, 91 | 0x180, 0, 0x20000},
     "-1.2,  "},
    {"Voyager running message", PLATFORM_VOYAGER, false, {0, 33, 98, 35, 35, 2, 35, 111 | 0x20000, 6}, " running1"},
    {"Voyager unknown pattern", PLATFORM_VOYAGER, false, {0x7f & ~1u}, "?"},
    {"Cricket colon with the short list", PLATFORM_CRICKET, true, {(0x100 + '1') | 0x14000}, "1:"},
};

// Names the case in gtest's messages.
void PrintTo(const text_case_t& c, std::ostream* os) { *os << c.what; }

class DisplayText : public ::testing::TestWithParam<text_case_t> {};

TEST_P(DisplayText, Decodes) {
  const text_case_t& t = GetParam();
  char out[DISPLAY_TEXT_MAX];
  display_text_decode(t.platform, t.with_chargen ? chargen() : nullptr, (int)t.words.size(), t.words.data(), out,
                      sizeof out);
  EXPECT_STREQ(out, t.text) << t.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayText, ::testing::ValuesIn(cases));

}  // namespace
