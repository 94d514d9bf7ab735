// The Coconut LCD: programs that write the HP-41 display through peripheral
// address 0xFD, the display words and the display text read back from them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/nut/coconut_lcd.h"
#include "core/nut/display_text.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"

namespace {

// C digits 11..0 from a 12-nibble text of hexadecimal digits, left first.
std::string load_c(const std::string& nibbles) {
  std::string s = "c=0 w; pt= 11\n";
  for (char ch : nibbles) s += std::string("lc ") + std::to_string(std::stoi(std::string(1, ch), nullptr, 16)) + "\n";
  return s;
}

// Writes HELLO left-aligned: A nibbles 8 5 C C F, then blanks (B = 2).
const std::string hello_program = "nop\nldi 0x0FD\nsel pfad\n" + load_c("85CCF0000000") + "reg=c 0\n" +
                                  load_c("000002222222") + "reg=c 1\ndisp toggle\nloop: goto loop\n";

struct display_capture_t {
  int calls = 0;
  int count = 0;
  uint64_t words[SIM_DISPLAY_WORDS] = {};
};

void capture_display(void* data, int count, const uint64_t* words) {
  display_capture_t* d = (display_capture_t*)data;
  d->calls++;
  d->count = count;
  for (int i = 0; i < count && i < SIM_DISPLAY_WORDS; i++) d->words[i] = words[i];
}

TEST(CoconutLcdDefinition, ProgramWritesHelloAndTheDisplayReadsItBack) {
  nut_program_t program;
  std::string error;
  ASSERT_TRUE(nut_assemble(hello_program, 0, &program, &error)) << error;
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41c", 6300.0, program, 0);
  nut_test_lcd_chip(&b);
  std::string text = vcd_text(&b);

  display_capture_t display;
  sim_t* sim = sim_init_memory("hello.vcd", text.data(), text.size(), capture_display, &display);
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  ASSERT_NE(sim_find_chip(sim, "Coconut LCD"), nullptr);
  EXPECT_EQ(sim->display_word_count, 12u);
  ASSERT_TRUE(nut_test_run_to(sim, program.labels.at("loop"), 200));
  nut_test_run(sim, 20);  // the next refresh
  char shown[DISPLAY_TEXT_MAX];
  sim_display_text(sim, shown, sizeof shown);
  EXPECT_STREQ(shown, "HELLO       ");
  EXPECT_GT(display.calls, 0);
  EXPECT_EQ(display.count, 12);
  EXPECT_EQ(display.words[0], nut_test_lcd_pattern(0x08));  // H, leftmost
  EXPECT_EQ(display.words[5], 0u);
  EXPECT_TRUE(nut_cpu_of_sim(sim)->display_on);
  sim_quit(sim);
}

class CoconutLcd : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int code = 0; code < 256; code++) chargen[code] = nut_test_lcd_pattern(code);
    sim = nut_test_sim(PLATFORM_COCONUT);
    sim->char_gen = chargen;
    cpu = nut_cpu_of_sim(sim);
    chip = coconut_lcd_create(sim, nullptr, 23, 0, 0);
    ASSERT_NE(chip, nullptr);
    lcd = (coconut_lcd_t*)chip->data;
  }
  void TearDown() override { sim_quit(sim); }
  std::string text() {
    char buf[DISPLAY_TEXT_MAX];
    sim_display_text(sim, buf, sizeof buf);
    return buf;
  }
  uint64_t chargen[256];
  sim_t* sim = nullptr;
  nut_cpu_t* cpu = nullptr;
  chip_t* chip = nullptr;
  coconut_lcd_t* lcd = nullptr;
};

TEST_F(CoconutLcd, OnlyInstanceZeroMakesAChip) { EXPECT_EQ(coconut_lcd_create(sim, nullptr, 23, 1, 0), nullptr); }

TEST_F(CoconutLcd, DisplayOffBlanksTheWordsButKeepsTheCharacters) {
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0x0FD; sel pfad; " + load_c("123456789ABC") +
                                     "reg=c 0; disp toggle; nop; disp off; nop; nop; nop; disp toggle; nop"));
  nut_test_run(sim, 3 + 14 + 1 + 2);  // up to the nop after the first toggle
  EXPECT_EQ(sim->display_words[0], 1u);
  EXPECT_EQ(sim->display_words[11], 0xCu);
  nut_test_run(sim, 4);  // display off, then its refresh three steps later
  for (int i = 0; i < 12; i++) EXPECT_EQ(sim->display_words[i], 0u) << i;
  EXPECT_FALSE(cpu->display_on);
  EXPECT_EQ(lcd->a[11], 1);
  nut_test_run(sim, 2);
  EXPECT_EQ(sim->display_words[0], 1u);
}

