/*
 * Checks register lookup, the layout hash, bounded appending and the full CPU report against small
 * simulators whose state is set by hand. Where a simulator is needed, the test makes its own,
 * points a debug_target_t at it, pokes registers or RAM directly and ends with sim_quit. The
 * reports are compared by fragments, so text outside those fragments can change without breaking a
 * test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/testsupport/fake_processor.h"
#include "debugger/cpu_report.h"
#include "debugger/register_refs.h"
#include "debugger/report_lines.h"

namespace {

TEST(RegisterRefs, ReadsChipElementsAndRamButNeverTheDisplay) {
  sim_t* sim = fake_sim_new();
  debug_target_t target;
  target.sim = sim;
  fake_cpu(sim)->pc = 0x123;
  fake_cpu(sim)->ram[2] = 0x42;
  register_ref_t ref = {};
  ref.kind = REGISTER_REF_CHIP;
  // The index is looked up by name, while chip_index and element keep the zero from the
  // initializer: element 0 of the first chip.
  ref.register_index = sim_find_chip_register(sim, sim->first_chip, "pc");
  uint64_t v = 0;
  EXPECT_TRUE(register_ref_read(&target, &ref, &v));
  EXPECT_EQ(v, 0x123u);
  ref.kind = REGISTER_REF_RAM;
  ref.element = 2;
  EXPECT_TRUE(register_ref_read(&target, &ref, &v));
  EXPECT_EQ(v, 0x42u);
  // Only the kind changes here. The RAM reference that was just read successfully is refused once
  // it names the display.
  ref.kind = REGISTER_REF_DISPLAY;
  EXPECT_FALSE(register_ref_read(&target, &ref, &v));
  ref.kind = REGISTER_REF_CHIP;
  ref.chip_index = 1;  // beyond the list
  EXPECT_FALSE(register_ref_read(&target, &ref, &v));
  EXPECT_EQ(chip_by_index(&target, 0), sim->first_chip);
  EXPECT_EQ(chip_by_index(&target, 1), nullptr);
  EXPECT_FALSE(register_ref_read(nullptr, &ref, &v));
  sim_quit(sim);
}

TEST(RegisterRefs, LayoutHashChangesWithTheChipsAndTheSkinModel) {
  sim_t* sim = fake_sim_new();
  debug_target_t target;
  target.sim = sim;
  target.skin_model = "41cx";
  uint64_t first = chip_layout_hash(&target);
  EXPECT_EQ(chip_layout_hash(&target), first);
  fake_cpu(sim)->pc = 0x777;  // contents do not count
  EXPECT_EQ(chip_layout_hash(&target), first);
  recording_chip_add(sim, "extra");
  // Kept as the new baseline, so the next comparison measures the skin model alone.
  uint64_t with_chip = chip_layout_hash(&target);
  EXPECT_NE(with_chip, first);
  target.skin_model = "41c";
  EXPECT_NE(chip_layout_hash(&target), with_chip);
  EXPECT_EQ(chip_layout_hash(nullptr), 0u);
  // XOR with a zero byte leaves the hash as it is, so the expected value is the start value
  // multiplied eight times by the FNV prime, modulo 2^64.
  EXPECT_EQ(fnv1a_mix(0xcbf29ce484222325ull, 0), 0xa8c7f832281a39c5ull);  // eight zero bytes
  sim_quit(sim);
}

TEST(ReportLines, AppendStopsAtTheSize) {
  char buffer[8];
  size_t position = 0;
  report_appendf(buffer, sizeof buffer, &position, "%s", "abc");
  EXPECT_EQ(position, 3u);
  // Ten characters are wanted but seven fit before the terminator. The position then becomes 8,
  // the full size, not the text length 7; that marks the buffer as full, and the next append
  // leaves it alone.
  report_appendf(buffer, sizeof buffer, &position, "%s", "defghij");
  EXPECT_EQ(position, sizeof buffer);
  EXPECT_STREQ(buffer, "abcdefg");
  report_appendf(buffer, sizeof buffer, &position, "%s", "x");
  EXPECT_EQ(position, sizeof buffer);
  EXPECT_STREQ(buffer, "abcdefg");
}

TEST(CpuReport, NutMidInstructionAndTheRegisterDump) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  // X is kept in RAM register 3, so the RAM must exist before the write below.
  sim->ops->create_ram(sim, 0, 8);
  debug_target_t target;
  target.sim = sim;
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  // No instruction runs; both fields are set directly to put the processor between the two words
  // of a long branch.
  cpu->inst_state = NUT_INST_LONG_SECOND;
  cpu->first_word = 0x349;
  // By digits: sign 0, mantissa 1234567890, exponent sign 0, exponent 05, hence 1.234567890e+05.
  uint64_t x = 0x01234567890005ull;
  sim_write_unchecked_ram(sim, 3, &x);
  static char report[65536];
  cpu_state_report(&target, report, sizeof report);
  std::string r = report;
  EXPECT_NE(r.find("(coconut, nut architecture)\r\n[CPU Nut]\r\n"), std::string::npos);
  EXPECT_NE(r.find("  inst_state[0] = 3 (long branch pending)\r\n"), std::string::npos);
  EXPECT_NE(r.find("  first_word[0] = 349  (mid-instruction)\r\n"), std::string::npos);
  EXPECT_NE(r.find("  cxisa_addr[0] = "), std::string::npos);
  EXPECT_NE(r.find("  return stack (hardware, 4 levels, most recent first)\r\n"), std::string::npos);
  EXPECT_NE(r.find("  X       1.234567890e+05  (register 0x003)\r\n"), std::string::npos);
  EXPECT_NE(r.find("[All registers] (complete metadata-driven dump)\r\n[Nut]\r\n"), std::string::npos);
  EXPECT_NE(r.find("  s[0] (s13..s0) = "), std::string::npos);
  // The null target replaces the whole buffer with one line; r is a separate copy and keeps the
  // earlier report.
  cpu_state_report(nullptr, report, sizeof report);
  EXPECT_STREQ(report, "no calculator\r\n");
  sim_quit(sim);
}

// Stands in for a register whose read callback fails; just the "bad" row uses it.
bool refuse_read(sim_t*, chip_t*, const void*, size_t, uint64_t*, int) { return false; }

// The rows cover radix 16, 2 and 8 over one state block, at byte offsets 0, 1, 2 and 4. The last
// has two elements of two bytes each and so ends at byte 8, the size allocated in the test.
const register_descriptor_t partly_readable[] = {
    {"good", 8, 1, 16, 0, 1, nullptr, nullptr, 0},
    {"bad", 8, 1, 16, 1, 1, refuse_read, nullptr, 0},
    {"bits", 3, 1, 2, 2, 1, nullptr, nullptr, 0},
    {"octal", 9, 2, 8, 4, 2, nullptr, nullptr, 0},
};
// The count must match the rows of the array above, or the dump would miss rows or run past its
// end.
const chip_descriptor_t partly_readable_chip = {
    .name = "Partly", .register_count = 4, .registers = partly_readable};

TEST(CpuReport, UnreadableRegistersAreLeftOutOfTheDump) {
  sim_t* sim = fake_sim_new();
  debug_target_t target;
  target.sim = sim;
  uint8_t* state = (uint8_t*)calloc(1, 8);  // sim_quit frees it
  state[0] = 0x5A;
  // 5 prints as 101 in radix 2, and the 8 below as 10 in radix 8. The untouched zero bytes give
  // octal[1] = 0.
  state[2] = 5;
  state[4] = 8;
  install_chip_record(sim, nullptr, &partly_readable_chip, state);
  static char report[65536];
  cpu_state_report(&target, report, sizeof report);
  std::string r = report;
  // One unbroken string, so it also shows that the refused register leaves no blank or placeholder
  // line between its neighbours.
  EXPECT_NE(r.find("[Partly]\r\n  good[0] = 5A\r\n  bits[0] = 101\r\n  octal[0] = 10\r\n  octal[1] = 0\r\n"),
            std::string::npos)
      << r;
  EXPECT_EQ(r.find("bad["), std::string::npos);
  sim_quit(sim);
}

}  // namespace
