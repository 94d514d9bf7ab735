// Reading V41 configuration texts: keys, token counts, value limits and the
// HEPAX page comment.
#include <gtest/gtest.h>

#include <string>

#include "peripherals/modules/v41_config.h"

namespace {

// Passes the length along with the text, so a zero byte inside it reaches the parser.
bool parse(const std::string& text, v41_config_t* config, std::string* error = nullptr) {
  char buffer[V41_ERROR_MAX];
  const bool ok = v41_parse(text.data(), text.size(), config, buffer, sizeof buffer);
  if (error) *error = buffer;
  return ok;
}

// Every text is parsed as a whole file, so one bad line refuses all of it, even after a valid one.
TEST(V41Config, KeysValuesAndLimits) {
  // Limits are inclusive and tested on both sides. :RAM needs nine tokens: the key, an address up
  // to 3FF and seven bytes. :active_bank takes exactly 16 digits from 1 to 4. :A_REG holds 14 hex
  // digits, :DIS_A_REG only 12. The HEPAX remark counts only behind :PC_REG, with a page of one
  // hex digit and once per file.
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"$MODULE NUT-CV\n", true},
      {"$module nut-cv\r\n", true},  // keys ignore case, CR is white space
      {"$FOO x\n", false},
      {"PLAIN x\n", false},
      {":FOO 1\n", false},
      {"$TCPIP a b\n", true},
      {"$TCPIP a\n", false},
      {"$UDP a b c\n", true},
      {"$UDP a b c d\n", false},
      {"$EDITOR\n$RUN a b c d e f\n", true},
      {":RAM 3FF 00 11 22 33 44 55 66\n", true},
      {":RAM 400 00 11 22 33 44 55 66\n", false},
      {":RAM 0FF 00 11 22 33 44 55\n", false},  // eight tokens
      {":RAM 0FF 00 11 22 33 44 55 100\n", false},
      {":ST_REG FF\n", true},
      {":ST_REG 1FF\n", false},
      {":XST_REG 3F\n", true},
      {":XST_REG 40\n", false},
      {":active_bank 1234123412341234\n", true},
      {":active_bank 123412341234123\n", false},  // 15 characters
      {":active_bank 1234123412341235\n", false},
      {":sleep_mode 2\n", true},
      {":sleep_mode 3\n", false},
      {":perph_in_control 0\n", true},
      {":perph_in_control 1\n", false},
      {":FI_REG 3FFF\n:FI_REG 0 3000 1\n", true},
      {":FI_REG 4000\n", false},
      {":BREAKPT 1 3FFFF\n", true},
      {":BREAKPT 2 04000\n", false},
      {":BREAKPT 1 40000\n", false},
      {":P_REG D\n:PT_REG 1\n", true},
      {":P_REG E\n", false},
      {":A_REG FFFFFFFFFFFFFF\n", true},
      {":A_REG 100000000000000\n", false},
      {":A_REG 0x10\n", false},
      {":A_REG\n", false},
      {":DIS_A_REG FFFFFFFFFFFF\n:DIS_A_REG 1000000000000\n", false},
      {"* a remark\n   ; a comment\n\n:G_REG ff ; comment\n", true},
      {":PC_REG 1234 ; Vantrel HEPAX ROM page F\n", true},
      {":PC_REG 1234 ; Vantrel HEPAX ROM page 10\n", false},
      {":PC_REG 1234 ; Vantrel HEPAX ROM page\n", false},
      {":A_REG 1 ; Vantrel HEPAX ROM page 8\n", false},
      {":PC_REG 1 ; Vantrel HEPAX ROM page 8\n:PC_REG 1 ; Vantrel HEPAX ROM page 9\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // A new config for each case, so no result depends on the one before.
    v41_config_t config;
    EXPECT_EQ(parse(c.text, &config), c.ok) << c.text;
  }
}

TEST(V41Config, LinesTokensAndTheHepaxPage) {
  v41_config_t config;
  ASSERT_TRUE(parse("; head\n$MODULE NUT-CX\n:PC_REG 0ABC ; Vantrel HEPAX ROM page a\n:RAM 00D 0 0 0 0 1 0 FF\n",
                    &config));
  ASSERT_EQ(config.lines.size(), 3u);
  EXPECT_EQ(config.lines[0].number, 2);
  EXPECT_EQ(config.lines[0].tokens[1], "NUT-CX");
  EXPECT_EQ(config.lines[1].key, V41_REGISTER);
  // values uses the same index as tokens, with the key at 0. The last byte of a :RAM line is
  // therefore values[8].
  EXPECT_EQ(config.lines[1].values[1], 0xABCu);
  EXPECT_EQ(config.hepax_page, 10);
  EXPECT_TRUE(config.has_ram);
  EXPECT_EQ(config.lines[2].values[1], 0xDu);
  EXPECT_EQ(config.lines[2].values[8], 0xFFu);

  std::string nul = "$MODULE NUT-CV\n";
  // Appended as a character, because a zero inside the literal would end it. A zero byte is
  // refused even after a valid line.
  nul += '\0';
  EXPECT_FALSE(parse(nul, &config));
  std::string tokens = "$EDITOR";
  // The key and 19 more make 20 tokens, the most a line may have; the next one is refused.
  for (int i = 0; i < 19; i++) tokens += " x";
  EXPECT_TRUE(parse(tokens + "\n", &config));
  std::string error;
  EXPECT_FALSE(parse(tokens + " x\n", &config, &error));
  EXPECT_EQ(error, "Line 1: more tokens than 20.");
  std::string many;
  // Fills the line limit exactly, so one more line must fail.
  for (int i = 0; i < V41_LINES_MAX; i++) many += "$RUN\n";
  EXPECT_TRUE(parse(many, &config));
  EXPECT_FALSE(parse(many + "$RUN\n", &config));
  EXPECT_FALSE(parse(std::string(V41_FILE_MAX + 1, ' '), &config));
}

// The whole text has to be hex digits: an empty text, a sign or a stray letter is refused. The
// limit itself is still accepted.
TEST(V41Config, ParseHexLimit) {
  uint64_t v = 0;
  EXPECT_TRUE(parse_hex_limit("fF", 0xFF, &v));
  EXPECT_EQ(v, 0xFFu);
  EXPECT_FALSE(parse_hex_limit("100", 0xFF, &v));
  EXPECT_FALSE(parse_hex_limit("", 0xFF, &v));
  EXPECT_FALSE(parse_hex_limit("-1", 0xFF, &v));
  EXPECT_FALSE(parse_hex_limit("1g", 0xFF, &v));
  EXPECT_TRUE(parse_hex_limit("FFFFFFFFFFFFFFFF", ~0ull, &v));
  // 17 digits don't fit 64 bits; the value must be refused and not wrap around to 0.
  EXPECT_FALSE(parse_hex_limit("10000000000000000", ~0ull, &v));
}

}  // namespace
