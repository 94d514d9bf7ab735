/*
 * Checks the helpers that turn register values, style names, numbers and mnemonics into text or
 * back, mostly through tables of input and expected result. No simulator is created; the style
 * tests need just the processors' operation tables. The selected mnemonic style outlives a single
 * call, so the test that touches it makes sure it ends unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/debug/disasm_style.h"
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"
#include "debugger/cpu_report.h"
#include "debugger/nut_code_lines.h"
#include "debugger/text_helpers.h"
#include "debugger/voyager_display.h"

namespace {

// A value is read as 14 digits: sign, ten mantissa digits, exponent sign, two exponent digits. A
// negative exponent is in tens complement: 995 means 95 - 100 = -5. What fits neither a number nor
// permitted text comes back as raw hex.
TEST(RegisterText, HpRegisterTextVectors) {
  struct {
    uint64_t value;
    // Permits the text reading of a value whose first digit is 1. Without it the same value is
    // raw, since 1 is no valid sign.
    bool alpha;
    const char* text;
  } rows[] = {
      {0x10414200000000ull, true, "\"AB\""},
      {0x10414200000000ull, false, "raw 0x10414200000000"},  // sign digit 1
      {0x01234567890005ull, false, "1.234567890e+05"},
      {0x01234567890995ull, false, "1.234567890e-05"},
      {0x91234567890005ull, false, "-1.234567890e+05"},
      {0x00000000000000ull, false, "0.000000000e+00"},
      {0x0123456789A005ull, false, "raw 0x0123456789A005"},  // a digit above 9
      {0x01234567890505ull, false, "raw 0x01234567890505"},  // exponent sign 5
      {0x81234567890005ull, false, "raw 0x81234567890005"},  // sign 8
      {0x10001F7E000000ull, true, "\"?~\""},  // outside 32-126 shown as ?, zero bytes left out
      {0x20414200000000ull, true, "raw 0x20414200000000"},   // not an ALPHA marker
  };
  for (const auto& row : rows) {
    char text[64];
    hp_register_text(row.value, row.alpha, text);
    EXPECT_STREQ(text, row.text) << std::hex << row.value;
  }
}

// Here a nibble 15 may end the mantissa early: 912F...002 has sign 9, digits 1 and 2 and exponent
// 2, giving -1.2e+02. The exponent 999 is 99 - 100 = -1.
TEST(RegisterText, BcdRegisterText) {
  struct {
    uint64_t value;
    const char* text;
  } rows[] = {
      {0x01234500000999ull, "1.234500000e-01"},
      {0x0123A500000999ull, "raw 0x0123A500000999"},
      {0x912F0000000002ull, "-1.2e+02"},  // a nibble 15 ends the mantissa
      {0x0F000000000000ull, "raw 0x0F000000000000"},  // but not as the first digit
      {0x51234500000000ull, "raw 0x51234500000000"},
  };
  for (const auto& row : rows) {
    char text[64];
    bcd_register_text(row.value, text);
    EXPECT_STREQ(text, row.text) << std::hex << row.value;
  }
}

TEST(ValueFormats, FiveFormatsOf56And48BitValues) {
  struct {
    uint64_t value;
    // w counts hex digits, not bits: 14 for 56 bits, 12 for 48. Format 3 splits 14 digits as 1,
    // 10, 1 and 2 but leaves 12 in one piece; format 4 adds the bytes as characters, with a dot
    // for 00 and 7F.
    int w, format;
    const char* text;
  } rows[] = {
      {0x0123456789ABCDull, 14, 0, "0123456789ABCD"},
      {0x0123456789ABCDull, 14, 1, "0 1 2 3 4 5 6 7 8 9 A B C D"},
      {0x0123456789ABCDull, 14, 2, "01 23 45 67 89 AB CD"},
      {0x0123456789ABCDull, 14, 3, "0 123456789A B CD"},
      {0x123456789ABCull, 12, 3, "123456789ABC"},
      {0x0041424300007Full, 14, 4, "0041424300007F |.ABC...|"},
      {0x414243444546ull, 12, 4, "414243444546 |ABCDEF|"},
  };
  for (const auto& row : rows) {
    char text[64];
    value_format_text(row.value, row.w, row.format, text);
    EXPECT_STREQ(text, row.text) << row.format;
  }
  EXPECT_STREQ(value_format_name(3), "BCD fields");
  EXPECT_EQ(value_format_name(5), nullptr);
}

TEST(Dialects, KeysLabelsParsingAndSupport) {
  EXPECT_EQ(mnemonic_style_count(), 4);
  EXPECT_STREQ(mnemonic_style_key(2), "mcode");
  // The four styles have indexes 0 to 3. Past the end, key and description fall back to the
  // default style instead of returning null.
  EXPECT_STREQ(mnemonic_style_key(4), "vantrel");
  EXPECT_STREQ(mnemonic_style_description(3), "ZENCODE / ZENROM (Zengrange)");
  EXPECT_STREQ(mnemonic_style_description(9), "Vantrel (default)");
  // Starts outside the valid range, so the 3 below must have come from the parser. Case is
  // ignored, but a mere prefix such as "zen" is no match.
  int i = -1;
  EXPECT_TRUE(mnemonic_style_parse("ZenCode", &i));
  EXPECT_EQ(i, 3);
  EXPECT_FALSE(mnemonic_style_parse("", &i));
  EXPECT_FALSE(mnemonic_style_parse("zen", &i));
  EXPECT_FALSE(mnemonic_style_supported(woodstock_processor_ops(), MNEMONIC_MCODE));
  EXPECT_TRUE(mnemonic_style_supported(nut_processor_ops(), MNEMONIC_ZENCODE));
  EXPECT_FALSE(mnemonic_style_supported(nut_processor_ops(), 4));
  int before = mnemonic_style_get();
  // An index out of range is ignored and the current style stays.
  mnemonic_style_set(7);
  EXPECT_EQ(mnemonic_style_get(), before);
}

// The parser accepts values up to FFFF: octal 177777 is 65535 and passes, 200000 is 65536 and
// fails. A trailing blank or a digit outside the base refuses the whole text.
TEST(SmallHelpers, ParseUnsignedFormatHeadTrimAndBits) {
  struct {
    const char* text;
    int base;
    bool ok;
    uint32_t value;
  } rows[] = {{"FFFF", 16, true, 0xFFFF}, {"10000", 16, false, 0}, {"ffff", 16, true, 0xFFFF},
              {"177777", 8, true, 0xFFFF}, {"200000", 8, false, 0}, {"8", 8, false, 0},
              {"", 16, false, 0},          {"12 ", 16, false, 0},   {"g", 16, false, 0}};
  for (const auto& row : rows) {
    uint32_t v = 0;
    EXPECT_EQ(parse_unsigned(row.text, row.base, &v), row.ok) << row.text;
    if (row.ok) {
      EXPECT_EQ(v, row.value) << row.text;
    }
  }
  char head[8];
  EXPECT_EQ(format_head("gosub %s", head, sizeof head), 5u);
  EXPECT_STREQ(head, "gosub");
  // With no % the operand stays in the head: seven characters and the terminator fill the buffer
  // exactly.
  EXPECT_EQ(format_head("a=a+1 w", head, sizeof head), 7u);
  // The result is the length stored, not the length wanted: size 4 leaves room for three
  // characters.
  EXPECT_EQ(format_head("golong %s", head, 4), 3u);
  EXPECT_STREQ(head, "gol");
  char text[16] = "  a b  ";
  trim_blanks_in_place(text);
  EXPECT_STREQ(text, "a b");
  // 0x2005 has bits 13, 2 and 0 set. Each position from 13 down to 0 shows its number as a hex
  // digit, or a dash when clear: 14 characters, which fit text with the terminator.
  bits_text(0x2005, 13, 0, text);
  EXPECT_STREQ(text, "D----------2-0");
  EXPECT_TRUE(text_equal("x", "x"));
  EXPECT_FALSE(text_equal("x", "y"));
}

}  // namespace
