// Program rows: HP-41 programs in synthetic RAM and in a synthetic ROM page,
// and the listing texts of the key-code models read into rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "debugger/program_rows.h"
#include "programs/hp41/testsupport/hp41_test_ram.h"
#include "programs/memory/program_calc.h"

namespace {

struct row_t {
  uint32_t step;
  std::string text, second;
  bool operator==(const row_t& o) const { return step == o.step && text == o.text && second == o.second; }
};
std::ostream& operator<<(std::ostream& os, const row_t& r) {
  return os << r.step << " [" << r.text << "] [" << r.second << "]";
}

void collect(uint32_t step, const char* text, const char* second, void* data) {
  ((std::vector<row_t>*)data)->push_back({step, text, second});
}

const char* model_41cx(void*) { return "41cx"; }
const key_calc_ops_t hp41_key_ops = {.model = model_41cx};

program_calc_t calc_of(sim_t* sim, const hp41_calc_t& hp41) {
  program_calc_t calc;
  calc.keys.sim = sim;
  calc.keys.ops = &hp41_key_ops;
  calc.hp41 = hp41;
  return calc;
}

TEST(ProgramRows, Hp41RamProgramsWithTheirBytes) {
  hp41_test_machine_t m;
  // LBL "AB", STO 03, 1.5, CLX, END; then an appended text "A", END; the .END..
  m.set_stream(0x100, hp41_hex("C0 00 F3 00 41 42 33 11 1A 15 77 C0 00 0D F2 7F 41 C0 00 0D 00 00 00 00 00 00 00 00"
                               " 00 00 00 00 C0 00 2D"));
  program_calc_t calc = calc_of(m.sim, m.calc);
  std::vector<row_t> rows;
  ASSERT_EQ(program_rows(&calc, 0, collect, &rows), 5);
  const std::vector<row_t> want = {{1, "LBL \"AB\"", "C0 00 F3 00 41 42"},
                                   {2, "STO 03", "33"},
                                   {3, "1.5", "11 1A 15"},
                                   {4, "CLX", "77"},
                                   {5, "END", "C0 00 0D"}};
  EXPECT_EQ(rows, want);

  rows.clear();
  ASSERT_EQ(program_rows(&calc, 1, collect, &rows), 2);
  // The append sign, a control code in the listing text, shows as a space.
  EXPECT_EQ(rows[0], (row_t{1, " \"A\"", "F2 7F 41"}));

  EXPECT_EQ(program_rows(&calc, 5, collect, &rows), -1);  // no such program
  EXPECT_EQ(program_rows(nullptr, 0, collect, &rows), -1);
}

TEST(ProgramRows, Hp41RomProgramBySelector) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  ASSERT_TRUE(sim_create_page(sim, 0, 8, false, nullptr));
  // Page 8: XROM 9, one user-code entry at 0x8010: LBL "AB", 1, CLX, END.
  const rom_word_t table[] = {9, 1, 0x200, 0x010, 0, 0};
  for (uint32_t i = 0; i < 6; i++) ASSERT_TRUE(sim_write_rom(sim, 0, 0x8000 + i, &table[i]));
  const rom_word_t prog[] = {0xC0, 0x00, 0xF3, 0x00, 0x41, 0x42, 0x11, 0x77, 0xC0, 0x00, 0x0D};
  for (uint32_t i = 0; i < 11; i++) ASSERT_TRUE(sim_write_rom(sim, 0, 0x8010 + i, &prog[i]));
  hp41_calc_t hp41{sim, nullptr, nullptr};
  program_calc_t calc = calc_of(sim, hp41);
  std::vector<row_t> rows;
  EXPECT_EQ(program_rows(&calc, 0x18010, collect, &rows), 4);
  const std::vector<row_t> want = {
      {1, "LBL \"AB\"", "C0 00 F3 00 41 42"}, {2, "1", "11"}, {3, "CLX", "77"}, {4, "END", "C0 00 0D"}};
  EXPECT_EQ(rows, want);
  EXPECT_EQ(program_rows(&calc, 0x18011, collect, &rows), -1);  // not the start of a routine
  sim_quit(sim);
}

