// The register and stack report on test machines with RAM and processor
// registers set by hand: the HP-41, the HP-15C in complex mode, the HP-16C
// with 128-bit words, the HP-10C and a Classic HP-55 in program mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/sim/sim.h"
#include "debugger/register_report.h"
#include "debugger/testsupport/report_machine.h"

namespace {

// The report text without its flag lines, and the flags that are set.
std::string without_flags(const std::string& text, std::string* set_flags = nullptr) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at + 1);
    at = end + 1;
    if (line[0] != 'F') {
      out += line;
    } else if (set_flags && line.size() > 3 && line[line.size() - 2] == '1') {
      *set_flags += line.substr(2, line.find('\t', 2) - 2) + " ";
    }
  }
  return out;
}

const register_row_t* row_of(const register_report_t& report, char section, const char* label) {
  for (const register_row_t& r : report.rows)
    if (r.section == section && std::string(r.label) == label) return &r;
  return nullptr;
}

struct Hp41Report : ::testing::Test {
  report_machine_t m{"coconut", "41CX", "41cx", 256};
  void SetUp() override {
    m.set_named("awake", 0);
    // FIX 4 with the point and digit groups; flag 5 set.
    m.set_ram(14, (1ull << 15) | (4ull << 16) | (1ull << 26) | (1ull << 27) | (1ull << 50));
    m.set_ram(2, 0x02500000000000ull);  // Y 2.5
    m.set_ram(3, 0x01500000000000ull);  // X 1.5
    m.set_ram(4, 0x10000000004142ull);  // Last X "AB"
    m.set_ram(5, 0x4849ull);            // ALPHA "HI"
    m.set_ram(13, (0x0FCull << 44) | (0x0FCull << 12) | 0x0F0);  // curtain and ΣREG at 0FC
    m.set_ram(0xFC, 0x01250000000001ull);  // R00 12.5
    m.display = " 1.5000 ";
  }
};

TEST_F(Hp41Report, StackAlphaFlagsAndDataRegisters) {
  std::string flags;
  std::string text = without_flags(register_report_text(&m.target), &flags);
  EXPECT_EQ(text,
            "S\tT\t0.0000\n"
            "S\tZ\t0.0000\n"
            "S\tY\t2.5000\n"
            "S\tX\t1.5000\n"
            "S\tLast X\t\"AB\"\n"
            "S\tAlpha\tHI\n"
            "R\t\xCE\xA3x\t12.5000\n"
            "R\t\xCE\xA3x\xC2\xB2\t0.0000\n"
            "R\t\xCE\xA3y\t0.0000\n"
            "R\t\xCE\xA3y\xC2\xB2\t0.0000\n"
            "R\tR00\t12.5000\n"
            "R\tR01\t0.0000\n"
            "R\tR02\t0.0000\n"
            "R\tR03\t0.0000\n");
  EXPECT_EQ(flags, "05 28 29 37 40 ");  // 37 is a bit of the FIX 4 digits
  // The editable rows: the stack from its registers, ALPHA never.
  std::string editable = register_report_editable(&m.target);
  EXPECT_EQ(editable.substr(0, 6), "111110");
  register_report_t report = register_stack_report(&m.target, true);
  const register_row_t* flag = row_of(report, 'F', "05");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->sources[0].ram_register, 14);
  EXPECT_EQ(flag->sources[0].register_bit, 50);
  EXPECT_EQ(flag->sources[0].width, 1);
}

