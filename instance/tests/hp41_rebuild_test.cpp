// Rebuilding an HP-41 around module changes on a micro-ROM test machine:
// what memory, chip registers and module RAM survive, the ON key turning the
// machines off and on, and failures that keep the running machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/modules/plugged_module.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/hp41_rebuild.h"
#include "instance/port_changes.h"
#include "instance/testsupport/hp41_port_calc.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/testsupport/mod_builder.h"

namespace {

using Hp41Rebuild = Hp41PortTest;

constexpr uint64_t ABSENT = ~0ull;

TEST_F(Hp41Rebuild, OnKeyTurnsTheMachineOffAndOn) {
  sim_advance(calc->sim, 20);  // from the reset the firmware turns the display on
  ASSERT_TRUE(on());
  hp41_turn_on_off(calc->sim, false);
  EXPECT_FALSE(cpu()->awake);
  EXPECT_FALSE(cpu()->display_on);
  const uint64_t cycles = sim_get_cycle_count(calc->sim);
  hp41_turn_on_off(calc->sim, false);  // already off: no press, nothing run
  EXPECT_EQ(sim_get_cycle_count(calc->sim), cycles);
  // Held and with breakpoints off, the machine is still driven, and left so.
  sim_set_hold(calc->sim, true);
  sim_breakpoints_enable(calc->sim, false);
  hp41_turn_on_off(calc->sim, true);
  EXPECT_TRUE(on());
  EXPECT_TRUE(sim_get_hold(calc->sim));
  EXPECT_FALSE(sim_breakpoints_enabled(calc->sim));
  EXPECT_TRUE(sim_running(calc->sim));
}

TEST_F(Hp41Rebuild, RemovingPort2BelowTheCurtainKeepsProgramsAndLowerRegisters) {
  const mod_build_t m = hp41_memory_module("82106A", 1, 0);
  plug(m, 1);
  plug(m, 2);
  ASSERT_NE(ram(383), ABSENT);
  hp41_port_set_curtain(calc, 0x110);  // R00 at 272
  for (int reg : {5, 200, 300, 319, 350}) hp41_port_set_ram(calc, reg, 0x1000 + reg);
  sim_t* before = calc->sim;
  char message[600] = "";
  ASSERT_TRUE(module_remove_from_port(calc, 2, message, sizeof message)) << message;
  EXPECT_NE(calc->sim, before);
  EXPECT_EQ(ram(13), 0x110ull << 12);
  for (int reg : {5, 200, 300, 319}) EXPECT_EQ(ram(reg), 0x1000u + reg) << reg;
  EXPECT_EQ(ram(320), ABSENT);
  EXPECT_EQ(ram(350), ABSENT);
  EXPECT_TRUE(on());
}

TEST_F(Hp41Rebuild, RemovingTheCurtainsModuleGivesMemoryLostButKeepsExtendedMemory) {
  const mod_build_t m = hp41_memory_module("82106A", 1, 0);
  plug(m, 1);
  plug(m, 2);
  plug(hp41_memory_module("82180A", 0, 1), 3);  // extended functions memory 64..191
  ASSERT_NE(ram(100), ABSENT);
  hp41_port_set_curtain(calc, 0x150);  // R00 at 336, in port 2's module
  for (int reg : {5, 15, 100, 191, 200, 300}) hp41_port_set_ram(calc, reg, 0x2000 + reg);
  char message[600] = "";
  ASSERT_TRUE(module_remove_from_port(calc, 2, message, sizeof message)) << message;
  for (int reg : {5, 13, 15, 200, 300}) EXPECT_EQ(ram(reg), 0u) << reg;
  EXPECT_EQ(ram(100), 0x2064u);
  EXPECT_EQ(ram(191), 0x20BFu);
}

TEST_F(Hp41Rebuild, MovingAnExtendedMemoryModuleClearsItsRegisters) {
  plug(hp41_memory_module("82180A", 0, 1), 3);
  plug(hp41_memory_module("82181A", 0, 1), 1);
  ASSERT_NE(ram(513), ABSENT);
  ASSERT_EQ(ram(769), ABSENT);
  for (int reg : {100, 513, 751}) hp41_port_set_ram(calc, reg, 0x3000 + reg);
  char message[600] = "";
  ASSERT_TRUE(module_move_to_port(calc, 1, 2, message, sizeof message)) << message;
  EXPECT_EQ(ram(513), ABSENT);
  EXPECT_EQ(ram(751), ABSENT);
  EXPECT_EQ(ram(769), 0u);
  EXPECT_EQ(ram(1007), 0u);
  EXPECT_EQ(ram(100), 0x3064u);  // the 82180A stayed in port 3
  EXPECT_EQ(module_port(module_at_port(calc->sim, 2)), 2);
  EXPECT_EQ(module_at_port(calc->sim, 1), nullptr);
}

TEST_F(Hp41Rebuild, ChipRegistersAndModuleRamSurviveWhenTheModuleStays) {
  plug(hp41_rom_module("82143A", 1), 1);  // the printer chip
  plug(hp41_rom_module("RAMPAGE", 0, 0x1F, true), 2);
  chip_t* printer = chip_lookup_kind(calc->sim, CHIP_KIND_HELIOS);
  ASSERT_NE(printer, nullptr);
  const int mode = sim_find_chip_register(calc->sim, printer, "mode");
  ASSERT_GE(mode, 0);
  const uint64_t five = 5;
  ASSERT_TRUE(sim_write_register(calc->sim, printer, mode, 0, &five));
  plugged_module_t* ram_module = module_at_port(calc->sim, 2);
  ASSERT_TRUE(module_page_set_write(calc->sim, ram_module, 0, true));
  ASSERT_TRUE(module_page_write(calc->sim, ram_module, 0, 17, 0x2AA));
  hp41_port_set_ram(calc, 200, 0x4242);

  plug(hp41_rom_module("APPL"), 3);  // a change elsewhere
  printer = chip_lookup_kind(calc->sim, CHIP_KIND_HELIOS);
  uint64_t value = 0;
  ASSERT_TRUE(sim_read_register(calc->sim, printer, mode, 0, &value));
  EXPECT_EQ(value, 5u);
  uint16_t word = 0;
  bool ram = false, write_enable = false;
  ram_module = module_at_port(calc->sim, 2);
  ASSERT_TRUE(module_page_read(calc->sim, ram_module, 0, 17, &word));
  EXPECT_EQ(word, 0x2AA);
  ASSERT_TRUE(module_page_info(calc->sim, ram_module, 0, nullptr, nullptr, &ram, &write_enable));
  EXPECT_TRUE(write_enable);
  EXPECT_EQ(this->ram(200), 0x4242u);  // an application change keeps all RAM

  char message[600] = "";
  ASSERT_TRUE(module_move_to_port(calc, 2, 4, message, sizeof message)) << message;
  ram_module = module_at_port(calc->sim, 4);
  ASSERT_TRUE(module_page_read(calc->sim, ram_module, 0, 17, &word));
  EXPECT_EQ(word, mod_pattern_words('R')[17]);  // moved: the file's contents again

  ASSERT_TRUE(module_move_to_port(calc, 1, 2, message, sizeof message)) << message;
  printer = chip_lookup_kind(calc->sim, CHIP_KIND_HELIOS);
  ASSERT_TRUE(sim_read_register(calc->sim, printer, mode, 0, &value));
  EXPECT_NE(value, 5u);  // the printer moved: its chip starts afresh
}

TEST_F(Hp41Rebuild, MemoryMadeByOtherMeansIsMadeAgainAndCarried) {
  ASSERT_TRUE(sim_create_ram(calc->sim, 513, 239));  // as an imported configuration does
  hp41_port_set_ram(calc, 600, 0x5151);
  plug(hp41_rom_module("APPL"), 1);
  EXPECT_EQ(ram(600), 0x5151u);
  EXPECT_EQ(ram(769), ABSENT);
}

TEST_F(Hp41Rebuild, FailedPlugKeepsTheOldMachine) {
  plug(hp41_rom_module("FIXED", 0, 5), 1);
  hp41_port_set_ram(calc, 200, 0x77);
  sim_t* before = calc->sim;
  char message[600] = "";
  EXPECT_FALSE(module_plug_into_port(calc, file(hp41_rom_module("CLASH", 0, 5)).c_str(), 2, message, sizeof message));
  EXPECT_NE(message[0], 0);
  EXPECT_EQ(calc->sim, before);
  EXPECT_EQ(ram(200), 0x77u);
  EXPECT_EQ(module_at_port(calc->sim, 2), nullptr);
  EXPECT_NE(module_at_port(calc->sim, 1), nullptr);
}

TEST_F(Hp41Rebuild, NewSessionKeepsOrRemovesTheModules) {
  plug(hp41_rom_module("APPL"), 1);
  hp41_port_set_ram(calc, 200, 0x99);
  ASSERT_TRUE(hp41_new_session(calc, false));
  EXPECT_NE(module_at_port(calc->sim, 1), nullptr);
  EXPECT_EQ(ram(200), 0u);
  ASSERT_TRUE(hp41_new_session(calc, true));
  EXPECT_EQ(sim_get_next_module(calc->sim, nullptr), nullptr);

  const std::string path = file(hp41_rom_module("GONE"));
  char message[600] = "";
  ASSERT_TRUE(module_plug_into_port(calc, path.c_str(), 1, message, sizeof message)) << message;
  std::remove(path.c_str());
  sim_t* before = calc->sim;
  EXPECT_FALSE(hp41_new_session(calc, false));
  EXPECT_EQ(calc->sim, before);
  EXPECT_STREQ(HP41_NEW_SESSION_FAILED, "Cannot start a new session: a module file is unavailable. Nothing changed.");
}

TEST_F(Hp41Rebuild, MoveSwapsWithTheTargetsModule) {
  plug(hp41_rom_module("AAA"), 1);
  plug(hp41_rom_module("BBB"), 2);
  char message[600] = "";
  ASSERT_TRUE(module_move_to_port(calc, 1, 2, message, sizeof message)) << message;
  EXPECT_STREQ(module_name(module_at_port(calc->sim, 1)), "BBB ROM");
  EXPECT_STREQ(module_name(module_at_port(calc->sim, 2)), "AAA ROM");
  EXPECT_FALSE(module_move_to_port(calc, 3, 1, message, sizeof message));
  EXPECT_STREQ(message, "Choose an occupied port and a different port to move it to.");
}

TEST_F(Hp41Rebuild, LoadModuleTakesTheFirstFreePortWithoutARebuild) {
  plug(hp41_rom_module("AAA"), 1);
  sim_t* before = calc->sim;
  char message[200] = "";
  ASSERT_TRUE(module_plug_first_free(calc, file(hp41_rom_module("BBB")).c_str(), message, sizeof message));
  EXPECT_EQ(calc->sim, before);
  EXPECT_STREQ(module_name(module_at_port(calc->sim, 2)), "BBB ROM");
  EXPECT_FALSE(module_plug_first_free(calc, (dir.path + "/none.mod").c_str(), message, sizeof message));
  EXPECT_STREQ(message, "");
}

TEST_F(Hp41Rebuild, PlugBesideAModuleOutsideThePortsLoadsIntoTheRunningMachine) {
  ASSERT_NE(module_load(calc->sim, file(hp41_rom_module("LOOSE")).c_str(), 0), nullptr);
  sim_t* before = calc->sim;
  char message[600] = "";
  ASSERT_TRUE(module_plug_into_port(calc, file(hp41_rom_module("AAA")).c_str(), 2, message, sizeof message)) << message;
  EXPECT_EQ(calc->sim, before);
  EXPECT_NE(module_at_port(calc->sim, 2), nullptr);
  EXPECT_FALSE(module_plug_into_port(calc, file(hp41_rom_module("BBB")).c_str(), 2, message, sizeof message));
  EXPECT_STREQ(message, "This configuration cannot be rebuilt. Nothing changed.");
}

TEST(Hp41TurnOn, AMachineThatDoesNotReactIsLeftAsItIs) {
  mod_temp_dir_t dir;
  const std::string text = hp41_port_definition(56000.0, "      powoff\n      nop\n");  // never shows a display
  calc_t* calc = hp41_port_calc(dir.write("41c.vcd", std::vector<uint8_t>(text.begin(), text.end())));
  ASSERT_NE(calc, nullptr);
  sim_stop(calc->sim);
  const uint64_t before = sim_get_cycle_count(calc->sim);
  hp41_turn_on_off(calc->sim, true);
  nut_cpu_t* cpu = nut_cpu_of_sim(calc->sim);
  EXPECT_FALSE(cpu->display_on);
  EXPECT_FALSE(sim_running(calc->sim));  // stopped again as it was
  // Three presses of 1 + 60 waits of 50 ms each, and the last 250 ms: 1000 instructions a second.
  EXPECT_EQ(sim_get_cycle_count(calc->sim) - before, 3u * 61u * 50u + 250u);
  calc_free(calc);
}

TEST_F(Hp41Rebuild, ShiftSwapsWithTheNeighbouringPort) {
  plug(hp41_rom_module("AAA"), 2);
  EXPECT_TRUE(module_shift_port(calc, 2, +1));
  EXPECT_STREQ(module_name(module_at_port(calc->sim, 3)), "AAA ROM");
  EXPECT_TRUE(module_shift_port(calc, 3, -1));
  EXPECT_STREQ(module_name(module_at_port(calc->sim, 2)), "AAA ROM");
  EXPECT_FALSE(module_shift_port(calc, 1, -1));
  EXPECT_FALSE(module_shift_port(calc, 4, +1));
}

TEST(PortModuleList, SortKeepsEachPathWithItsPort) {
  port_module_list_t list = {3, {{"c", 4}, {"a", 1}, {"b", 3}}};
  port_module_list_sort(&list);
  EXPECT_STREQ(list.entries[0].path, "a");
  EXPECT_EQ(list.entries[1].port, 3);
  EXPECT_STREQ(list.entries[2].path, "c");
}

}  // namespace