TEST_F(CoconutLcd, ReadingRegisterZeroTwelveTimesLeavesItUnchanged) {
  std::string source = "nop; ldi 0x0FD; sel pfad; " + load_c("123456789ABC") + "reg=c 0\n";
  for (int i = 0; i < 12; i++) source += "c=reg 0\n";
  ASSERT_TRUE(nut_test_load(sim, source));
  nut_test_run(sim, 3 + 14 + 1);
  uint8_t before[12];
  for (int i = 0; i < 12; i++) before[i] = lcd->a[i];
  nut_test_run(sim, 1);
  EXPECT_EQ(nut_test_digits(cpu->c, 12), 0xCBA987654321u);  // position 11 first
  nut_test_run(sim, 11);
  for (int i = 0; i < 12; i++) EXPECT_EQ(lcd->a[i], before[i]) << i;
}

// Single-character reads at either end rotate the register by one position.
TEST_F(CoconutLcd, SingleCharacterReadsAndWritesAtEitherEnd) {
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0x0FD; sel pfad; " + load_c("123456789ABC") +
                                     "reg=c 0; c=reg 7; c=reg 10; c=reg 10; ldi 0x00F; reg=c 10; ldi 0x00E; reg=c 7"));
  nut_test_run(sim, 3 + 14 + 1);
  nut_test_run(sim, 1);
  EXPECT_EQ(cpu->c[0], 0xC);  // the rightmost character
  nut_test_run(sim, 1);
  EXPECT_EQ(cpu->c[0], 0xC);  // the read from the right turned it to the left end
  nut_test_run(sim, 1);
  EXPECT_EQ(cpu->c[0], 0x1);
  nut_test_run(sim, 2);
  EXPECT_EQ(lcd->a[0], 0xF);  // written at the right
  nut_test_run(sim, 2);
  EXPECT_EQ(lcd->a[11], 0xE);  // written at the left, shifting the F out at the right
  EXPECT_NE(lcd->a[0], 0xF);
}

// One register write of each shape, as its literal word (REG=C n is
// n x 64 + 0x28), from C digits 0..13 = 1..14 into cleared registers: which
// registers take how many characters, at which end, and only bit 0 into C.
// Registers as 12 nibbles, position 11 first.
TEST_F(CoconutLcd, RegisterWritesOfEveryShape) {
  struct row_t {
    int n;
    const char *a, *b, *c;
  };
  const row_t rows[] = {
      {2, "000000000000", "000000000000", "010101010101"},   // C, 12 at the left
      {3, "B97531000000", "CA8642000000", "000000000000"},   // A B, 6 at the left
      {4, "A74100000000", "B85200000000", "010100000000"},   // A B C, 4 at the left
      {5, "00000013579B", "0000002468AC", "000000000000"},   // A B, 6 at the right
      {6, "00000000147A", "00000000258B", "000000001010"},   // A B C, 4 at the right
      {9, "000000000000", "000000000000", "100000000000"},   // C, 1 at the left
      {13, "000000000001", "000000000002", "000000000000"},  // A B, 1 at the right
      {15, "000000000001", "000000000002", "000000000001"},  // A B C, 1 at the right
  };
  auto nibbles = [](const uint8_t* reg) {
    std::string s;
    for (int i = 11; i >= 0; i--) s += "0123456789ABCDEF"[reg[i] & 15];
    return s;
  };
  for (const row_t& r : rows) {
    char word[16];
    snprintf(word, sizeof word, "0x%03X", r.n << 6 | 0x28);
    ASSERT_TRUE(nut_test_load(sim, std::string("nop; ldi 0x0FD; sel pfad; .word ") + word));
    for (int i = 0; i < 12; i++) lcd->a[i] = lcd->b[i] = lcd->c[i] = 0;
    nut_test_run(sim, 3);
    for (int k = 0; k < NUT_WSIZE; k++) cpu->c[k] = (uint8_t)(k + 1);
    nut_test_run(sim, 1);
    EXPECT_EQ(nibbles(lcd->a), r.a) << "n " << r.n;
    EXPECT_EQ(nibbles(lcd->b), r.b) << "n " << r.n;
    EXPECT_EQ(nibbles(lcd->c), r.c) << "n " << r.n;
  }
}

