// The display's decimal point and alpha state: read from the HP-41's flag 28
// and display chip, and told from the display text elsewhere.
#include <gtest/gtest.h>

#include "core/chips/chip.h"
#include "instance/calc.h"
#include "instance/calc_display.h"
#include "instance/testsupport/hp41_display_calc.h"

namespace {

// A result of 0 means the text does not settle the mark. When both marks occur the later one is
// the radix, so "1.234,5" gives ','. A lone comma before exactly three digits may be grouping, so
// "1,234" gives 0 while "1,5" gives ','.
TEST(DisplayRadix, FromTheTextOfOtherCalculators) {
  const struct {
    const char* text;
    char radix;
  } rows[] = {
      {" 1.5", '.'},      {"1,5", ','},       {"1,234.5", '.'}, {"1.234,5", ','}, {"-1.2345 -03", '.'},
      {"15", 0},          {"1,234", 0},       // reads either way
      {"HELLO", 0},       {"", 0},            {nullptr, 0},
  };
  for (const auto& row : rows) EXPECT_EQ(display_radix_of_text(row.text), row.radix) << (row.text ? row.text : "none");
}

TEST(DisplayRadix, Hp41FlagAndAlphaAnnunciator) {
  calc_t* calc = hp41_display_calc();
  ASSERT_NE(calc, nullptr);
  char radix = 0;
  // Starts at a value no check below expects, so reading 0 shows that the call wrote it.
  uint8_t alpha = 9;
  // With flag 0 at bit 55 of the 56-bit register, flag 28 is bit 55 - 28 = 27.
  hp41_display_set_ram(calc, 14, 1ull << 27);  // flag 28 set
  ASSERT_TRUE(display_radix_state(calc, &radix, &alpha));
  EXPECT_EQ(radix, '.');
  EXPECT_EQ(alpha, 0);

  hp41_display_set_ram(calc, 14, ~(1ull << 27) & 0xFFFFFFFFFFFFFFull);  // every flag but 28
  chip_t* lcd = sim_find_chip(calc->sim, "Coconut LCD");
  ASSERT_NE(lcd, nullptr);
  ASSERT_TRUE(write_chip_register_by_name(calc->sim, lcd, "ann", 0, 0x001));
  ASSERT_TRUE(display_radix_state(calc, &radix, &alpha));
  EXPECT_EQ(radix, ',');
  EXPECT_EQ(alpha, 1);
  // 0xFFE sets the other eleven of the twelve bits, so alpha must follow bit 0 alone.
  ASSERT_TRUE(write_chip_register_by_name(calc->sim, lcd, "ann", 0, 0xFFE));  // all but the first
  ASSERT_TRUE(display_radix_state(calc, &radix, &alpha));
  EXPECT_EQ(alpha, 0);

  calc_free(calc);
}

TEST(DisplayRadix, Hp41WithoutFlagRegisterOrDisplayChip) {
  char radix;
  uint8_t alpha;
  // Each calculator lacks one of the two sources, and either lack makes the call fail. The outputs
  // start unset, so only the result is checked.
  for (calc_t* calc : {hp41_display_calc(8, true), hp41_display_calc(16, false)}) {
    ASSERT_NE(calc, nullptr);
    EXPECT_FALSE(display_radix_state(calc, &radix, &alpha));
    calc_free(calc);
  }
}

TEST(DisplayRadix, UnknownWithoutCalculatorOrDefinition) {
  char radix;
  uint8_t alpha;
  EXPECT_FALSE(display_radix_state(nullptr, &radix, &alpha));
  calc_t* calc = calc_alloc();
  EXPECT_FALSE(display_radix_state(calc, &radix, &alpha));
  calc_free(calc);
}

}  // namespace