TEST_F(Hp41Report, WhileANumberIsTypedXShowsTheDisplayAndCannotBeEdited) {
  m.display = "12_";
  register_report_t report = register_stack_report(&m.target, true);
  const register_row_t* x = row_of(report, 'S', "X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->source_count, 0);
  EXPECT_NE(report.text.find("S\tX\t12_\n"), std::string::npos);
  // Awake, the same display text is not trusted either.
  m.display = "1.5000";
  m.set_named("awake", 1);
  report = register_stack_report(&m.target, true);
  EXPECT_EQ(row_of(report, 'S', "X")->source_count, 0);
}

TEST(VoyagerReport, Hp15cInComplexModeTakesFlag8FromRegisterS) {
  report_machine_t m("voyager", "15C", "15c", 64);
  m.set_named("awake", 0);
  m.set_named("g", 0x04);  // FIX 4
  m.set_named("s", 1u << 3);
  m.set_ram(26, 1ull << 8);  // flag 0; bit 16 (flag 8 in RAM) clear
  m.set_named("n", 0x01500000000000ull);
  m.set_ram(0, 0x01500000000000ull);
  m.set_ram(19, 0x03000000000000ull);
  m.set_ram(18, 0x07000000000000ull);
  m.display = "1.5000";
  std::string flags;
  EXPECT_EQ(without_flags(register_report_text(&m.target), &flags),
            "S\tT\t0.0000\n"
            "S\tZ\t0.0000\n"
            "S\tY\t1.5000\n"
            "S\tX\t1.5000\n"
            "S\tLast X\t3.0000\n"
            "R\tI\t7.0000\n"
            "R\tR0\t0.0000\n"
            "R\tR1\t0.0000\n");
  EXPECT_EQ(flags, "0 8 ");
  register_report_t report = register_stack_report(&m.target, true);
  const register_row_t* f8 = row_of(report, 'F', "8");
  ASSERT_NE(f8, nullptr);
  EXPECT_EQ(f8->sources[0].kind, SOURCE_NAMED);
  EXPECT_STREQ(f8->sources[0].register_name, "s");
  EXPECT_EQ(f8->sources[0].register_bit, 3);
}

TEST(VoyagerReport, Hp16cPlusStackRowsHaveFourSources) {
  report_machine_t m("voyager", "16C-plus", "16c", 256);
  m.set_named("awake", 0);
  // HEX, two's complement; RAM 16 gives the word size 128.
  m.set_ram(6, (0ull << 52) | (2ull << 48) | (15ull << 44));
  m.set_ram(16, 128);
  m.set_ram(2, 0x12ull);            // T low
  m.set_ram(7, 0xABull << 28);      // T's byte above its register
  m.set_ram(20, 0x34ull);           // T high
  m.set_ram(22, 0xCDull << 24);     // T's top byte
  m.display = "0 h";
  register_report_t report = register_stack_report(&m.target, true);
  const register_row_t* t = row_of(report, 'S', "T");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->integer_row);
  ASSERT_EQ(t->source_count, 4);
  const struct {
    int ram, value_bit, register_bit, width;
  } want[4] = {{2, 0, 0, 56}, {7, 56, 28, 8}, {20, 64, 0, 56}, {22, 120, 24, 8}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(t->sources[i].ram_register, want[i].ram) << i;
    EXPECT_EQ(t->sources[i].value_bit, want[i].value_bit) << i;
    EXPECT_EQ(t->sources[i].register_bit, want[i].register_bit) << i;
    EXPECT_EQ(t->sources[i].width, want[i].width) << i;
  }
  const register_row_t* x = row_of(report, 'S', "X");
  ASSERT_NE(x, nullptr);
  EXPECT_STREQ(x->sources[0].register_name, "n");
  EXPECT_EQ(x->sources[1].register_bit, 4);
  EXPECT_EQ(x->sources[2].ram_register, 17);
  EXPECT_EQ(x->sources[3].register_bit, 0);
  // Stack rows through the display window (more digits left of it: the
  // point), registers of 32 nibbles in full.
  EXPECT_EQ(report.text.substr(0, report.text.find("F\t")),
            "S\tT\t00000012.h\nS\tZ\t0 h\nS\tY\t0 h\nS\tX\t0 h\nS\tLast X\t0 h\n");
  EXPECT_NE(report.text.find("R\tRB\t0 h\n"), std::string::npos);
  EXPECT_EQ(report.text.find("R\tRC\t"), std::string::npos);
}

