// The HP-75 opened from a definition beside its ROM folder, turned off with
// SHIFT ATTN for a module change and switched on again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "instance/calc.h"
#include "instance/testsupport/counting_family.h"
#include "core/capricorn/capricorn.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/sim/sim.h"
#include "instance/hp75_modules_command.h"
#include "instance/machine_services.h"
#include "hp75/hp75_services.h"

namespace {

// Light-sleeps; a typed character wakes it; SHIFT ATTN (the `off` code)
// makes it write a deep-sleep request.
std::string firmware(int off) {
  return R"(
      .org 0
      .word start
      .org 0x100
start: LDM R6,=9000H
      LDB R22,=0 ; STBD R22,=8284H
      STBD R22,=0FF00H
idle: LDBD R22,=8284H
      JEV sleep
      LDBD R24,=835FH
      LDB R22,=0 ; STBD R22,=8284H
      CMB R24,=)" + std::to_string(off) + R"(
      JNZ sleep
      LDB R22,=40H ; STBD R22,=0FF82H
      JMP idle
sleep: LDB R22,=60H ; STBD R22,=0FF82H
      JMP idle
)";
}

struct hp75_calc_t {
  std::filesystem::path dir;
  calc_t* calc = nullptr;
  hp75_machine_t* m = nullptr;
  explicit hp75_calc_t(int off) {
    dir = std::filesystem::temp_directory_path() /
          ("vl_hp75_calc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
    std::vector<uint8_t> image;
    EXPECT_TRUE(hp75_test_rom(firmware(off), &image));
    std::ofstream(dir / "SYSROM_D.BIN", std::ios::binary).write((const char*)image.data(), (std::streamsize)image.size());
    std::ofstream(dir / "75c.vcd") << counting_definition("capricorn", "kangaroo", "75c", 614400);
    calc = calc_open_definition((dir / "75c.vcd").string().c_str());
    if (calc) m = capricorn_machine(calc->sim);
  }
  ~hp75_calc_t() {
    if (calc) calc_free(calc);
    std::filesystem::remove_all(dir);
  }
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
  EXPECT_FALSE(hp75_memory_module_command(t.calc, true, msg, sizeof msg));
  EXPECT_EQ(t.m->ram_module, 0u);
}

}  // namespace
