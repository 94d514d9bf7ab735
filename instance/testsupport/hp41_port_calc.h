// An HP-41C test machine for module changes: a micro-ROM whose ON key turns
// the display on and off as the real firmware does (each wake toggles the
// display, waits until the key is up and cleared, and sleeps), status registers 0..15,
// main memory 192..255, the Coconut LCD, and key 1 as ON.
#pragma once
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "peripherals/modules/testsupport/mod_builder.h"

struct calc_t;
struct nut_cpu_t;

// The definition text of the machine at the clock frequency; another
// firmware in place of the micro-ROM when given; another model id when given.
std::string hp41_port_definition(double clock_hz = 56000.0, const char* firmware = nullptr,
                                 const char* model = "41c");
// Opens the machine from a definition file; none (with a gtest failure) when it does not open.
calc_t* hp41_port_calc(const std::string& definition_path);
// RAM register value, or ~0 when the register is absent.
uint64_t hp41_port_ram(calc_t* calc, int reg);
void hp41_port_set_ram(calc_t* calc, int reg, uint64_t value);
// Puts R00 at the register (bits 12..21 of status register 13).
void hp41_port_set_curtain(calc_t* calc, int reg);

// Module files for the machine: a memory module of n main and m extended
// memory modules, and a one-page ROM module (a RAM page when asked) whose
// words follow the pattern seeded by the name's first letter.
mod_build_t hp41_memory_module(const char* name, int main, int extended);
mod_build_t hp41_rom_module(const char* name, uint8_t hardware = 0, uint8_t page = 0x1F, bool ram = false);

// A fresh machine per test in a folder of its own.
class Hp41PortTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string file(const mod_build_t& build) { return dir.write(build.name + ".mod", mod_build_bytes(build)); }
  // Plugs through the Ports window's change (a rebuild).
  void plug(const mod_build_t& build, int port);
  // Plugs straight into the running machine.
  void load(const mod_build_t& build, int port);
  nut_cpu_t* cpu();
  // Asleep with the display on.
  bool on();
  uint64_t ram(int reg) { return hp41_port_ram(calc, reg); }

  mod_temp_dir_t dir;
  std::string definition;
  calc_t* calc = nullptr;
};