TEST(ProgramRows, Hp41RomTextLines) {
  std::vector<row_t> rows;
  // Split at the last tab; no tab: no bytes; 8-bit characters become UTF-8,
  // control codes (an earlier tab) spaces.
  EXPECT_EQ(program_rows_from_text(PROGRAM_TEXT_HP41_ROM, "41c", "1  LBL \"\xB0\"\tC0 00 F2 00 B0\n2  \"A\tB\"\tFA\n3  CLX\n",
                                   collect, &rows),
            3);
  const std::vector<row_t> want = {
      {1, "LBL \"\xC2\xB0\"", "C0 00 F2 00 B0"}, {2, "\"A B\"", "FA"}, {3, "CLX", ""}};
  EXPECT_EQ(rows, want);
}

TEST(ProgramRows, StepNumbersOfListingLines) {
  struct {
    const char* text;
    std::vector<uint32_t> steps;
  } cases[] = {
      {"00  \n01  23 01\n", {1}},             // step 0 (the top) is no row
      {"no number\n 2 x\n3\n", {3}},          // a line must begin with its number
      {"01    15 71\r\n02 14\r\n", {1, 2}},   // spaces and CRs around the text
      {"4294967296  11\n7  11", {7}},          // a number past 32 bits; a last line without a newline
  };
  for (const auto& c : cases) {
    std::vector<row_t> rows;
    program_rows_from_text(PROGRAM_TEXT_KEYCODE, "25", c.text, collect, &rows);
    std::vector<uint32_t> steps;
    for (const row_t& r : rows) steps.push_back(r.step);
    EXPECT_EQ(steps, c.steps) << c.text;
  }
  std::vector<row_t> rows;
  program_rows_from_text(PROGRAM_TEXT_KEYCODE, "25", "01    15 71\r\n", collect, &rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].second, "15 71");
}

TEST(ProgramRows, KeyCodeStepsAndTheirNames) {
  std::vector<row_t> rows;
  EXPECT_EQ(program_rows_from_text(PROGRAM_TEXT_KEYCODE, "25", "01  23 01\n02  15 71\n03  71\n", collect, &rows), 3);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].second, "23 01");
  EXPECT_EQ(rows[0].text, "STO 1");
  EXPECT_EQ(rows[1].text, "g x=0?");
  EXPECT_EQ(rows[2].text, "÷");

  rows.clear();
  // "u" marks a USER-mode step: kept in the second text, not a key code.
  program_rows_from_text(PROGRAM_TEXT_KEYCODE, "15c", "01  42 21 11 u\n02  42 21 11\n", collect, &rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].second, "42 21 11 u");
  EXPECT_NE(rows[0].text.find("(USER)"), std::string::npos) << rows[0].text;
  EXPECT_EQ(rows[1].text.find("(USER)"), std::string::npos) << rows[1].text;
}

TEST(ProgramRows, SecondTextAndTokenLimits) {
  // 63 characters are kept of the rest; the step's name reads only 6 codes.
  std::string rest63(63, '1'), rest64(64, '1');
  std::vector<row_t> rows;
  program_rows_from_text(PROGRAM_TEXT_KEYCODE, "25", ("1  " + rest63 + "\n2  " + rest64 + "\n").c_str(), collect,
                         &rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].second, rest63);
  EXPECT_EQ(rows[1].second, rest63);
}

TEST(ProgramRows, Hp95cAndHp55Names) {
  std::vector<row_t> rows;
  EXPECT_EQ(program_rows_from_text(PROGRAM_TEXT_HP95C, "95c", "A-001  15 00\nB-002  15 00\n", collect, &rows), 2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].step, 1u);
  EXPECT_EQ(rows[1].step, 2u);
  EXPECT_EQ(rows[0].second, "15 00");
  EXPECT_EQ(rows[0].text, rows[1].text);

  rows.clear();
  // The HP-55's f (31) and g (32) are steps of their own that name the step after them.
  EXPECT_EQ(program_rows_from_text(PROGRAM_TEXT_HP55, "55", "01  31\n02  12\n03  32\n04  12\n05  12\n", collect,
                                   &rows),
            5);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1].text, "f sin");
  EXPECT_EQ(rows[3].text, "g sin⁻¹");
  EXPECT_NE(rows[4].text, "g sin⁻¹");
}

}  // namespace
