// The HP-75 opened from a definition beside its ROM folder, turned off with
// SHIFT ATTN for a module change and switched on again.
#include <gtest/gtest.h>

#include "instance/calc.h"
#include "instance/testsupport/hp75_test_calc.h"
#include "core/capricorn/capricorn.h"
#include "core/capricorn/hp75_machine.h"
#include "core/sim/sim.h"
#include "instance/hp75_modules_command.h"
#include "instance/machine_services.h"
#include "hp75/hp75_services.h"

namespace {

// Builds a simulated calculator on small idle firmware and switches it off and on through the code
// that module changes use. The tests differ in the number handed to that firmware: with 160 the
// machine obeys the turn-off, with 0xFF it never does. Each calls the turn-off directly and
// through the memory module command, which needs it to succeed first.
struct hp75_calc_t : hp75_test_calc_t {
  explicit hp75_calc_t(int off) : hp75_test_calc_t("hp75_calc", hp75_idle_firmware(off)) {}
};

TEST(Hp75Power, OpensFromItsRomFolderAndTurnsOffForAChange) {
  hp75_calc_t t(160);
  ASSERT_TRUE(t.calc);
  ASSERT_TRUE(t.m);
  ASSERT_TRUE(t.m->up) << t.m->failure;
  EXPECT_EQ(calc_machine(t.calc), hp75_machine_services());
  hp75_run_until_idle(t.calc, 5);
  EXPECT_TRUE(capricorn_waiting(t.calc->sim));
  char msg[200] = "";
  ASSERT_TRUE(hp75_memory_module_command(t.calc, true, msg, sizeof msg)) << msg;
  EXPECT_EQ(t.m->ram_module, 1u);
  EXPECT_EQ(t.m->deep_sleep, 0);  // on again after the change
  EXPECT_TRUE(capricorn_waiting(t.calc->sim));
  // The module command left the machine running, so this call has to do the work and deep_sleep
  // goes from 0 to 1.
  EXPECT_TRUE(hp75_turn_off_for_change(t.calc, msg, sizeof msg));
  EXPECT_EQ(t.m->deep_sleep, 1);
  EXPECT_TRUE(hp75_turn_off_for_change(t.calc, msg, sizeof msg));  // already off
}

TEST(Hp75Power, FirmwareThatIgnoresShiftAttnStaysOn) {
  hp75_calc_t t(0xFF);
  ASSERT_TRUE(t.calc && t.m && t.m->up);
  char msg[200] = "";
  EXPECT_FALSE(hp75_turn_off_for_change(t.calc, msg, sizeof msg));
  EXPECT_STREQ(msg, "The HP-75 did not turn off. Stop what it is doing (ATTN) and try again.");
  // The command fails along with the turn-off, so ram_module keeps its 0.
  EXPECT_FALSE(hp75_memory_module_command(t.calc, true, msg, sizeof msg));
  EXPECT_EQ(t.m->ram_module, 0u);
}

}  // namespace
