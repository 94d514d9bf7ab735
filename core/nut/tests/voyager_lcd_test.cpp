// The Voyager LCD: display registers 9 and 10 shown through the definition's
// segment map, blinking, the read rules of the display registers.
#include <gtest/gtest.h>

#include <string>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/nut/display_text.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/nut/voyager_lcd.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"

namespace {

// Seven-segment patterns (segments a..g in bits 0..6).
const uint8_t seven[10] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};
// Segment g alone, which is bit 6: 1 << 6 = 64.
const uint8_t minus = 64;

// Segment map of the test definition: digits 0..7 in register 9 (7 bits
// each), digits 8..10 in register 10 from bit 0, and the decimal point
// (segment h) of digit r in register 10 at bit 21 + r.
std::string lcd_map_xml() {
  std::string xml = "<lcd digits=\"11\" segments=\"10\">";
  for (int r = 0; r < 11; r++) {
    xml += "<digit digit=\"" + std::to_string(r) + "\">";
    for (int s = 0; s < 7; s++) {
      // Eight digits of 7 bits fill the 56 bits of register 9 exactly, so the other three go to
      // register 10. Segment c of digit 9, for example, is at bit (9 - 8) * 7 + 2 = 9.
      int reg = r < 8 ? 9 : 10;
      int bit = (r < 8 ? r : r - 8) * 7 + s;
      xml += "<segment segment=\"" + std::string(1, (char)('a' + s)) + "\" reg=\"" + std::to_string(reg) +
             "\" bit=\"" + std::to_string(bit) + "\"/>";
    }
    // Digits 8 to 10 use bits 0 to 20 of register 10, so the points start at 21 and end at 31 for
    // digit 10.
    xml += "<segment segment=\"h\" reg=\"10\" bit=\"" + std::to_string(21 + r) + "\"/>";
    xml += "</digit>";
  }
  return xml + "</lcd>";
}

// The two register values that show "-3.141592654".
void number_registers(uint64_t* r9, uint64_t* r10) {
  // The minus sign takes digit 0. The point has no pattern of its own, because it is an extra
  // segment of the digit before it.
  const uint8_t patterns[11] = {minus, seven[3], seven[1], seven[4], seven[1], seven[5],
                                seven[9], seven[2], seven[6], seven[5], seven[4]};
  *r9 = *r10 = 0;
  // The cast comes before the shift because digit 7 is shifted by 49, which is too far for a
  // 32-bit int.
  for (int r = 0; r < 8; r++) *r9 |= (uint64_t)patterns[r] << (7 * r);
  for (int r = 8; r < 11; r++) *r10 |= (uint64_t)patterns[r] << (7 * (r - 8));
  *r10 |= (uint64_t)1 << (21 + 1);  // the point after the 3
}

// Loads C with a 14-digit value, most significant digit first.
std::string load_c(uint64_t value) {
  // Each lc stores at the pointer and moves it down one digit, so starting at 13 makes the 14
  // loads fill the whole of C.
  std::string s = "pt= 13\n";
  // The operand is written in decimal: a digit of 0xF becomes "lc 15".
  for (int d = 13; d >= 0; d--) s += "lc " + std::to_string((value >> (4 * d)) & 15) + "\n";
  return s;
}

TEST(VoyagerLcdDefinition, ShowsANumberFromItsRegisters) {
  uint64_t r9, r10;
  number_registers(&r9, &r10);
  // Register 0 is selected first, so that the two reg=c instructions address 9 and 10. The closing
  // loop keeps the processor running without changing them.
  std::string source = "nop\nldi 0\nsel ram\n" + load_c(r9) + "reg=c 9\n" + load_c(r10) +
                       "reg=c 10\ndisp toggle\nloop: goto loop\n";
  nut_program_t program;
  std::string error;
  ASSERT_TRUE(nut_assemble(source, 0, &program, &error)) << error;
  vcd_builder_t b;
  nut_test_definition(&b, "voyager", "15c", 215000.0, program, 8);
  vcd_chip(&b, "voyager_r2d2", "lcd");
  vcd_chip_xml(&b, lcd_map_xml());
  std::string text = vcd_text(&b);
  sim_t* sim = sim_init_memory("voyager.vcd", text.data(), text.size(), nullptr, nullptr);
  ASSERT_NE(sim, nullptr) << calcdef_last_error();
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  ASSERT_NE(sim_find_chip(sim, "Voyager LCD"), nullptr);
  ASSERT_TRUE(nut_test_run_to(sim, program.labels.at("loop"), 200));
  EXPECT_EQ(nut_test_digits(cpu->ram[9]), r9);
  // The registers are loaded at this point; the extra steps in the loop let the display words be
  // refreshed from them.
  nut_test_run(sim, 20);
  EXPECT_EQ(sim->display_word_count, 11u);
  EXPECT_EQ(sim->display_words[0], minus);
  // 0x80 is segment h, the point, so this word is 79 + 128 = 207.
  EXPECT_EQ(sim->display_words[1], seven[3] | 0x80u);
  char shown[DISPLAY_TEXT_MAX];
  sim_display_text(sim, shown, sizeof shown);
  EXPECT_STREQ(shown, "-3.141592654");
  sim_quit(sim);
}