TEST(VoyagerReport, Hp10cStackAndRegistersSitHigh) {
  report_machine_t m("voyager", "10C", "10c", 256);
  m.set_named("awake", 0);
  m.set_named("g", 0x02);  // FIX 2
  m.set_ram(254, 0x04000000000000ull);  // T 4
  m.set_ram(253, 0x03000000000000ull);  // Z 3
  m.set_ram(252, 0x02000000000000ull);  // Y 2
  m.set_named("n", 0x01000000000000ull);  // X 1
  m.set_ram(255, 0x09000000000000ull);  // Last X 9
  m.set_ram(251, 18ull << 8);            // two registers
  m.set_ram(240, 0x05000000000000ull);
  m.display = "1.00";
  std::string flags;
  EXPECT_EQ(without_flags(register_report_text(&m.target), &flags),
            "S\tT\t4.00\n"
            "S\tZ\t3.00\n"
            "S\tY\t2.00\n"
            "S\tX\t1.00\n"
            "S\tLast X\t9.00\n"
            "R\tn (\xCE\xA3)\t5.00\n"
            "R\t\xCE\xA3x\t0.00\n"
            "R\tR0\t5.00\n"
            "R\tR1\t0.00\n");
  EXPECT_EQ(flags, "");
}

TEST(ClassicReport, Hp55InProgramModeTakesXFromRegisterM) {
  std::unique_ptr<report_machine_t> m(report_machine_t::classic("55", 40, 1));
  ASSERT_NE(m->sim, nullptr);
  ASSERT_TRUE(sim_set_switch(m->sim, 1, 1));
  m->set_named("c", 2ull << 28);  // FIX 2
  m->set_named("m", 0x04200000000001ull);  // X 42
  m->set_named("d", 0x01000000000000ull);
  m->set_ram(32, 0x05000000000099ull);      // Last X 5E99: the own layout
  m->set_ram(16, 0x01000000000000ull);      // R0
  m->set_ram(0, 0x03000000000000ull);       // n (Σ) and R.0
  m->display = "01 22 33";
  std::string text = register_report_text(&m->target);
  EXPECT_EQ(text.substr(0, text.find("R\tR1\t")),
            "S\tT\t0.00\n"
            "S\tZ\t0.00\n"
            "S\tY\t1.00\n"
            "S\tX\t42.00\n"
            "S\tLast X\t5.000000000 99\n"
            "R\tn (\xCE\xA3)\t3.00\n"
            "R\t\xCE\xA3x\t0.00\n"
            "R\t\xCE\xA3x\xC2\xB2\t0.00\n"
            "R\t\xCE\xA3y\t0.00\n"
            "R\t\xCE\xA3y\xC2\xB2\t0.00\n"
            "R\t\xCE\xA3xy\t0.00\n"
            "R\tR0\t1.00\n");
  EXPECT_NE(text.find("R\tR.0\t3.00\nR\tR.1\t0.00\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 11), "R\tR.9\t0.00\n");
  // In run mode a plain display is X, written through register c.
  ASSERT_TRUE(sim_set_switch(m->sim, 1, 0));
  m->display = "42.00";
  register_report_t report = register_stack_report(&m->target, true);
  const register_row_t* x = row_of(report, 'S', "X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->source_count, 1);
  EXPECT_STREQ(x->sources[0].register_name, "c");
  // A display that is no number: X from register m again.
  m->display = "Error";
  EXPECT_NE(register_report_text(&m->target).find("S\tX\t42.00\n"), std::string::npos);
}

}  // namespace

namespace {

// The HP-35 shows all significant digits: a half without its leading zero,
// trailing zeros dropped; large numbers in its own layout; a plain display
// is X.
TEST(ClassicReport, Hp35ShowsEverySignificantDigit) {
  std::unique_ptr<report_machine_t> m(report_machine_t::classic("35", 10, 0));
  ASSERT_NE(m->sim, nullptr);
  m->set_named("f", 0x05000000000999ull);  // T 0.5
  m->set_named("e", 0x01250000000002ull);  // Z 125
  m->set_named("d", 0x01234567890012ull);  // Y 1.23456789E12
  m->set_named("c", 0x01500000000995ull);  // X 1.5E-5
  m->display = "1.5-05";
  std::string text = register_report_text(&m->target);
  EXPECT_EQ(text,
            "S\tT\t.5\n"
            "S\tZ\t125.\n"
            "S\tY\t1.23456789  12\n"  // ten digit positions, then the exponent
            "S\tX\t1.5-05\n"
            "S\tLast X\tUnavailable on this model\n");
}

}  // namespace
