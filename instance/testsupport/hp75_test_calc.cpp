/*
 * Sets up an HP-75 in a temporary folder: the assembled system ROM and a definition are written
 * first, then the calculator is opened from them. Only the definition text comes from the counting
 * helpers; no counting scope is installed here.
 */
#include "instance/testsupport/hp75_test_calc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "instance/calc.h"
#include "instance/testsupport/counting_family.h"

std::string hp75_idle_firmware(int off) {
  // Each lap leaves for sleep when the byte at 8284H is even. Otherwise it reads the key from
  // 835FH, clears the byte, and writes 40H to 0FF82H if the key equals the off code, or 60H if
  // not.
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

void hp75_test_set_env(const char* name, const char* value) {
#ifdef _WIN32
  // On Windows an empty value removes the variable, which matches unsetenv below.
  _putenv_s(name, value ? value : "");
#else
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

hp75_test_calc_t::hp75_test_calc_t(const char* tag, const std::string& firmware) {
  // The test's name is asked from gtest, so this works only inside a running test. Tag "loop" in
  // test Opens gives vl_loop_Opens.
  dir = std::filesystem::temp_directory_path() /
        (std::string("vl_") + tag + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir);
  std::vector<uint8_t> image;
  EXPECT_TRUE(hp75_test_rom(firmware, &image));
  // The unnamed stream closes at the end of the statement, so the ROM is complete on disk before
  // the open.
  std::ofstream(dir / "SYSROM_D.BIN", std::ios::binary).write((const char*)image.data(), (std::streamsize)image.size());
  std::ofstream(dir / "75c.vcd") << counting_definition("capricorn", "kangaroo", "75c", 614400);
  calc = calc_open_definition((dir / "75c.vcd").string().c_str());
  if (calc) m = capricorn_machine(calc->sim);
}

hp75_test_calc_t::~hp75_test_calc_t() {
  if (calc) calc_free(calc);
  // The calculator is closed before its folder goes, and the error code keeps a failed removal
  // from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
