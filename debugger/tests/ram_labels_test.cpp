// Labels of RAM registers in register lists, the RAM registers report that
// uses them, and the Latin-1 copy of module names.
#include <gtest/gtest.h>

#include <string>

#include "debugger/mem41_memory.h"
#include "debugger/report_lines.h"
#include "debugger/testsupport/report_machine.h"
#include "debugger/text_helpers.h"

namespace {

// The meaning of a register number depends on the model: register 3 is X on the 41CX but the low
// part of Last X on the 16C-extended, so the table pairs them.
TEST(RamRegisterLabel, StackRegistersOfTheNutModels) {
  const struct {
    const char* platform;
    const char* model;
    int reg;
    const char* label;  // none: unlabelled
    bool alpha_ok, display_copy, raw;
  } cases[] = {
      {"coconut", "41CX", 3, "X", true, false, false},
      {"coconut", "41CX", 4, "Last X", true, false, false},
      {"coconut", "41CX", 0, "T", false, false, false},
      {"coconut", "41CX", 5, nullptr, false, false, false},
      {"voyager", "16C-extended", 3, "Last X (low)", false, false, true},
      {"voyager", "16C-extended", 0, "Y (low)", false, false, true},
      {"voyager", "16C-extended", 4, "X display", false, true, true},
      {"voyager", "15C", 19, "Last X", false, false, false},
      {"voyager", "15C", 2, "T", false, false, false},
      {"voyager", "10C", 252, "Y", false, false, false},
      {"voyager", "10C", 1, "X display", false, true, false},
      {"voyager", "10C", 0, nullptr, false, false, false},
  };
  for (const auto& c : cases) {
    report_machine_t m(c.platform, c.model, "", 256);
    // The three outputs start as true, so a row that expects false passes only if the function
    // writes it. They are compared only when a label comes back.
    bool alpha_ok = true, display_copy = true, raw = true;
    const char* label = ram_register_label(m.sim, c.reg, &alpha_ok, &display_copy, &raw);
    EXPECT_EQ(label ? std::string(label) : "-", c.label ? c.label : "-") << c.model << " " << c.reg;
    if (!label) continue;
    EXPECT_EQ(alpha_ok, c.alpha_ok) << c.model << " " << c.reg;
    EXPECT_EQ(display_copy, c.display_copy) << c.model << " " << c.reg;
    EXPECT_EQ(raw, c.raw) << c.model << " " << c.reg;
  }
}

TEST(RamRegistersReport, LabelledValuesAndMissingRegisters) {
  report_machine_t m("coconut", "41CX", "41cx", 6);
  m.set_ram(3, 0x10000000414243ull);
  // These are the digits of 1.5, but register 5 has no label, so its line must end after the raw
  // digits and two spaces.
  m.set_ram(5, 0x01500000000000ull);
  char text[1024];
  ASSERT_EQ(ram_registers_report(&m.target, text, sizeof text), MEM41_OK);
  std::string s = text;
  // The cut keeps the line end of row 003 and drops row 004 onwards, so the heading and the four
  // stack rows are compared exactly. X starts with digit 1 and holds the bytes 41 42 43, hence
  // "ABC" instead of a number.
  EXPECT_EQ(s.substr(0, s.find("\r\n004") + 2),
            "RAM registers (packed hexadecimal digits)\r\n"
            "000  00000000000000  T  0.000000000e+00\r\n"
            "001  00000000000000  Z  0.000000000e+00\r\n"
            "002  00000000000000  Y  0.000000000e+00\r\n"
            "003  10000000414243  X  \"ABC\"\r\n");
  EXPECT_NE(s.find("005  01500000000000  \r\n"), std::string::npos);  // no label: no value text
  // The heading alone has 41 characters, so 40 bytes cut it short: 39 characters and the
  // terminator are left, along with the error code.
  EXPECT_EQ(ram_registers_report(&m.target, text, 40), MEM41_TOO_MANY);
  EXPECT_EQ(strlen(text), 39u);
}

TEST(Latin1ToUtf8, BytesAboveAsciiAndControls) {
  char out[16];
  latin1_to_utf8_printable("caf\xE9\x01!", out, sizeof out);
  EXPECT_STREQ(out, "caf\xC3\xA9 !");
  latin1_to_utf8_printable("\xE9\xE9\xE9", out, 5);  // three bytes of room take one more
  EXPECT_STREQ(out, "\xC3\xA9\xC3\xA9");
  latin1_to_utf8_printable("\xE9\xE9\xE9", out, 4);  // two do not
  EXPECT_STREQ(out, "\xC3\xA9");
}

}  // namespace
