// UTF-8 decoding, advances with kerning and the composed U+2277, and the
// font engine's check hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "render/fonts/builtin_fonts.h"
#include "render/text/font_assert.h"
#include "render/text/text_measure.h"
#include "render/text/utf8.h"

namespace {

// Expected results of both decoders for one string: the code point returned and the number of
// bytes the cursor moves.
struct utf8_case_t {
  const char* text;
  uint32_t strict;
  int strict_advance;  // bytes utf8_next moves
  uint32_t lenient;
  int lenient_advance;
};

TEST(Utf8, DecodersTable) {
  // The strict decoder yields utf8_replacement for a malformed sequence and stops before the byte
  // that broke it. The lenient one just masks and shifts: C3 gives 3, 'A' masked to six bits gives
  // 1, and 3 << 6 | 1 is 0xC1. That literal is split in two because "\xC3A" would be read as a
  // single hex escape.
  const utf8_case_t cases[] = {
      {"A", 'A', 1, 'A', 1},
      {"\x7F", 0x7F, 1, 0x7F, 1},
      {"\xC3\xA9", 0xE9, 2, 0xE9, 2},
      {"\xE2\x89\xB7", 0x2277, 3, 0x2277, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, 0x1F600, 4},
      {"\x80", utf8_replacement, 1, 0x80, 1},          // stray continuation byte
      {"\xBF", utf8_replacement, 1, 0xBF, 1},
      {"\xF8\x80", utf8_replacement, 1, 0x0, 4 - 2},   // no such lead byte; lenient takes three more
      {"\xC3", utf8_replacement, 1, 0x03, 1},          // cut short by the NUL: cursor stays on it
      {"\xE2\x89", utf8_replacement, 2, 0x2 << 6 | 0x09, 2},
      {"\xC3" "A", utf8_replacement, 1, 0xC1, 2},      // not a continuation byte
      {"\xC0\x80", 0, 2, 0, 2},                        // overlong, not rejected here
      {"\xED\xA0\x80", 0xD800, 3, 0xD800, 3},          // a surrogate, not rejected here
  };
  for (const utf8_case_t& c : cases) {
    SCOPED_TRACE(c.text);
    const char* p = c.text;
    EXPECT_EQ(utf8_next(&p), c.strict);
    EXPECT_EQ(p - c.text, c.strict_advance);
    if (std::string(c.text) == "\xF8\x80") continue;  // lenient: F8 takes three bytes, one is the NUL
    const char* q = c.text;
    EXPECT_EQ(utf8_next_lenient(&q), c.lenient);
    EXPECT_EQ(q - c.text, c.lenient_advance);
  }
  // The second argument is a byte index and the result is the index of the next character: 1 + 3 =
  // 4 across the three-byte sign. A run of stray continuation bytes is skipped as a whole.
  EXPECT_EQ(utf8_skip("a\xE2\x89\xB7z", 1), 4u);
  EXPECT_EQ(utf8_skip("a\xE2\x89\xB7z", 0), 1u);
  EXPECT_EQ(utf8_skip("\x80\x80\x80z", 0), 3u);
}

// F0 announces four bytes but only one follows. The cursor has to stop on the NUL at offset 2, or
// a loop that ends on the NUL would run past the string.
TEST(Utf8, LenientNeverPassesTheNul) {
  const char text[] = "\xF0\x9F";
  const char* p = text;
  utf8_next_lenient(&p);
  EXPECT_EQ(p, text + 2);
  EXPECT_EQ(*p, 0);
}

TEST(TextMeasure, GreaterLessIsSixtyTwoHundredthsOfTheWiderSign) {
  const font_info_t* info = builtin_font_info(builtin_font_heros_regular);
  ASSERT_NE(info, nullptr);
  // g starts at -1 so that the later check for 0 proves it was written: the composed sign reports
  // no glyph of its own.
  int gt = 0, lt = 0, g = -1;
  const double wide = std::max(glyph_advance(info, '>', 0.5, &gt), glyph_advance(info, '<', 0.5, &lt));
  EXPECT_DOUBLE_EQ(glyph_advance(info, 0x2277, 0.5, &g), 0.62 * wide);
  EXPECT_EQ(g, 0);
  EXPECT_NE(gt, 0);
}

TEST(TextMeasure, KerningIsAddedBetweenExistingGlyphs) {
  const font_info_t* info = builtin_font_info(builtin_font_legend);
  ASSERT_NE(info, nullptr);
  const double scale = 0.05;
  const int a = stbtt_FindGlyphIndex(&info->tt, 'A'), v = stbtt_FindGlyphIndex(&info->tt, 'V');
  const int kern = stbtt_GetGlyphKernAdvance(&info->tt, a, v);
  // Without a kerning pair in the font the sum below would hold even if kerning were ignored.
  ASSERT_NE(kern, 0) << "the legend font kerns A V";
  const double plain = glyph_advance(info, 'A', scale, nullptr) + glyph_advance(info, 'V', scale, nullptr);
  // The kern value is in font units, so it needs the same scale as the advances.
  EXPECT_DOUBLE_EQ(text_advance_kerned(info, scale, "AV"), plain + kern * scale);
  // a missing glyph in between breaks the pair
  const double missing = glyph_advance(info, 0xE999, scale, nullptr);
  // The three escaped bytes are U+E999. Its advance is still added, but neither A nor V is kerned
  // against it or across it.
  EXPECT_DOUBLE_EQ(text_advance_kerned(info, scale, "A\xEE\xA6\x99V"), plain + missing);
}

TEST(TextMeasure, FontTextAdvanceAndCoverage) {
  const font_ref_t heros = builtin_font_bytes(builtin_font_heros_bold);
  const double at_10 = font_text_advance(heros, "HP-41", 10);
  EXPECT_GT(at_10, 10);
  // Doubling the size exactly doubles the advance, so no rounding to whole pixels may enter the
  // sum.
  EXPECT_DOUBLE_EQ(font_text_advance(heros, "HP-41", 20), 2 * at_10);
  const uint8_t junk[64] = {};
  // Bytes that are not a font give -1, which cannot be mistaken for a real width.
  EXPECT_EQ(font_text_advance(font_ref_t{junk, sizeof junk}, "x", 10), -1);
  EXPECT_TRUE(font_has_glyphs(heros, "SIN COS"));
  EXPECT_FALSE(font_has_glyphs(heros, "\xE4\xB8\xAD"));  // a CJK character
  EXPECT_FALSE(font_has_glyphs(heros, "A\xC3"));          // not UTF-8
  char message[96];
  const font_info_t* info = builtin_font_info(builtin_font_heros_bold);
  EXPECT_FALSE(font_check_text_glyphs(info, "A\xE4\xB8\xAD", message, sizeof message));
  EXPECT_STREQ(message, "font has no glyph for U+4E2D (or the text is not UTF-8)");
  EXPECT_FALSE(font_check_text_glyphs(info, "A\xFF", message, sizeof message));
  // A byte that does not decode is reported as the replacement character, hence the wording that
  // covers both causes.
  EXPECT_STREQ(message, "font has no glyph for U+FFFD (or the text is not UTF-8)");
  // U+2277 passes on > and < alone: the legend font has no U+2277 glyph
  EXPECT_TRUE(font_check_text_glyphs(builtin_font_info(builtin_font_legend), "x\xE2\x89\xB7y", message, sizeof message));
}

TEST(FontAssert, StrictValues) {
  struct value_case_t {
    const char* value;
    bool fatal;
  };
  // "00" and "no" count as fatal, so the value is compared as text and not read as a number or a
  // yes/no word.
  const value_case_t cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"00", true}, {"1", true}, {"no", true}};
  for (const value_case_t& c : cases) EXPECT_EQ(font_assert_value_is_fatal(c.value), c.fatal) << (c.value ? c.value : "unset");
}

#ifndef _WIN32
TEST(FontAssertDeathTest, FatalWhenAsked) {
  // In this style the child process runs the test binary afresh, and the environment change made
  // in the statement stays in that child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VL_STRICT_ASSERTS", "1", 1);
        font_assert_hook("x > 0", "font.c", 12);
        std::exit(0);
      },
      testing::KilledBySignal(SIGABRT), "font.c:12: check failed: x > 0");
}
#endif

}  // namespace
