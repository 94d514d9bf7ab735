/*
 * Assembles a classic program and writes the text of a definition around it: processor chip, ROM,
 * RAM, anode driver and, if given, a keyboard. Assembly comes first, so a bad program yields no
 * partial definition.
 */
#include "instance/testsupport/classic_calc.h"

#include <cstdio>
#include <vector>

#include "core/classic/testsupport/classic_asm.h"
#include "core/calcdef/testsupport/vcd_builder.h"

std::string classic_calc_definition(const char* source, const char* model, double clock_hz,
                                    const std::string& keyboard_xml) {
  classic_program_t program;
  if (!classic_assemble(source, &program)) {
    fprintf(stderr, "%s\n", program.error.c_str());
    return "";
  }
  std::vector<vcd_word_t> words;
  for (const classic_rom_word_t& w : program.words) words.push_back({(uint32_t)w.address, w.word});
  vcd_builder_t b;
  vcd_begin(&b, "classic", "classic", model, clock_hz);
  vcd_chip(&b, "classic_ctc", "ctc");
  vcd_rom_words(&b, 0, 4096, words);
  vcd_ram(&b, 0, 10);
  vcd_chip(&b, "classic_anode_driver", "anode_driver");
  // Only the digits 0 and 7 have a pattern. Each has eight places: '7' lights a, b and c, and its
  // five dots are unlit segments.
  vcd_chip_xml(&b,
               "<chargen type=\"segment\" count=\"8\">\n"
               "  <char id=\"'0'\">abcdef..</char>\n"
               "  <char id=\"'7'\">abc.....</char>\n"
               "</chargen>\n");
  if (!keyboard_xml.empty()) vcd_xml(&b, keyboard_xml);
  return vcd_text(&b);
}
