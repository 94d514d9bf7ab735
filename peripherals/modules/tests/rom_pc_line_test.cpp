// The program pointer's line inside a module ROM routine.
#include <gtest/gtest.h>

#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "peripherals/modules/rom_pc_line.h"

namespace {

TEST(RomPcLine, LinesOfARomRoutine) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  // Makes registers 0 to 15, so that register 12, which holds the program pointer, can be written
  // below.
  ASSERT_TRUE(sim_create_ram(sim, 0, 16));
  ASSERT_TRUE(sim_create_page(sim, 0, 8, false, nullptr));
  // XROM 9 with one function, whose entry is at offset 0x010; two zero words end the table.
  const rom_word_t table[] = {9, 1, 0x200, 0x010, 0, 0};
  for (uint32_t i = 0; i < 6; i++) ASSERT_TRUE(sim_write_rom(sim, 0, 0x8000 + i, &table[i]));
  // LBL "AB", null, FIX 5, END
  const rom_word_t prog[] = {0xC0, 0x00, 0xF3, 0x00, 0x41, 0x42, 0x000, 0x9C, 0x05, 0xC0, 0x00, 0x0D};
  for (uint32_t i = 0; i < 12; i++) ASSERT_TRUE(sim_write_rom(sim, 0, 0x8010 + i, &prog[i]));
  const struct {
    uint64_t pointer;
    bool exact;
    uint32_t line;
  } rows[] = {
      {0x8010, true, 1}, {0x8017, true, 2}, {0x8018, true, 0}, {0x8018, false, 2},
      {0x8019, true, 3}, {0x8016, true, 0}, {0x8005, false, 0}, {0x01C0, false, 0},
  };
  for (const auto& r : rows) {
    uint64_t b = r.pointer;
    ASSERT_TRUE(sim_write_ram_logged(sim, 12, &b));
    uint32_t routine = 0;
    EXPECT_EQ(hp41_rom_pc_line(sim, &routine, r.exact), r.line) << std::hex << r.pointer;
    // The routine's address is set only when a line was found.
    EXPECT_EQ(routine, r.line ? 0x18010u : 0u);
  }
  sim_quit(sim);
}

}  // namespace
