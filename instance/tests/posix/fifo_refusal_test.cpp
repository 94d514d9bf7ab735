// A skin whose definition is a FIFO: opening it says the definition is
// missing, at once, instead of waiting on the FIFO.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/testsupport/posix/fifo_fixture.h"
#include "instance/calc.h"

namespace {

TEST(CalcOpenFifoRefusal, ADefinitionThatIsAFifoIsMissing) {
  fifo_fixture_t fx;
  std::string definition = fx.fifo("s.vcd");
  ASSERT_TRUE(fx.made());
  std::string skin = fx.folder() + "/s.kml";
  std::ofstream(skin) << "global model \"25\" end display size 100 20 end\n";
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    EXPECT_EQ(calc_open_hidden(skin.c_str()), nullptr);
    EXPECT_EQ(std::string(calc_open_error()),
              "Cannot load calculator. Select a prepared KML file with its VCD and image assets.\n\n"
              "The definition of model \"25\" is missing: it was looked for at " + definition + ".");
  }));
}

}  // namespace
