// HP-65 step codes by their key-code texts, and program memory written,
// read back and listed through the processor chip's registers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/classic/testsupport/classic_fixture.h"
#include "programs/hp65/hp65_program.h"

// The refused rows show that blanks matter as separators: "3501" is not "35 01", and a third
// number matches no name. The last row has more than 15 characters but collapses to "33 04", so
// the limit applies to what is kept, not to the input.
TEST(Hp65Keycodes, TextsMapToTheLowestCode) {
  struct row_t {
    const char* text;
    int code;
  } rows[] = {
      {"35 01", 0}, {"  35 \t 01 ", 0}, {"3501", -1}, {"32", 12},  {"02", 3},  {"41", 62},
      {"35 00", 60}, {"84", 34},        {"", -1},     {"99", -1},  {"35 01 02", -1},
      {"33    04            ", 1},  // longer than 15 characters before its white space collapses
  };
  for (const row_t& r : rows) EXPECT_EQ(hp65_keycode_index(r.text), r.code) << "'" << r.text << "'";
  for (int code : {39, 40, 57, 61, 63, 64, -1}) EXPECT_EQ(hp65_keycode_name(code), nullptr) << code;
  for (int code = 0; code < 64; code++)
    if (const char* name = hp65_keycode_name(code)) {
      // The round trip holds for each named code because no two entries of the table share a text;
      // the repeated ones have no name.
      EXPECT_EQ(hp65_keycode_index(name), code) << name;
    }
}

// The written cells are checked directly in the processor's fields first, so a mistake shared by
// writer and reader cannot hide. Cell 0 holds the top and cell 1 the pointer, so the third code,
// 62, is in cell 4 and the length is 2 + 100.
TEST(Hp65Program, WrittenProgramReadsBackAndListsWithoutTrailingEmptySteps) {
  classic_fixture_t fx{};
  classic_fixture_open(&fx, CLASSIC_VARIANT_HP65);
  const uint8_t codes[] = {12, 0, 62};
  ASSERT_TRUE(apply_hp65_program(fx.sim, codes, 3));
  EXPECT_EQ(fx.cpu->hp65_program[0], 63);
  EXPECT_EQ(fx.cpu->hp65_program[1], 61);
  EXPECT_EQ(fx.cpu->hp65_program[2], 12);
  EXPECT_EQ(fx.cpu->hp65_program[4], 62);
  EXPECT_EQ(fx.cpu->hp65_length, 102);
  EXPECT_EQ(fx.cpu->hp65_end, 0);
  EXPECT_EQ(fx.cpu->hp65_buffer, 63);
  EXPECT_EQ(fx.cpu->hp65_flags[5], 1);
  uint8_t back[HP65_STEPS];
  ASSERT_TRUE(hp65_read_program(fx.sim, back));
  EXPECT_EQ(back[0], 12);
  EXPECT_EQ(back[2], 62);
  char* text = hp65_program_text(fx.sim);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "PROG 3\n32\n35 01\n41\n");
  free(text);

  uint8_t full[HP65_STEPS] = {};
  // A hundred zero codes fill the memory and set the end register, yet list as "PROG 0" because
  // they all count as trailing empty steps.
  ASSERT_TRUE(apply_hp65_program(fx.sim, full, HP65_STEPS));
  EXPECT_EQ(fx.cpu->hp65_end, 1);
  text = hp65_program_text(fx.sim);
  EXPECT_STREQ(text, "PROG 0\n");
  free(text);
  // Refused before any register is written, so the full program is still in place for the check
  // below and the changed cell alone makes it unreadable.
  EXPECT_FALSE(apply_hp65_program(fx.sim, full, HP65_STEPS + 1));

  // Code 39 only repeats the text of 12: a program holding it has no text.
  fx.cpu->hp65_program[5] = 39;
  EXPECT_FALSE(hp65_read_program(fx.sim, back));
  EXPECT_EQ(hp65_program_text(fx.sim), nullptr);
  classic_fixture_close(&fx);
}
