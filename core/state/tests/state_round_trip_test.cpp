// Writing a machine of each family, reading it into a fresh simulator and
// writing again gives the same bytes.
#include <gtest/gtest.h>

#include <cstring>

#include <vector>

#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/lp_board/testsupport/panamatik_images.h"
#include "core/sim/sim.h"
#include "core/state/state_reader.h"
#include "core/state/tests/state_fixtures.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"

namespace {

// The Cricket follows the host's clock: the registers that hold the time of
// the save differ between two saves and are left out of the comparison.
std::string without_clock_registers(const std::string& text) {
  static const char* const clock_registers[] = {"last_second", "last_hour", "sw_saved_at_us", "clock_offset_us"};
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, end - at);
    bool skip = false;
    for (const char* name : clock_registers)
      if (line.find(std::string("<reg name=\"") + name + "\"") != std::string::npos) skip = true;
    if (!skip) out += line;
    at = end;
  }
  return out;
}

// Changes a few registers and RAM registers so the file holds more than a fresh machine.
void stir(sim_t* sim) {
  for (int i = 0; i < 200; i++) sim_single_instruction(sim);
  int ram = sim_get_max_ram(sim);
  for (int a = 0; a < ram; a += 3) {
    uint64_t v = 0x0123456789abcull + (uint64_t)a;
    sim_write_unchecked_ram(sim, a, &v);
  }
  sim_set_breakpoint_bank(sim, 0x10, -1);
  sim_set_breakpoint_bank(sim, 0x20, 0);
  sim_breakpoint_set_enabled(sim, 1, false);
}

TEST(StateRoundTrip, EachFamilyWritesReadsAndWritesTheSameBytes) {
  std::string dir = state_test_folder("round");
  for (const state_fixture_t& f : state_fixtures()) {
    SCOPED_TRACE(f.family);
    sim_t* sim = state_fixture_sim(f);
    ASSERT_NE(sim, nullptr);
    stir(sim);
    std::string first = state_text_of(sim, dir + "/a.vst");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first.find("<breakpoints enabled=\"1\">"), std::string::npos);
    EXPECT_NE(first.find("bank=\"-1\""), std::string::npos);

    sim_t* fresh = state_fixture_sim(f);
    ASSERT_NE(fresh, nullptr);
    state_read_result_t result;
    ASSERT_TRUE(state_read(fresh, (dir + "/a.vst").c_str(), f.model, nullptr, &result)) << result.message;
    state_read_result_free(&result);
    std::string second = state_text_of(fresh, dir + "/b.vst");
    if (!strcmp(f.family, "cricket")) EXPECT_EQ(without_clock_registers(first), without_clock_registers(second));
    else EXPECT_EQ(first, second);
    sim_quit(fresh);
    sim_quit(sim);
  }
}

// Writes the machine, reads the file into the fresh one and writes that: the
// two files are the same bytes. The Cricket's host-clock registers are the
// one difference a round trip allows; these machines have none.
void expect_round_trip(sim_t* sim, sim_t* fresh, const char* model, const char* name) {
  std::string dir = state_test_folder(name);
  stir(sim);
  std::string first = state_text_of(sim, dir + "/a.vst");
  ASSERT_FALSE(first.empty());
  state_read_result_t result;
  ASSERT_TRUE(state_read(fresh, (dir + "/a.vst").c_str(), model, nullptr, &result)) << result.message;
  state_read_result_free(&result);
  EXPECT_EQ(first, state_text_of(fresh, dir + "/b.vst"));
}

