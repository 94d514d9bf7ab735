/*
 * Builds small machine definitions in memory, starts simulators from them and returns saved state
 * files as bytes. A test takes a fixture from state_fixtures, gets a simulator from
 * state_fixture_sim, which it must quit itself, and passes that to state_text_of with a path
 * inside a folder from state_test_folder.
 */
#include "core/state/tests/state_fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/calcdef/calcdef.h"
#include "core/classic/classic_state.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim_init.h"
#include "core/state/state_writer.h"
#include "core/calcdef/testsupport/vcd_builder.h"

// With ram at 10 the registers have addresses 0 to 9, and tests rely on address 9 being the last.
static std::string classic_text(uint32_t variant, const char* model, int ram) {
  vcd_builder_t b;
  vcd_begin(&b, "classic", "classic", model, 196000.0, variant);
  vcd_chip(&b, "classic_ctc", "ctc");
  vcd_rom(&b, 0, 4096, nullptr, 0);
  vcd_ram(&b, 0, (uint32_t)ram);
  return vcd_text(&b);
}

static std::string woodstock_text() {
  vcd_builder_t b;
  vcd_begin(&b, "woodstock", "topcat", "97", 200000.0);
  vcd_chip(&b, "woodstock_act", "act");
  vcd_rom(&b, 0, 4096, nullptr, 0);
  vcd_ram(&b, 0, 64);
  vcd_chip(&b, "woodstock_pick", "pick");
  vcd_chip(&b, "woodstock_crc", "crc");
  return vcd_text(&b);
}

// The program jumps back to its own start, so tests can step the machine for any number of
// instructions.
static std::string nut_text() {
  nut_program_t program;
  std::string error;
  EXPECT_TRUE(nut_assemble("loop: nop\ngoto loop", 0, &program, &error)) << error;
  vcd_builder_t b;
  nut_test_definition(&b, "coconut", "41cx", 6300.0, program, 64);
  vcd_chip(&b, "coconut_lcd", "coconut_lcd_0");
  vcd_chip(&b, "nut_phineas", "clock");
  vcd_chip(&b, "nut_helios", "printer");
  vcd_chip(&b, "nut_hyster", "reader");
  return vcd_text(&b);
}

// Keep the order: tests take entries 0, 3 and 4 by position as the classic, Nut and Voyager
// machines.
std::vector<state_fixture_t> state_fixtures() {
  return {
      {"classic", "fixtures/35.vcd", "35", classic_text(0, "35", 10)},
      {"hp65", "fixtures/65.vcd", "65", classic_text(CLASSIC_VARIANT_HP65, "65", 100)},
      {"woodstock", "fixtures/97.vcd", "97", woodstock_text()},
      {"nut", "fixtures/41cx.vcd", "41cx", nut_text()},
      {"voyager", "fixtures/15c.vcd", "15c", vcd_simple("nut", "voyager", "15c", 215000, "nut_cpu", nullptr, 0, 4096, 16, 0x4)},
      {"cricket", "fixtures/01.vcd", "01", vcd_simple("cricket", "cricket", "01", 32768, "cricket_act", nullptr, 0, 4096, 0)},
  };
}

sim_t* state_fixture_sim(const state_fixture_t& f) {
  sim_t* sim = sim_init_memory(f.path, f.definition.data(), f.definition.size(), nullptr, nullptr);
  EXPECT_NE(sim, nullptr) << f.family << ": " << calcdef_last_error();
  return sim;
}

// A file that cannot be opened gives an empty string.
std::string state_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A failed write is reported but does not stop the test; the bytes returned are then whatever the
// path held before.
std::string state_text_of(sim_t* sim, const std::string& path) {
  EXPECT_TRUE(state_write_plain(sim, path.c_str()));
  return state_file_bytes(path);
}

std::string state_test_folder(const char* name) {
  std::filesystem::path p = std::filesystem::temp_directory_path() /
                            ("vl-state-" + std::to_string(getpid()) + "-" + name);
  // Leftovers are removed first because tests count the files in the folder; the process id in the
  // name keeps simultaneous runs apart.
  std::error_code ignored;
  std::filesystem::remove_all(p, ignored);
  std::filesystem::create_directories(p);
  return p.string();
}
