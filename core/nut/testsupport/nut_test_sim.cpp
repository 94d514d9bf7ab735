/*
 * Builds bare Nut simulators, loads assembled source into ROM bank 0, steps it by whole
 * instructions and packs digit arrays into integers. A test makes a simulator, loads a program and
 * then runs it; loading also sets the program counter. Two further helpers work on a definition
 * builder instead and touch no simulator.
 */
#include "core/nut/testsupport/nut_test_sim.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/sim/sim.h"
#include "core/calcdef/testsupport/vcd_builder.h"

sim_t* nut_test_sim(int32_t platform, uint32_t arch_variant) {
  sim_t* sim = sim_alloc(ARCH_NUT, nut_processor_ops());
  sim->platform = platform;
  sim->arch_variant = arch_variant;
  sim->ops->new_processor(sim);
  return sim;
}

void nut_test_definition(vcd_builder_t* b, const char* platform, const char* model, double clock_hz,
                         const nut_program_t& program, uint32_t ram) {
  std::vector<vcd_word_t> words;
  for (const auto& [address, word] : program.words) words.push_back({address, word});
  vcd_begin(b, "nut", platform, model, clock_hz);
  vcd_chip(b, "nut_cpu", "cpu");
  vcd_rom_words(b, 0, 4096, words);
  // A size of 0 leaves the RAM out of the definition.
  if (ram) vcd_ram(b, 0, ram);
}

uint64_t nut_test_lcd_pattern(int code) { return code == 0x20 ? 0 : (uint64_t)code; }

void nut_test_lcd_chip(vcd_builder_t* b) {
  vcd_chip(b, "coconut_lcd", "coconut_lcd_0");
  std::string chargen = "<chargen type=\"segment\" count=\"14\">";
  for (int code = 0; code < 128; code++) {
    std::string segments;
    // Bit 0 becomes 'a', bit 1 'b' and so on, with a dot for a clear bit. Code 0x41 has bits 0 and
    // 6 set and gives "a.....g.......".
    for (int bit = 0; bit < 14; bit++) segments += (nut_test_lcd_pattern(code) >> bit) & 1 ? (char)('a' + bit) : '.';
    chargen += "<char id=\"" + std::to_string(code) + "\">" + segments + "</char>";
  }
  vcd_chip_xml(b, chargen + "</chargen>");
}

bool nut_test_load(sim_t* sim, const std::string& source, uint32_t origin) {
  nut_program_t program;
  std::string error;
  if (!nut_assemble(source, origin, &program, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  if (!nut_program_load(sim, 0, program)) {
    ADD_FAILURE() << "program does not fit the ROM";
    return false;
  }
  sim->ops->set_pc(sim, origin);
  return true;
}

// The address is tested before each step, so a program already there runs nothing, and once more
// after the last permitted step.
bool nut_test_run_to(sim_t* sim, uint32_t address, int limit) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  for (int i = 0; i < limit; i++) {
    if (cpu->pc == address && cpu->inst_state == 0) return true;
    sim->ops->execute_instruction(sim);
  }
  return cpu->pc == address && cpu->inst_state == 0;
}

bool nut_test_print(sim_t* sim, const std::string& bytes) {
  std::string program = "nop\n";
  char text[64];
  for (unsigned char b : bytes) {
    snprintf(text, sizeof text, "ldi 0x%02x; selpf 9; .word 0x007\n", b);
    program += text;
  }
  if (!nut_test_load(sim, program)) return false;
  // One for the nop and two per byte, as selpf and the word after it count as one instruction.
  // Three bytes take 7.
  nut_test_run(sim, 1 + 2 * (int)bytes.size());
  return true;
}

void nut_test_run(sim_t* sim, int count) {
  for (int i = 0; i < count; i++) sim->ops->execute_instruction(sim);
}

// Digit 0 ends up in the lowest four bits: the digits {1, 2, 3} give 0x321.
uint64_t nut_test_digits(const uint8_t* digits, int count) {
  uint64_t v = 0;
  for (int i = count - 1; i >= 0; i--) v = v << 4 | (digits[i] & 15u);
  return v;
}

void nut_test_set_digits(uint8_t* digits, uint64_t value, int count) {
  for (int i = 0; i < count; i++) digits[i] = (uint8_t)((value >> (4 * i)) & 15u);
}