// The HP-75 on a small system ROM that counts a byte of RAM round.
TEST(StateRoundTrip, Hp75WritesReadsAndWritesTheSameBytes) {
  std::vector<uint8_t> image;
  ASSERT_TRUE(hp75_test_rom(R"(
      .org 0
      .word start
      .org 0x100
start: LDM R6,=9000H
      LDB R22,=0
loop: ICB R22
      STBD R22,=8400H
      JMP loop
)", &image));
  sim_t* sim = hp75_test_sim(image);
  sim_t* fresh = hp75_test_sim(image);
  ASSERT_NE(sim, nullptr);
  ASSERT_NE(fresh, nullptr);
  expect_round_trip(sim, fresh, "75c", "hp75");
  sim_quit(fresh);
  sim_quit(sim);
}

// A Woodstock with the Panamatik LP board fitted, on a synthetic board image
// that strobes a digit and sleeps: the board's own registers and flash are
// in the file too.
TEST(StateRoundTrip, LpBoardWritesReadsAndWritesTheSameBytes) {
  panamatik_image_folder_t images({
      0x0022,  // movlb 2
      0x305A,  // movlw 0x5A
      0x008F,  // movwf LATD
      0x3080,  // movlw 0x80
      0x008C,  // movwf LATA
      0x0063,  // sleep
      0x2805,  // goto 5
  });
  woodstock_options_t options;
  options.model = "25";
  options.variant = 0x80;
  woodstock_fixture_t a, b;
  ASSERT_TRUE(woodstock_open(&a, "loop: go to loop\n", options));
  ASSERT_TRUE(woodstock_open(&b, "loop: go to loop\n", options));
  ASSERT_NE(a.sim->lp_board, nullptr);
  expect_round_trip(a.sim, b.sim, "25", "lp");
  woodstock_close(&b);
  woodstock_close(&a);
}

TEST(StateRoundTrip, LayoutOfTheDocument) {
  state_fixture_t f = state_fixtures()[0];
  sim_t* sim = state_fixture_sim(f);
  ASSERT_NE(sim, nullptr);
  std::string dir = state_test_folder("layout");
  std::string text = state_text_of(sim, dir + "/a.vst");
  const char* head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<state version=\"1.0\" vcd=\"fixtures/35.vcd\">\n"
      "  <ui>\n"
      "    <switch number=\"0\" position=\"0\"/>\n"
      "    <switch number=\"1\" position=\"0\"/>\n"
      "    <switch number=\"2\" position=\"0\"/>\n"
      "    <switch number=\"3\" position=\"0\"/>\n"
      "  </ui>\n"
      "  <chip name=\"CTC/ARC\">\n"
      "    <registers>\n"
      "      <reg name=\"a\" data=\"0\"/>\n";
  EXPECT_EQ(text.substr(0, strlen(head)), head);
  // No breakpoints and the master switch on: no breakpoints element.
  EXPECT_EQ(text.find("<breakpoints"), std::string::npos);
  EXPECT_NE(text.find("    <loc addr=\"9\" data=\"0\"/>\n  </memory>\n</state>\n"), std::string::npos);
  sim_breakpoints_enable(sim, false);
  text = state_text_of(sim, dir + "/a.vst");
  EXPECT_NE(text.find("  <breakpoints enabled=\"0\"/>\n</state>\n"), std::string::npos);
  sim_quit(sim);
}

TEST(StateRoundTrip, HeldKeysAndStackWriteOneRegPerElement) {
  state_fixture_t f = state_fixtures()[3];
  sim_t* sim = state_fixture_sim(f);
  ASSERT_NE(sim, nullptr);
  std::string text = state_text_of(sim, state_test_folder("elements") + "/a.vst");
  EXPECT_NE(text.find("<reg name=\"stack\" index=\"0\" data=\"0\"/>"), std::string::npos);
  EXPECT_NE(text.find("<reg name=\"stack\" index=\"3\" data=\"0\"/>"), std::string::npos);
  EXPECT_NE(text.find("<reg name=\"pc\" data="), std::string::npos);
  EXPECT_NE(text.find("hp41_ram=\"port\""), std::string::npos);
  sim_quit(sim);
  sim = state_fixture_sim(state_fixtures()[4]);
  text = state_text_of(sim, state_test_folder("voyager") + "/a.vst");
  EXPECT_EQ(text.find("hp41_ram"), std::string::npos);
  EXPECT_EQ(text.find("hp41_xmem"), std::string::npos);
  sim_quit(sim);
}

}  // namespace
