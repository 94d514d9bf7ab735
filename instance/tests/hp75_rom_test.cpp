// With the user's own HP-75 ROMs (VL_HP75_ROMS names their folder): the
// HP-75 boots, the automation answers its date prompt, and a BASIC listing
// is typed in as a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/capricorn/hp75_machine.h"
#include "hp75/hp75_options.h"
#include "instance/calc.h"
#include "instance/calc_run.h"
#include "instance/hp75_automation.h"
#include "instance/hp75_load_program.h"
#include "instance/testsupport/counting_family.h"

namespace {

// Opens a calculator on a definition written to a temporary folder and runs it in short slices
// until its prompt is ready. Only then is the two-line listing typed in, since typing needs a
// machine that is waiting for input. The test skips itself when the ROM folder is not set or lacks
// its file.
TEST(Hp75Roms, BootsAnswersTheDateAndTypesAListing) {
  const char* roms = getenv("VL_HP75_ROMS");
  if (!roms || !roms[0] || !std::filesystem::exists(std::filesystem::path(roms) / "SYSROM_D.BIN"))
    GTEST_SKIP() << "Set VL_HP75_ROMS to the folder of your own HP-75 ROMs (SYSROM_D.BIN) to run this test.";
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vl_hp75_rom_test";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "75c.vcd") << counting_definition("capricorn", "kangaroo", "75c", 614400);
  calc_t* calc = calc_open_definition((dir / "75c.vcd").string().c_str());
  ASSERT_TRUE(calc) << calc_open_error();
  hp75_machine_t* m = capricorn_machine(calc->sim);
  ASSERT_TRUE(m && m->up) << (m ? m->failure : "no machine");
  hp75_set_host_clock(true);
  bool asked = false;
  // 600 slices of 0.05 bound the wait, so a machine that never gets ready fails the test instead
  // of hanging it.
  for (int tick = 0; tick < 600 && !hp75_prompt_ready(calc); tick++) {
    // Latched before each slice, because the date prompt is gone once it is answered.
    asked = asked || hp75_date_prompt_shown(calc);
    calc_run_for(calc, 0.05);
  }
  EXPECT_TRUE(asked || !m->clock_prompt_armed);
  ASSERT_TRUE(hp75_prompt_ready(calc)) << "the date prompt was not answered";
  // Writable arrays, because lines holds char pointers and a literal is const.
  char line1[] = "10 DISP \"HELLO\"", line2[] = "20 END";
  char* lines[] = {line1, line2};
  char message[600];
  EXPECT_EQ(hp75_type_listing(calc, "VLTEST", lines, 2, message, sizeof message), 2) << message;
  EXPECT_EQ(std::string(message).rfind("Typed in as the HP-75 file VLTEST", 0), 0u) << message;
  EXPECT_TRUE(hp75_file_exists(calc, "VLTEST"));
  calc_free(calc);
  std::filesystem::remove_all(dir);
}

}  // namespace
