/*
 * Checks how Nut machine code and CPU state are turned into the debugger's text lines. A small
 * program of literal words is loaded into a Coconut simulator, and the code columns, trace lines
 * and listing lines are rendered from it by bank and address. Trace lines are compared with the
 * columns of the same address, so a change to the column layout affects both. The status texts
 * instead come from CPU fields that the test sets directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "debugger/nut_code_lines.h"

namespace {

struct NutLines : ::testing::Test {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  debug_target_t target;
  void SetUp() override {
    target.sim = sim;
    // Literal words: long calls (w0 = low byte << 2 | 1, w1 = high byte << 2 |
    // condition) to the bank-switching entries 0x23D2 and 0x0FDE, each with
    // w2 = 0x123; a short jump back by one; a nop at an entry point.
    nut_program_t p;
    p.words = {{0x5800, 0x349}, {0x5801, 0x08C}, {0x5802, 0x123},
               {0x5810, 0x379}, {0x5811, 0x03C}, {0x5812, 0x123},
               {0x5820, 0x3FB}, {0x5830, 0x000}, {0x11C8, 0x000}};
    ASSERT_TRUE(nut_program_load(sim, 0, p));
  }
  void TearDown() override { sim_quit(sim); }
  // "(none)" stands for a refused call, so a failure shows up in the string comparison.
  std::string columns(uint32_t address, bool octal = false) {
    char text[256];
    if (!nut_code_columns(&target, 0, address, octal, text, sizeof text)) return "(none)";
    return text;
  }
  std::string trace(uint32_t address, bool show_opcode) {
    char text[256];
    if (!nut_trace_line(&target, 0, address, false, show_opcode, text, sizeof text)) return "(none)";
    return text;
  }
};

TEST_F(NutLines, BankSwitchingCallsNameTheirRealTarget) {
  // The word after the call is an offset within a 1K quarter of the calling page: 5000 + 123 here.
  // The call at 5810 lies in quarter 2, so its target is 5800 + 123 = 5923.
  EXPECT_EQ(columns(0x5800), "34908C\t\t\t?nc gosub\t23D2\t;xgosub 5123");  // quarter 0 of the first entry
  EXPECT_EQ(columns(0x5810), "37903C\t\t\t?nc gosub\t0FDE\t;xgosub 5923");  // the address's own quarter 2
  // Octal applies to the addresses only; the opcode column stays hexadecimal.
  EXPECT_EQ(columns(0x5800, true), "34908C\t\t\t?nc gosub\t021722\t;xgosub 050443");
}

TEST_F(NutLines, ShortJumpOffsetAndPlainInstructions) {
  std::string jump = columns(0x5820);
  EXPECT_EQ(jump.substr(0, 5), "3FB\t\t");
  // The target counts from the jump itself: 5820 - 1 = 581F.
  EXPECT_NE(jump.find("\t-1\t581F"), std::string::npos) << jump;
  EXPECT_EQ(columns(0x11C8).substr(0, 10), "000\t[OFF]\t");
  char small[63];
  // The text is just 36 characters long, so it is the buffer's size that is refused, not a line
  // that failed to fit.
  EXPECT_FALSE(nut_code_columns(&target, 0, 0x5800, false, small, sizeof small));
  char text[128];
  // Banks count from 0 to 3.
  EXPECT_FALSE(nut_code_columns(&target, 4, 0x5800, false, text, sizeof text));
}

TEST_F(NutLines, TraceLinesKeepTheMnemonicColumnAligned) {
  std::string plain = columns(0x5830);
  EXPECT_EQ(trace(0x5830, true), "5830  " + plain);
  // Empty label: 8 + 8 = 16 does not pass 16, both tabs stay.
  EXPECT_EQ(trace(0x5830, false), "5830  " + plain.substr(plain.find('\t')));
  EXPECT_EQ(trace(0x5830, false).substr(0, 9), "5830  \t\t\t");
  // A five-character label with its tab loses one tab.
  std::string named = columns(0x11C8);
  std::string body = named.substr(named.find('\t'));
  // The search starts at 1 to pass the leading tab, so the tab after the label is the one removed.
  body.erase(body.find('\t', 1), 1);
  EXPECT_EQ(trace(0x11C8, false), "11C8  " + body);
}

TEST_F(NutLines, StatusTexts) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  for (int page = 0; page < 16; page++) cpu->active_bank[page] = (uint8_t)(page % 4);
  for (int i = 0; i < 14; i++) cpu->s[i] = (0x2005 >> i) & 1;
  for (int i = 0; i < 14; i++) cpu->ext_flag[i] = i == 13 || i == 1;
  char text[32];
  ASSERT_TRUE(nut_bank_text(&target, text, 22));
  // Banks are stored from 0 but shown from 1. The 21 characters need 22 bytes with the NUL, so 21
  // bytes are refused.
  EXPECT_STREQ(text, "BK: 12341234 12341234");
  EXPECT_FALSE(nut_bank_text(&target, text, 21));
  ASSERT_TRUE(nut_status_text(&target, text, 20));
  // 0x2005 has bits 13, 2 and 0 set; each set bit shows as its hexadecimal digit, the highest
  // first.
  EXPECT_STREQ(text, "ST: D----- -----2-0");
  ASSERT_TRUE(nut_flag_inputs_text(&target, text, 19));
  EXPECT_STREQ(text, "FI: D-----------1-");
  char line[128];
  ASSERT_TRUE(nut_listing_line(&target, 2, 0x5830, false, line, sizeof line));
  // Bank index 2 is again shown as 3.
  EXPECT_EQ(std::string(line).substr(0, 8), "3#5830: ");
}

}  // namespace