// What the words are made from changes not only through writes: a read of
// fewer than twelve characters turns the register, and a register written by
// name (an editor, a state file) changes it too. Each shows at the next
// refresh; a whole-register read changes nothing.
TEST_F(CoconutLcd, EveryChangeOfTheRegistersShowsAtTheNextRefresh) {
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0x0FD; sel pfad; " + load_c("123456789ABC") +
                                     "reg=c 0; disp toggle; c=reg 0; c=reg 7; nop; nop; nop; nop"));
  nut_test_run(sim, 3 + 14 + 1 + 2);  // the toggle's refresh comes with the step of c=reg 0
  EXPECT_EQ(sim->display_words[0], 1u);
  EXPECT_EQ(sim->display_words[11], 0xCu);
  lcd->count = 0;
  nut_test_run(sim, 1);  // the refresh after the whole-register read, then c=reg 7
  EXPECT_EQ(sim->display_words[0], 1u);
  EXPECT_EQ(sim->display_words[11], 0xCu);
  lcd->count = 0;
  nut_test_run(sim, 1);
  EXPECT_EQ(sim->display_words[0], 0xCu);  // the C went round to the left end
  EXPECT_EQ(sim->display_words[1], 1u);
  EXPECT_EQ(sim->display_words[11], 0xBu);

  const int reg_a = sim_find_chip_register(sim, chip, "a");
  ASSERT_GE(reg_a, 0);
  ASSERT_TRUE(chip_register_set(sim, chip, reg_a, 0, 0x555555555555ull));
  lcd->count = 0;
  nut_test_run(sim, 1);
  for (int i = 0; i < 12; i++) EXPECT_EQ(sim->display_words[i], 5u) << i;
  const int reg_enable = sim_find_chip_register(sim, chip, "enable");
  ASSERT_TRUE(chip_register_set(sim, chip, reg_enable, 0, 0));
  lcd->count = 0;
  nut_test_run(sim, 1);
  EXPECT_EQ(sim->display_words[0], 0u);
}

TEST_F(CoconutLcd, AnnunciatorsPunctuationAndText) {
  // Annunciator bit 0 belongs to the rightmost character.
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0x0FD; sel pfad; ldi 0x201; data=c; c=reg 5; disp toggle; nop"));
  nut_test_run(sim, 8);
  EXPECT_EQ(lcd->ann, 0x201);
  EXPECT_EQ(nut_test_digits(cpu->c, 3), 0x201u);
  EXPECT_EQ(sim->display_words[11] & COCONUT_LCD_ANNUNCIATOR, COCONUT_LCD_ANNUNCIATOR);
  EXPECT_EQ(sim->display_words[2] & COCONUT_LCD_ANNUNCIATOR, COCONUT_LCD_ANNUNCIATOR);
  EXPECT_EQ(sim->display_words[1] & COCONUT_LCD_ANNUNCIATOR, 0u);
  // Characters and punctuation straight into the registers: position 11 'A'
  // with a period, 10 'B' with a colon, 9 'C' with a comma, 8 'D', 7 a blank
  // with a period, the rest blank.
  for (int i = 0; i < 12; i++) lcd->a[i] = 0, lcd->b[i] = 2;
  lcd->a[11] = 1, lcd->b[11] = 1 << 2;
  lcd->a[10] = 2, lcd->b[10] = 2 << 2;
  lcd->a[9] = 3, lcd->b[9] = 3 << 2;
  lcd->a[8] = 4, lcd->b[8] = 0;
  lcd->b[7] = 2 | 1 << 2;
  lcd->ann = 0;
  lcd->dirty = true;  // written past the chip's writers, which mark it themselves
  nut_test_run(sim, 17);
  EXPECT_EQ(text(), "A.B:C,D.       ");
  EXPECT_FALSE(display_text_is_blank(text().c_str()));
  EXPECT_TRUE(display_text_is_blank("    "));
}

}  // namespace