class VoyagerLcd : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = nut_test_sim(PLATFORM_VOYAGER);
    cpu = nut_cpu_of_sim(sim);
    // The chip is created directly and not from a definition, so it has no segment map.
    chip = voyager_lcd_create(sim, nullptr, 31, 0, 0);
    ASSERT_NE(chip, nullptr);
    lcd = (voyager_lcd_t*)chip->data;
  }
  void TearDown() override { sim_quit(sim); }
  sim_t* sim = nullptr;
  nut_cpu_t* cpu = nullptr;
  chip_t* chip = nullptr;
  voyager_lcd_t* lcd = nullptr;
};

TEST_F(VoyagerLcd, WithoutASegmentTableTheDisplayStaysBlank) {
  // With every bit of both registers set, any mapped segment would light up.
  for (int i = 0; i < 14; i++) cpu->ram[9][i] = cpu->ram[10][i] = 15;
  ASSERT_TRUE(nut_test_load(sim, "nop; disp toggle; nop"));
  nut_test_run(sim, 3);
  // The display is on, so the blank words below are not the result of a switched-off display.
  EXPECT_TRUE(lcd->enable);
  for (int r = 0; r < 11; r++) EXPECT_EQ(sim->display_words[r], 0u) << r;
}

TEST_F(VoyagerLcd, DisplayRegistersReadByTheirRules) {
  // Register 8 reads as zeros and keeps nothing; 9 and 10 hide digit 0 and
  // the low bits of digit 1. The second instance adds 0x18..0x1A.
  EXPECT_EQ(voyager_lcd_create(sim, nullptr, 31, 1, 0), nullptr);
  // Although the second create returned null, its registers are there: with 0x10 selected, reg=c
  // 10 reaches 0x1A.
  ASSERT_TRUE(nut_test_load(sim, R"(
        nop
        ldi 0
        sel ram
        ldi 0x3ff
        reg=c 8
        reg=c 9
        c=0 w
        c=reg 8
        n=c
        c=reg 9
        m=c
        ldi 0x10
        sel ram
        ldi 0x3f7
        reg=c 10
        c=0 w
        c=reg 10
  )"));
  // The count covers the whole program; an ldi and its data word are one instruction.
  nut_test_run(sim, 17);
  EXPECT_EQ(nut_test_digits(cpu->ram[8]), 0u);
  EXPECT_EQ(nut_test_digits(cpu->n), 0u);
  EXPECT_EQ(nut_test_digits(cpu->ram[9]), 0x3ffu);
  // The register holds all of 0x3ff, but the read turns digit 0 into 0 and digit 1 from 15 into
  // 12.
  EXPECT_EQ(nut_test_digits(cpu->m), 0x3c0u);
  EXPECT_EQ(nut_test_digits(cpu->ram[0x1A]), 0x3f7u);
  EXPECT_EQ(nut_test_digits(cpu->c), 0x3ffu);  // instance 1: bit 2 of digit 1 set gives 3 and 15
}

TEST_F(VoyagerLcd, ToggleKeepsBlinkingAndDisplayOffEndsIt) {
  ASSERT_TRUE(nut_test_load(sim, "nop; disp blink; disp toggle; disp toggle; disp off; nop"));
  nut_test_run(sim, 2);
  EXPECT_TRUE(lcd->blink);
  EXPECT_TRUE(cpu->display_on);
  // The two toggles cancel out, so enable ends as it was before them.
  nut_test_run(sim, 2);
  EXPECT_TRUE(lcd->blink);
  EXPECT_TRUE(lcd->enable);
  nut_test_run(sim, 1);
  EXPECT_FALSE(lcd->blink);
  EXPECT_FALSE(cpu->display_on);
}

TEST_F(VoyagerLcd, BlinkingPhaseChangesEvery150Refreshes) {
  ASSERT_TRUE(nut_test_load(sim, "nop; disp blink"));
  nut_test_run(sim, 2);
  int changes = 0;
  uint8_t state = lcd->blink_state;
  // A refresh takes 16 cycles, so this makes 301 of them: enough for the changes near 150 and 300,
  // and well short of a third near 450.
  for (int step = 0; step < 16 * 301; step++) {
    sim->ops->execute_cycle(sim);
    if (lcd->blink_state != state) changes++, state = lcd->blink_state;
  }
  EXPECT_EQ(changes, 2);
  // The loop leaves the count partway; this event sets the phase to 1 and gives it a full count of
  // 150 again.
  chip_event(sim, chip, EVENT_RESTORE_STARTING, 0, 0, nullptr);
  EXPECT_EQ(lcd->blink_state, 1);
  EXPECT_EQ(lcd->blink_count, 150);
}

}  // namespace
