// The window's trace record: the skin's model in the header, one record per
// window, and the record gone with the window's simulator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/nut/testsupport/nut_test_sim.h"
#include "instance/calc.h"
#include "instance/calc_trace.h"
#include "instance/testsupport/calc_scene.h"

namespace {

std::string status_of(calc_t* calc) {
  char text[160];
  trace_status(calc, text, sizeof text);
  return text;
}

TEST(CalcTrace, TheWindowKeepsOneRecordUntilItGoesAway) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("vl-calc-trace-" + std::to_string(getpid()) + ".txt")).string();
  {
    calc_scene scene("global model \"41cx\" end\n", 20, 20, 0xFF000000);
    ASSERT_TRUE(scene.ok()) << scene.error();
    calc_t* calc = scene.calc();
    EXPECT_FALSE(trace_start(calc, path.c_str(), false, 0, 1000, -1, 0, 0xFFFF));  // no simulator yet
    calc->sim = nut_test_sim(PLATFORM_COCONUT);
    EXPECT_EQ(status_of(calc), "Trace inactive");
    ASSERT_TRUE(trace_start(calc, path.c_str(), false, 0, 1000, -1, 0, 0xFFFF));
    EXPECT_FALSE(trace_start(calc, path.c_str(), true, 0, 1000, -1, 0, 0xFFFF));
    trace_stop(calc);
    EXPECT_EQ(status_of(calc), "Trace stopped (0 instructions, 76 bytes)");
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    EXPECT_EQ(text.str(), "# Vantrel instruction trace; model=41cx; options=0; addresses use bank 1..4\n");
    trace_destroy(calc);
    EXPECT_EQ(calc->trace, nullptr);
    EXPECT_EQ(status_of(calc), "Trace inactive");
    // A trace still writing when the window closes goes with it.
    ASSERT_TRUE(trace_start(calc, path.c_str(), false, 0, 1000, -1, 0, 0xFFFF));
    EXPECT_EQ(status_of(calc).substr(0, 9), "Tracing (");
  }
  std::error_code gone;
  EXPECT_TRUE(std::filesystem::remove(path, gone)) << gone.message();  // closed with the window
}

}  // namespace
