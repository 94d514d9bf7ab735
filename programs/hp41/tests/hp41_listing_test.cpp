// Whole HP-41 listings: reading them in both modes, the canonical listing,
// and the round trip of generated programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_usercode.h"
#include "programs/hp41/testsupport/hp41_test_ram.h"

namespace {

std::vector<uint8_t> read(const char* text, int mode, std::string* message = nullptr) {
  std::vector<uint8_t> out(HP41_MAX_CODE);
  char msg[128];
  size_t n = hp41_listing_to_bytes(text, out.data(), out.size(), msg, sizeof msg, mode);
  if (message) *message = msg;
  out.resize(n);
  return out;
}

std::string canonical(const std::vector<uint8_t>& b) {
  char* text = hp41_listing_canonical(b.data(), b.size());
  std::string s = text ? text : "<none>";
  free(text);
  return s;
}

TEST(Hp41Listing, ReadingModes) {
  EXPECT_EQ(read("01 LBL \"AB\"\n02 1\n03 2\n04 END\n", HP41_LISTING_IMPORT),
            hp41_hex("C0 00 F3 00 41 42 11 00 12 C0 00 0D"));
  std::string message;
  EXPECT_TRUE(read("01 CLX\n\n; note\n03 SIN\n", HP41_LISTING_IMPORT, &message).empty());
  EXPECT_EQ(message, "Invalid HP-41 listing or insufficient memory at line 4.");
  EXPECT_EQ(read("CLX ; clear\nSIN", HP41_LISTING_IMPORT), hp41_hex("77 59 C0 00 0D"));
  EXPECT_EQ(read("1 E5\n", HP41_LISTING_OWN), hp41_hex("11 1B 15 C0 00 0D"));  // exponent after digits
  EXPECT_EQ(read("07 E5\n", HP41_LISTING_OWN), hp41_hex("10 17 1B 15 C0 00 0D"));
  // In a numbered listing the line's own number before an exponent is a step
  // number; any other number there is still the mantissa.
  EXPECT_EQ(read("01 CLX\n02 E8\n03 5 E8\n", HP41_LISTING_OWN), hp41_hex("77 1B 18 00 15 1B 18 C0 00 0D"));
  EXPECT_EQ(read("01 E8\n", HP41_LISTING_OWN), hp41_hex("1B 18 C0 00 0D"));
  EXPECT_EQ(read("01 CLX\n07 E8\n", HP41_LISTING_OWN), hp41_hex("77 10 17 1B 18 C0 00 0D"));
  EXPECT_EQ(read("01 CLX\n02 .END.\n", HP41_LISTING_OWN), hp41_hex("77 C0 00 2D"));
  EXPECT_EQ(read("01 CLX\n02 .END.\n", HP41_LISTING_IMPORT), hp41_hex("77 C0 00 0D"));
  EXPECT_TRUE(read("", HP41_LISTING_IMPORT, &message).empty());
  EXPECT_EQ(message, "Invalid HP-41 listing or insufficient memory at line 1.");
  std::vector<uint8_t> small(4);
  EXPECT_EQ(hp41_listing_to_bytes("CLX\nSIN\n", small.data(), 4, nullptr, 0, 0), 0u);  // no room for the END
  std::vector<uint8_t> room(5);
  EXPECT_EQ(hp41_listing_to_bytes("CLX\nSIN\n", room.data(), 5, nullptr, 0, 0), 5u);
  EXPECT_EQ(hp41_listing_to_bytes("CLX\nSIN\nEND", room.data(), 5, nullptr, 0, 0), 5u);
  EXPECT_EQ(hp41_listing_to_bytes(("CLX\n" + std::string(1024, ' ') + "\n").c_str(), room.data(), 5, nullptr, 0, 0), 0u);
}

TEST(Hp41Listing, CanonicalLines) {
  EXPECT_EQ(canonical(hp41_hex("C0 00 F3 00 41 42 11 00 12 99 05 90 66 C0 00 0D")),
            "01 LBL \"AB\"\n02 1\n03 2\n04 BYTES 99 05\n05 BYTES 90 66\n06 END\n");
  // A null after a BYTES number goes with the next number.
  EXPECT_EQ(canonical(hp41_hex("11 1A 1A 00 12 C0 00 0D")), "01 BYTES 11 1A 1A\n02 BYTES 00 12\n03 END\n");
  // A number that is only an exponent lists without a blank in front and
  // reads back as itself, not merged with its step number.
  EXPECT_EQ(canonical(hp41_hex("1B 15 C0 00 0D")), "01 E5\n02 END\n");
  EXPECT_EQ(canonical(hp41_hex("77 1B 18 C0 00 0D")), "01 CLX\n02 E8\n03 END\n");
  EXPECT_EQ(read("01 CLX\n02 E8\n03 END\n", HP41_LISTING_OWN), hp41_hex("77 1B 18 C0 00 0D"));
  EXPECT_EQ(canonical(hp41_hex("F2 7F 41 C0 00 F2 05 41 C0 02 0D")),
            "01 |-\"A\"\n02 BYTES C0 00 F2 05 41 ; global label\n03 BYTES C0 02 0D ; END\n");
  EXPECT_EQ(canonical(hp41_hex("F3 41")), "<none>");
  // A long digit run after a BYTES number goes on over further BYTES lines
  // of at most 128 bytes each, the null in front counted.
  for (size_t digits : {127u, 128u, 129u, 300u}) {
    std::vector<uint8_t> b = hp41_hex("11 1A 1A 00");
    b.insert(b.end(), digits, 0x11);
    b.insert(b.end(), {0xC0, 0x00, 0x0D});
    std::string text = canonical(b);
    EXPECT_EQ(read(text.c_str(), HP41_LISTING_OWN), b) << digits << "\n" << text;
  }
  std::vector<uint8_t> big(HP41_MAX_CODE + 1, 0x77);
  EXPECT_EQ(hp41_listing_canonical(big.data(), big.size()), nullptr);
  // The first link is checked against the END before the program.
  std::vector<uint8_t> linked = hp41_hex("C4 00 F2 00 41 C0 00 0D");
  int64_t base = -2;
  char* text = hp41_bytes_to_listing(linked.data(), linked.size(), true, &base, false);
  EXPECT_STREQ(text, "01 LBL \"A\"\n02 BYTES C0 00 0D ; END\n");
  free(text);
}

// Programs from the instruction table: numbers, texts, labels and every
// opcode row, ending in END, nulls only singly between numbers.
std::vector<uint8_t> generated_program(std::mt19937& rng) {
  std::vector<uint8_t> b;
  auto pick = [&](int n) { return (int)(rng() % (uint32_t)n); };
  int count = 1 + pick(12);
  bool last_number = false;
  for (int i = 0; i < count; i++) {
    int kind = pick(9);
    if (kind == 0) {  // a number, sometimes after a null
      if (last_number) b.push_back(0);
      int digits = 1 + pick(8);
      for (int d = 0; d < digits; d++) b.push_back((uint8_t)(0x10 + pick(13)));
      last_number = true;
      continue;
    }
    last_number = false;
    if (kind == 1) {
      int n = pick(16);
      b.push_back((uint8_t)(0xF0 + n));
      for (int k = 0; k < n; k++) b.push_back((uint8_t)pick(256));
    } else if (kind == 2) {
      int n = 1 + pick(7);
      b.insert(b.end(), {0xC0, 0x00, (uint8_t)(0xF0 + n), (uint8_t)(pick(4) ? 0 : pick(256))});
      for (int k = 0; k + 1 < n; k++) b.push_back((uint8_t)(32 + pick(95)));
    } else if (kind == 3) {
      uint8_t op = (uint8_t)(0x1D + pick(3));
      int n = pick(16);
      b.push_back(op);
      b.push_back((uint8_t)(0xF0 + n));
      for (int k = 0; k < n; k++) b.push_back((uint8_t)pick(256));
    } else if (kind == 4) {
      b.push_back((uint8_t)(0x20 + pick(0x70)));  // one-byte rows
    } else if (kind == 5) {
      b.push_back((uint8_t)(0x90 + pick(0x40)));  // two-byte rows 0x90-0xCF
      if (hp41_is_chain_byte(b.back())) b.back() = 0xCE + (uint8_t)pick(2);
      b.push_back((uint8_t)pick(256));
    } else if (kind == 6) {
      b.push_back((uint8_t)(0xD0 + pick(32)));
      b.push_back((uint8_t)pick(3));
      b.push_back((uint8_t)pick(256));
    } else if (kind == 7) {
      b.push_back((uint8_t)(1 + pick(15)));
    } else {
      b.insert(b.end(), {0xC0, 0x00, 0x0D});
    }
  }
  b.insert(b.end(), {0xC0, 0x00, 0x0D});
  return b;
}

TEST(Hp41Listing, GeneratedProgramsRoundTrip) {
  std::mt19937 rng(41);
  std::vector<uint8_t> back(HP41_MAX_CODE);
  for (int i = 0; i < 10000; i++) {
    std::vector<uint8_t> program = generated_program(rng);
    char* text = hp41_listing_canonical(program.data(), program.size());
    ASSERT_NE(text, nullptr) << i;
    size_t n = hp41_read_listing(text, back.data(), back.size(), nullptr, 0);
    std::vector<uint8_t> got(back.begin(), back.begin() + (long)n);
    EXPECT_EQ(got, program) << i << "\n" << text;
    // Every line is an instruction text or BYTES, after its step number.
    for (const char* line = text; *line;) {
      const char* eol = strchr(line, '\n');
      std::string l(line, eol ? (size_t)(eol - line) : strlen(line));
      size_t sp = l.find(' ');
      ASSERT_NE(sp, std::string::npos) << l;
      std::string body = l.substr(sp + 1);
      uint8_t tmp[HP41_LINE_BYTES];
      bool ok = body.rfind("BYTES", 0) == 0 || hp41_parse_line(body.c_str(), tmp, nullptr) > 0;
      EXPECT_TRUE(ok) << l;
      line = eol ? eol + 1 : line + l.size();
    }
    free(text);
    if (HasFailure()) break;
  }
}

}  // namespace
