/*
 * Makes an HP-41 calculator from a definition held in memory, with no file involved. Its program
 * is a single jump to itself, so the display content comes from hp41_display_show, which writes
 * the display words directly.
 */
#include "instance/testsupport/hp41_display_calc.h"

#include <gtest/gtest.h>

#include "core/calcdef/calcdef.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "instance/calc.h"

namespace {

void no_display(void*, int, const uint64_t*) {}

}  // namespace

std::string hp41_test_definition(const char* model, uint32_t ram, bool lcd) {
  nut_program_t program;
  std::string error;
  if (!nut_assemble("loop: goto loop\n", 0, &program, &error)) {
    ADD_FAILURE() << error;
    return "";
  }
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", model, 6300.0, program, ram);
  if (lcd) nut_test_lcd_chip(&b);
  return vcd_text(&b);
}

calc_t* hp41_display_calc(uint32_t ram, bool lcd) {
  const std::string text = hp41_test_definition("41c", ram, lcd);
  if (text.empty()) return nullptr;
  sim_t* sim = sim_init_memory("hp41.vcd", text.data(), text.size(), no_display, nullptr);
  if (!sim) {
    ADD_FAILURE() << calcdef_last_error();
    return nullptr;
  }
  calc_t* calc = calc_alloc();
  calc->sim = sim;
  return calc;
}

void hp41_display_show(calc_t* calc, const std::string& text) {
  int n = 0;
  calc->display_words_synced = 0;
  for (int i = 0; i < 12; i++) calc->display_words[i] = 0;
  for (char ch : text) {
    // Punctuation shares the word of the character before it: "1.2" fills two words, the first
    // with 0x4000 added. This test precedes the length check, so a point after the twelfth
    // character still counts.
    if ((ch == '.' || ch == ',') && n > 0) {
      calc->display_words[n - 1] |= ch == '.' ? 0x4000 : 0xC000;
      continue;
    }
    if (n == 12) break;
    const int c = (unsigned char)ch;
    // Characters from '@' to '_' drop to codes 0 to 31, so 'A' becomes 1, while a digit such as
    // '5' keeps its code 0x35.
    calc->display_words[n++] = nut_test_lcd_pattern(c >= '@' && c <= '_' ? c & 0x3F : c);
  }
}

void hp41_display_set_ram(calc_t* calc, int reg, uint64_t value) {
  ASSERT_TRUE(sim_write_ram_logged(calc->sim, reg, &value));
}
