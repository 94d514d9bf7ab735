/*
 * Provides an HP-41C for tests that plug modules, along with the module descriptions to plug. The
 * fixture writes the definition into its own folder, opens it, and then changes modules either
 * through the calculator or directly in its simulator. Helpers reach RAM and processor through the
 * calculator's current simulator.
 */
#include "instance/testsupport/hp41_port_calc.h"

#include <gtest/gtest.h>

#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/nut/nut_cpu.h"
#include "instance/calc.h"
#include "instance/port_changes.h"
#include "peripherals/modules/module_load.h"

namespace {

// The loop goes back while the key flag is still set after clearing, so the machine sleeps only
// once the key is up, and one press toggles the display once.
const char* const micro_rom =
    "      disp toggle\n"
    "wait: clr kb\n"
    "      ? kb\n"
    "      ?c goto wait\n"
    "      powoff\n"
    "      nop\n";

}  // namespace

std::string hp41_port_definition(double clock_hz, const char* firmware, const char* model) {
  nut_program_t program;
  std::string error;
  if (!nut_assemble(firmware ? firmware : micro_rom, 0, &program, &error)) {
    ADD_FAILURE() << error;
    return "";
  }
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", model, clock_hz, program, 16);
  vcd_ram(&b, 0xC0, 64);
  nut_test_lcd_chip(&b);
  vcd_xml(&b, "<keyboard><key user_keycode=\"1\" hw_keycode=\"0x18\"/></keyboard>");
  return vcd_text(&b);
}

calc_t* hp41_port_calc(const std::string& definition_path) {
  calc_t* calc = calc_open_definition(definition_path.c_str());
  if (!calc) ADD_FAILURE() << calc_open_error();
  return calc;
}

uint64_t hp41_port_ram(calc_t* calc, int reg) {
  uint64_t value = 0;
  // A register holds 56 bits, so a value with all 64 bits set cannot be mistaken for real content.
  return sim_read_ram(calc->sim, reg, &value) ? value : ~0ull;
}

void hp41_port_set_ram(calc_t* calc, int reg, uint64_t value) {
  ASSERT_TRUE(sim_write_ram_logged(calc->sim, reg, &value)) << reg;
}

// Register 200 (0xC8) is stored as 0xC8000. The whole status register is written, so its other
// fields become 0.
void hp41_port_set_curtain(calc_t* calc, int reg) { hp41_port_set_ram(calc, 13, (uint64_t)reg << 12); }

mod_build_t hp41_memory_module(const char* name, int main, int extended) {
  mod_build_t b;
  b.title = std::string(name) + " MEMORY";
  b.name = name;
  // Both counts are narrowed to a byte, so they must lie in 0 to 255.
  b.mem_modules = (uint8_t)main;
  b.xmem_modules = (uint8_t)extended;
  return b;
}

mod_build_t hp41_rom_module(const char* name, uint8_t hardware, uint8_t page, bool ram) {
  mod_build_t b;
  b.title = std::string(name) + " ROM";
  b.name = name;
  b.hardware = hardware;
  mod_build_page_t p;
  p.page = page;
  p.ram = ram ? 1 : 0;
  // Only the first letter seeds the words, so modules that must differ in content need names with
  // different first letters.
  p.words = mod_pattern_words((uint16_t)name[0]);
  b.pages.push_back(p);
  return b;
}

// The file must be written before the machine opens from it. A failed open ends the setup with a
// fatal failure, so the test body does not run.
void Hp41PortTest::SetUp() {
  const std::string text = hp41_port_definition();
  definition = dir.write("41c.vcd", std::vector<uint8_t>(text.begin(), text.end()));
  calc = hp41_port_calc(definition);
  ASSERT_NE(calc, nullptr);
}

void Hp41PortTest::TearDown() { calc_free(calc); }

void Hp41PortTest::plug(const mod_build_t& build, int port) {
  char message[600] = "";
  ASSERT_TRUE(module_plug_into_port(calc, file(build).c_str(), port, message, sizeof message)) << message;
}

void Hp41PortTest::load(const mod_build_t& build, int port) {
  ASSERT_NE(module_load(calc->sim, file(build).c_str(), port), nullptr) << build.name;
}

// Looked up again on each call, because plug can rebuild the machine and leave an earlier pointer
// stale.
nut_cpu_t* Hp41PortTest::cpu() { return nut_cpu_of_sim(calc->sim); }

// False while the processor is still awake, even with the display lit, so the machine must have
// run until it sleeps.
bool Hp41PortTest::on() { return !cpu()->awake && cpu()->display_on; }
