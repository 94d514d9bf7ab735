/*
 * The constructor makes the simulator and adds its RAM, the destructor quits it, so a test must
 * not quit sim itself; words fills consecutive ROM addresses.
 */
#include "debugger/testsupport/nut_debug_sim.h"

#include <gtest/gtest.h>

#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/arch.h"

nut_debug_sim_t::nut_debug_sim_t() {
  sim = nut_test_sim(PLATFORM_COCONUT);
  target.sim = sim;
  sim->ops->create_ram(sim, 0, 32);
}

nut_debug_sim_t::~nut_debug_sim_t() { sim_quit(sim); }

void nut_debug_sim_t::words(uint32_t address, std::initializer_list<rom_word_t> list) {
  for (rom_word_t w : list) EXPECT_TRUE(sim_write_rom(sim, 0, address++, &w)) << address;
}
