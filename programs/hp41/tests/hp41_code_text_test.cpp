// HP-41 instruction lengths, scanner classes, decoded texts and the line
// assembler, from literal bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_usercode.h"
#include "programs/hp41/testsupport/hp41_test_ram.h"

namespace {

// Decodes the first instruction of a hex string. The append sign comes back as a leading byte
// 0x01, which is rewritten as "|-" so that the expected texts stay printable.
std::string text_of(const std::string& hex, size_t* length = nullptr) {
  std::vector<uint8_t> b = hp41_hex(hex);
  char text[128];
  size_t n = 0;
  hp41_instruction_text(b.data(), b.size(), 0, &n, text, sizeof text);
  if (length) *length = n;
  std::string s = text;
  if (!s.empty() && s[0] == 0x01) s = "|-" + s.substr(1);
  return s;
}

// Turns a refused line into the word "error", so one table can hold both good and bad input.
// Otherwise the bytes are joined as upper-case hex with single spaces, the form the expected
// column must use.
std::string bytes_of(const char* line) {
  uint8_t out[HP41_LINE_BYTES];
  int n = hp41_parse_line(line, out, nullptr);
  if (n < 0) return "error";
  std::string s;
  char tmp[4];
  for (int i = 0; i < n; i++) {
    snprintf(tmp, sizeof tmp, i ? " %02X" : "%02X", out[i]);
    s += tmp;
  }
  return s;
}

// Length 0 marks an instruction that is cut off. 1D F3 41 gives 0 because F3 promises three
// characters and one is there, while 1E 05 gives 1 because 05 is no text header and so belongs to
// the next instruction. C0 00 F2 00 41 gives 5: three bytes, then the two that F2 counts.
TEST(Hp41Code, Lengths) {
  const struct {
    const char* hex;
    size_t length;
  } rows[] = {
      {"00", 1},          {"1D", 1},          {"1D F0", 2},          {"1D F3 41 42 43", 5}, {"1D F3 41", 0},
      {"1E 05", 1},       {"90 05", 2},       {"90", 0},             {"B1 00", 2},          {"C0 00", 0},
      {"C0 00 0D", 3},    {"C0 00 F0", 3},    {"C0 00 F2 00 41", 5}, {"CE 73", 2},          {"D0 00 0F", 3},
      {"E0 00", 0},       {"F0", 1},          {"F2 41 42", 3},       {"F2 41", 0},          {"8F", 1},
  };
  for (const auto& r : rows) {
    std::vector<uint8_t> b = hp41_hex(r.hex);
    EXPECT_EQ(hp41_instruction_length(b.data(), 0, b.size()), r.length) << r.hex;
  }
  std::vector<uint8_t> digits = hp41_hex("11 1A 12 1B 1C 13 61");
  // The first six bytes are digit entry (0x10 to 0x1C) and 61 is not, so the step stops at 6.
  // Taking the seventh byte in makes two steps, and an empty range is no step at all.
  EXPECT_EQ(hp41_step_length(digits.data(), 0, digits.size()), 6u);
  EXPECT_TRUE(hp41_is_single_step(digits.data(), 6));
  EXPECT_FALSE(hp41_is_single_step(digits.data(), 7));
  EXPECT_FALSE(hp41_is_single_step(digits.data(), 0));
}

// In a label, the count in the third byte covers the key: after F3 come one key byte (13) and two
// characters (7 7), and the following 61 is back to class 1. After 1D the count covers characters
// alone, so F2 is followed by two of class 7.
TEST(Hp41Code, ScannerClasses) {
  const struct {
    const char* hex;
    const char* classes;
  } rows[] = {
      {"1D F0", "8 7"},                    // 0xF0 starts a new text, nothing pending
      {"1D F2 41 42 61", "8 7 7 7 1"},     // alpha GTO name
      {"C0 00 F0 61", "9 10 11 1"},        // label with an empty name
      {"C0 00 F3 00 41 42 61", "9 10 11 13 7 7 1"},
      {"C0 00 0D 90 05", "9 10 12 2 3"},
      {"D0 00 05 B3 00", "4 5 6 14 15"},
      {"F1 7F 20", "7 7 1"},
  };
  for (const auto& r : rows) {
    std::vector<uint8_t> b = hp41_hex(r.hex);
    // The state carries over from byte to byte, so each row needs a zeroed one, or text still
    // pending from one row would change the classes of the next.
    hp41_scan_state_t s = {0, 0};
    std::string got;
    for (uint8_t x : b) got += (got.empty() ? "" : " ") + std::to_string(hp41_scan_byte(&s, x));
    EXPECT_EQ(got, r.classes) << r.hex;
  }
}

// Bit 7 of an operand has several meanings here: 9C 85 is indirect through 05, AE 05 and AE 85
// differ as GTO and XEQ, and E0 00 E6 reads the same as E0 00 66. Short jumps hold the label plus
// one in the low digit, so BF is GTO 14. Bytes that form no known instruction come out as plain
// hex.
TEST(Hp41Code, DecodedTexts) {
  const struct {
    const char* hex;
    const char* text;
  } rows[] = {
      {"9C 05", "FIX 5"},          {"9C 85", "FIX IND 05"},   {"90 66", "RCL a"},        {"CF 66", "LBL A"},
      {"AE 05", "GTO IND 05"},     {"AE 85", "XEQ IND 05"},   {"01", "LBL 00"},          {"2F", "RCL 15"},
      {"3A", "STO 10"},            {"40", "+"},               {"8F", "ADV"},             {"47", "SIGMA+"},
      {"99 05", "SIGREG 05"},      {"91 73", "STO X"},        {"92 7A", "ST+ |-"},       {"93 7B", "ST- a"},
      {"CE 74", "X<> L"},          {"B1 00", "GTO 00"},       {"BF 23", "GTO 14"},       {"D0 00 0F", "GTO 15"},
      {"E0 00 66", "XEQ A"},       {"E0 00 E6", "XEQ A"}, {"A6 41", "ALENG"},         {"A7 54", "PRX"},
      {"A0 01", "XROM 00,01"},     {"C0 00 0D", "END"},       {"C0 00 2D", ".END."},     {"C0 00 F0", "C0 00 F0"},
      {"C0 00 F5 00 41 5E 7E 0D", "LBL \"A↑Σ∡\""},          {"C0 00 F3 7F 41 42", "|-\"AB\""},
      {"C0 00 F3 05 41 42", "C0 00 F3 05 41 42"},          {"1D F2 41 05", "GTO \"A?\""},
      {"1E F1 42", "XEQ \"B\""},  {"1F F1 42", "1F F1 42"},  {"F0", "\"\""},             {"F3 41 7F 09", "\"A??\""},
      {"F3 7F 41 42", "|-\"AB\""}, {"11 1A 12 1B 1C 13", "1.2 E-3"}, {"1B 18", "E8"}, {"1B 1C 13", "E-3"}, {"00", "00"},        {"1D", "1D"},
      {"B0 00", "B0 00"},          {"9C", "9C"},
  };
  for (const auto& r : rows) EXPECT_EQ(text_of(r.hex), r.text) << r.hex;
  size_t n = 0;
  EXPECT_EQ(text_of("F5 41 42", &n), "F5 41 42");
  EXPECT_EQ(n, 3u);  // a cut-off instruction takes the rest
  EXPECT_STREQ(hp41_char_name(13), "∡");
  EXPECT_STREQ(hp41_char_name(94), "↑");
  // These three bytes are U+FFFD in UTF-8.
  EXPECT_STREQ(hp41_char_name(128), "\xEF\xBF\xBD");
  EXPECT_STREQ(hp41_assembler_name(0), "%");
  EXPECT_NE(hp41_assembler_name(274), nullptr);
  // The rows run from 0 to 274, so 275 is the first index past the table.
  EXPECT_EQ(hp41_assembler_name(275), nullptr);
}

// The shortest form is expected where one exists: RCL 15 is the single byte 2F, RCL 16 needs 90
// 10, and GTO moves from two bytes to three between labels 14 and 15. The limit on FIX applies to
// direct digits only, as FIX IND 10 gives 8A, which is 80 plus 10. XROM 29, 20 packs as 29 * 64 +
// 20 = 0x754, hence A7 54.
TEST(Hp41Code, AssembledLines) {
  const struct {
    const char* line;
    const char* bytes;
  } rows[] = {
      {"RCL 15", "2F"},                {"RCL 16", "90 10"},           {"RCL IND 05", "90 85"},
      {"FIX 10", "error"},             {"FIX IND 10", "9C 8A"},       {"FIX 9", "9C 09"},
      {"GTO 14", "BF 00"},             {"GTO 15", "D0 00 0F"},        {"XEQ 01", "E0 00 01"},
      {"GTO IND X", "AE 73"},          {"XEQ IND 05", "AE 85"},       {"LBL 14", "0F"},
      {"LBL 15", "CF 0F"},             {"LBL A", "CF 66"},            {"LBL IND 05", "error"},
      {"STO a", "91 7B"},              {"ST+ |-", "92 7A"},           {"X<> Z", "CE 71"},
      {"SIGMAREG 11", "99 0B"},        {"ΣREG 11", "99 0B"},         {"Σ+", "47"},
      {"x²", "error"},                 {"X²", "51"},                  {"ENTER↑", "83"},
      {"R↓", "75"},                    {"X≠Y?", "79"},                {"X!=0?", "63"},
      {"sqrt(x)", "52"},               {"XROM 29, 20", "A7 54"},      {"XROM 32,00", "error"},
      {"XROM 25,64", "error"},         {"XROM 25,1 x", "error"},      {"PRX", "A7 54"},
      {"-PRINTER-", "A7 40"},          {"END", "C0 00 0D"},           {".end.", "C0 00 0D"},
      {"\"ABC\"", "F3 41 42 43"},      {"\"\"", "error"},             {"|-\"\"", "F1 7F"},
      {"|-\"AB\"", "F3 7F 41 42"},     {"\"⊢AB\"", "F3 7F 41 42"},   {"“AB”", "F2 41 42"},
      {"\"A\\x3BB\"", "F3 41 3B 42"},  {"\"A\\qB\"", "F4 41 5C 71 42"}, {"\"Σ↑≠∡Δ\"", "F5 7E 5E 1D 0D 0D"},
      {"\"é\"", "F1 E9"},              {"\"€\"", "error"},           {"\"ABC", "error"},
      {"\"A\"B\"", "F3 41 22 42"},     {"\"123456789012345\"", "FF 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35"},
      {"\"1234567890123456\"", "error"},
      {"LBL \"ABCDEFG\"", "C0 00 F8 00 41 42 43 44 45 46 47"}, {"LBL \"ABCDEFGH\"", "error"},
      {"LBL \"\"", "error"},           {"GTO \"123456789012345\"", "1D FF 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35"},
      {"XEQ \"AB\"", "1E F2 41 42"},   {"1.5E-3", "11 1A 15 1B 1C 13"}, {"-1", "1C 11"},
      {".", "1A"},                     {"1-", "error"},               {"1..2", "error"},
      {"1E2.", "error"},               {"1E2E3", "error"},            {"E5", "1B 15"},
      {"1 E 5", "11 1B 15"},           {"BYTES 00 1A", "00 1A"},      {"BYTES 0", "error"},
      {"BYTES ", "error"},             {"bytes 00", "error"},         {"◆ CLX", "77"},
      {"♦ 1", "11"},                   {"STO", "error"},              {"STO 100", "error"},
      {"FOO 1", "error"},              {"RCL T", "90 70"},            {"VIEW Q", "98 79"},
      // An append text holds up to 14 characters after its sign, in either form.
      {"|-\"ABCDEFGHIJKLMN\"", "FF 7F 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E"},
      {"|-\"ABCDEFGHIJKLMNO\"", "error"},
      {"\"|-ABCDEFGHIJKLMN\"", "FF 7F 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E"},
      {"\"|-ABCDEFGHIJKLMNO\"", "error"},
  };
  for (const auto& r : rows) EXPECT_EQ(bytes_of(r.line), r.bytes) << r.line;
  bool number = false;
  uint8_t out[HP41_LINE_BYTES];
  // The third argument reports that the line was digit entry; bytes_of passes null for it, so it
  // is checked here.
  EXPECT_EQ(hp41_parse_line("12", out, &number), 2);
  EXPECT_TRUE(number);
  EXPECT_EQ(hp41_parse_listing_line(".END. ; the end", out), 3);
  // The listing parser keeps .END. apart from END with a third byte of 2D, whereas hp41_parse_line
  // gives 0D for both in the table above.
  EXPECT_EQ(out[2], 0x2D);
  EXPECT_EQ(hp41_parse_listing_line("\"A;B\"", out), -1);  // the ";" starts a comment
  // Padding with spaces tests the length limit alone: 1023 characters in total are accepted as the
  // one-byte digit 1, and one more is refused.
  EXPECT_EQ(hp41_parse_listing_line(("1" + std::string(1022, ' ')).c_str(), out), 1);
  EXPECT_EQ(hp41_parse_listing_line(("1" + std::string(1023, ' ')).c_str(), out), -1);
}

}  // namespace
