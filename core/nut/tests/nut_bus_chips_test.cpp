// A definition names the HP-41's bus chips by their types and gets them.
#include <gtest/gtest.h>

#include <string>

#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/calcdef/testsupport/vcd_builder.h"

namespace {

// Builds a simulator from an in-memory definition that lists chips by type, then checks that the
// three peripherals exist, that the CPU's own pointers and tables refer to them, and that removing
// the printer clears its hooks.
TEST(NutBusChips, DefinitionChipTypesMakeTheChips) {
  nut_program_t program;
  std::string error;
  ASSERT_TRUE(nut_assemble("nop", 0, &program, &error)) << error;
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41cx", 6300.0, program, 16);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  vcd_chip(&b, "nut_phineas", "clock");
  vcd_chip(&b, "nut_helios", "printer");
  vcd_chip(&b, "nut_hyster", "reader");
  std::string text = vcd_text(&b);
  sim_t* sim = sim_init_memory("chips.vcd", text.data(), text.size(), nullptr, nullptr);
  // Fatal check, because everything below works through this pointer.
  ASSERT_NE(sim, nullptr);
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  // Lookup uses these display names, not the type or instance strings given to vcd_chip:
  // "nut_phineas" with "clock" is found as "Phineas clock".
  const char* names[] = {"Phineas clock", "Helios printer", "Hyster card reader"};
  for (const char* name : names) EXPECT_NE(sim_find_chip(sim, name), nullptr) << name;
  EXPECT_EQ(cpu->clock_chip, sim_find_chip(sim, "Phineas clock"));
  EXPECT_EQ(cpu->printer_chip, sim_find_chip(sim, "Helios printer"));
  EXPECT_EQ(cpu->card_reader_chip, sim_find_chip(sim, "Hyster card reader"));
  EXPECT_TRUE(cpu->pf_present[0xFB]);
  EXPECT_TRUE(cpu->pf_present[0xFC]);
  // Must be set here, or the null check after removal would prove nothing.
  EXPECT_NE(cpu->pf_instr[9], nullptr);
  // Removing the printer unhooks peripheral 9.
  EXPECT_TRUE(sim_remove_chip(sim, cpu->printer_chip));
  EXPECT_EQ(cpu->printer_chip, nullptr);
  EXPECT_EQ(cpu->pf_instr[9], nullptr);
  sim_quit(sim);
}

}  // namespace
