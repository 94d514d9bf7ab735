// Reading DM41 dump texts: the register labels, the rows and their bounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "peripherals/modules/dm41_dump.h"

namespace {

// The order matches the indexes of cpu[]: G is entry 5 and S entry 6. G has two hex digits and S
// fourteen binary ones; the others have fourteen hex digits.
const char* const cpu_lines =
    "A: 00000000000001\nB: 00000000000002\nC: 00000000000003\nM: 00000000000004\nN: 00000000000005\n"
    "G: 0f\nS: 10000000000001\n";

// The size is passed along, so a NUL inside the text reaches the parser instead of ending it.
bool parse(const std::string& text, dm41_dump_t* dump) { return dm41_parse(text.data(), text.size(), dump); }

TEST(Dm41Dump, RowsAndRegisters) {
  auto dump = std::make_unique<dm41_dump_t>();
  // One row carries four registers, so address 3fc fills 3FC to 3FF and leaves 3FB not given.
  ASSERT_TRUE(parse(std::string("DM41\n3fc  00000000000001  00000000000002  00000000000003  FFFFFFFFFFFFFF\n") +
                        cpu_lines,
                    dump.get()));
  EXPECT_EQ(dump->ram[0x3FC], 1u);
  EXPECT_EQ(dump->ram[0x3FF], 0xFFFFFFFFFFFFFFull);
  EXPECT_TRUE(dump->ram_given[0x3FD]);
  EXPECT_FALSE(dump->ram_given[0x3FB]);
  EXPECT_EQ(dump->cpu[5], 0x0Fu);
  // S is read in base 2: the first of its 14 digits is bit 13 and the last bit 0, hence 0x2000 +
  // 1.
  EXPECT_EQ(dump->cpu[6], 0x2001u);
  for (int i = 0; i < DM41_CPU_COUNT; i++) EXPECT_TRUE(dump->cpu_given[i]);
}

TEST(Dm41Dump, RefusedTexts) {
  const char* const row = "  00000000000000  00000000000000  00000000000000  00000000000000\n";
  // Rows differ from an accepted text in one respect where possible. A row at 3fd would run on to
  // register 400, while 3fc ends exactly at 3ff. The NUL case needs its explicit length 6, or the
  // string would stop after "DM41".
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {std::string("DM41\n") + cpu_lines, true},
      {std::string("DM41\t") + "a: 00000000000001 g: 00", true},  // any order, either case
      {std::string("dm41\n") + cpu_lines, false},
      {std::string("DM41x\n"), false},
      {std::string("DM41\n3fd") + row, false},
      {std::string("DM41\n3fc") + row, true},
      {std::string("DM41\n0") + row, true},
      {std::string("DM41\n0000") + row, false},  // four address digits
      {std::string("DM41\n000") + row + "002" + row, false},  // register 2 twice
      {std::string("DM41\nA: 00000000000001\nA: 00000000000001\n"), false},
      {std::string("DM41\nA: 0000000000001\n"), false},    // 13 digits
      {std::string("DM41\nA: 000000000000001\n"), false},  // 15 digits
      {std::string("DM41\nG: 0\n"), false},
      {std::string("DM41\nS: 00000000000002\n"), false},  // not binary
      {std::string("DM41\nX: 00000000000000\n"), false},
      {std::string("DM41\n000  0000000000000g  00000000000000  00000000000000  00000000000000\n"), false},
      {std::string("DM41\n000  00000000000000  00000000000000  00000000000000\n"), false},  // three values
      {std::string("DM41\0\n", 6), false},
      {std::string(""), false},
  };
  for (const auto& c : cases) {
    // A new dump for each case keeps registers given by one text from counting as duplicates in
    // the next.
    auto dump = std::make_unique<dm41_dump_t>();
    EXPECT_EQ(parse(c.text, dump.get()), c.ok) << c.text;
  }
  auto dump = std::make_unique<dm41_dump_t>();
  // Four characters of magic plus DM41_FILE_MAX - 3 blanks is one byte over the limit; the next
  // line hits the limit exactly and must pass, blanks being a valid body.
  EXPECT_FALSE(parse("DM41" + std::string(DM41_FILE_MAX - 3, ' '), dump.get()));
  EXPECT_TRUE(parse("DM41" + std::string(DM41_FILE_MAX - 4, ' '), dump.get()));
}

// The digit count must match the text exactly, neither shorter nor longer, and each digit must be
// below the base: 2 fails in base 2.
TEST(Dm41Dump, FixedDigits) {
  uint64_t v = 0;
  EXPECT_TRUE(parse_fixed_digits("0aF", 3, 16, &v));
  EXPECT_EQ(v, 0xAFu);
  EXPECT_FALSE(parse_fixed_digits("0aF", 2, 16, &v));
  EXPECT_FALSE(parse_fixed_digits("0a", 3, 16, &v));
  EXPECT_TRUE(parse_fixed_digits("101", 3, 2, &v));
  EXPECT_EQ(v, 5u);
  EXPECT_FALSE(parse_fixed_digits("102", 3, 2, &v));
}

}  // namespace
