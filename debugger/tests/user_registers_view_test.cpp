// What the Stack and Registers window shows: the report's shape, the layout
// of its controls and the clipboard text.
#include <gtest/gtest.h>

#include <string>

#include "core/sim/sim.h"
#include "debugger/testsupport/report_machine.h"
#include "debugger/user_registers_view.h"

namespace {

TEST(UserRegistersText, TheClipboardCopyOfAnHp15c) {
  report_machine_t m("voyager", "15C", "15c", 64);
  m.set_named("awake", 0);
  m.set_named("g", 0x04);
  m.set_named("n", 0x01500000000000ull);
  // Flag n is bit 8 + n of this register, so bits 8 and 11 must come out as "0 3" in the text.
  m.set_ram(26, (1ull << 8) | (1ull << 11));  // flags 0 and 3
  m.display = "1.5000";
  // The whole text is compared, so line ends and spacing count too. Lines end in CR LF, each
  // heading has an empty line before it, and a value starts after two spaces of indent and a label
  // column of 13.
  EXPECT_EQ(user_registers_text(&m.target, "HP-15C"),
            "HP-15C: Stack and Registers\r\n"
            "\r\nStack\r\n"
            "  T            0.0000\r\n"
            "  Z            0.0000\r\n"
            "  Y            0.0000\r\n"
            "  X            1.5000\r\n"
            "  Last X       0.0000\r\n"
            "\r\nFlags\r\n"
            "  Set: 0 3\r\n"
            "\r\nRegisters\r\n"
            "  I            0.0000\r\n"
            "  R0           0.0000\r\n"
            "  R1           0.0000\r\n");
  // No title: the model name; no flag set: "none".
  m.set_ram(26, 0);
  std::string text = user_registers_text(&m.target, "");
  // The fallback is the lower-case "15c" given to the machine, not "15C". That heading is 24
  // characters long, and two CR LF pairs bring it to 28.
  EXPECT_EQ(text.substr(0, 28), "15c: Stack and Registers\r\n\r\n");
  EXPECT_NE(text.find("\r\nFlags\r\n  Set: none\r\n"), std::string::npos);
}

TEST(UserRegistersText, LabelsArePaddedByCharactersNotBytes) {
  report_machine_t m("coconut", "41CX", "41cx", 256);
  m.set_named("awake", 0);
  // Flag n is bit 55 - n here: bit 15 is flag 40, the 2 shifted by 16 sets bit 17 for flag 38, and
  // bit 27 is flag 28.
  m.set_ram(14, (1ull << 15) | (2ull << 16) | (1ull << 27));
  m.set_ram(13, (0x0FEull << 44) | (0x0FEull << 12) | 0x0F0);
  m.display = "0.00";
  std::string text = user_registers_text(&m.target, "HP-41CX");
  // The sigma takes two bytes in UTF-8 but one column on screen. "Σx" therefore needs 11 spaces to
  // fill the 13 columns; padding by bytes would leave only 10 and shift the value.
  EXPECT_NE(text.find("\r\n  \xCE\xA3x           0.00\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Alpha        \r\n"), std::string::npos);
  EXPECT_NE(text.find("  Set: 28 38 40\r\n"), std::string::npos);  // radix, digits 2, FIX
}

TEST(UserRegistersShape, SignatureOfReports) {
  // A report line is a kind letter, a label and a value, separated by tabs. An empty value still
  // makes a row, so Alpha counts as the second stack row.
  auto shape = [](const char* text) { return report_signature(report_lines_of(text)); };
  report_signature_t hp41 = shape("S\tX\t0\nS\tAlpha\t\nF\t00\t0\nF\t01\t1\nR\tR00\t0\n");
  EXPECT_EQ(hp41.stack_rows, 2);
  EXPECT_EQ(hp41.flags, 2);
  EXPECT_TRUE(hp41.flag_grid);
  EXPECT_TRUE(hp41.registers);
  EXPECT_FALSE(hp41.note);
  report_signature_t hp65 = shape("S\tX\t0\nF\t1\t0\nF\t2\t0\n");
  EXPECT_FALSE(hp65.flag_grid);
  EXPECT_EQ(hp65.first_flag, 1);
  report_signature_t kiss = shape("S\tDisplay\t12\nN\t\tThis calculator has no RPN stack.\n");
  EXPECT_TRUE(kiss.note);
  EXPECT_FALSE(hp41 == hp65);
  // The register lines come back unchanged, each with its newline, and a report without any gives
  // an empty string.
  EXPECT_EQ(report_register_section("S\tX\t0\nR\tR0\t1\nR\tR1\t2\n"), "R\tR0\t1\nR\tR1\t2\n");
  EXPECT_EQ(report_register_section("S\tX\t0\n"), "");
}

TEST(UserRegistersShape, LayoutOfTheGridAndOfFiveFlagsALine) {
  report_signature_t hp41 = {6, 56, 0, true, false, true};
  user_registers_layout_t l;
  user_registers_layout(hp41, true, 5, 800, 500, &l);
  // A row in Edit Mode shares this width with Undo and Set. Alpha's field is 346 - 242 = 104 wider
  // than the others, the same 104 that the next case takes off the column when editing is off.
  EXPECT_EQ(l.column_width, 394);
  EXPECT_EQ(l.field[0].w, 242);
  EXPECT_EQ(l.field[5].w, 346);  // Alpha in Edit Mode
  EXPECT_EQ(l.undo[0].x, 306);
  EXPECT_EQ(l.set[0].x, 362);
  // Rows end at 30 x 6 + 12 = 192; the grid below: 6 lines of ten boxes.
  EXPECT_EQ(l.flags_title.y, 196);
  EXPECT_EQ(l.column_head[9].x, 44 + 26 * 9);
  EXPECT_EQ(l.flag[55].x, 45 + 26 * 5);
  EXPECT_EQ(l.flag[55].y, 192 + 50 + 22 * 5);
  EXPECT_EQ(l.copy.y, 192 + 50 + 22 * 6 + 10);
  EXPECT_EQ(l.min_width, 394 + 236);
  EXPECT_EQ(l.list.x, 394 + 28);
  EXPECT_EQ(l.list.h, 500 - 84);
  // Set for the registers is placed from the right edge of the window, so it moves with the width,
  // unlike the stack buttons.
  EXPECT_EQ(l.register_set.x, 800 - 12 - 44);

  report_signature_t hp15c = {5, 10, 0, false, false, true};
  user_registers_layout(hp15c, false, -1, 600, 300, &l);
  EXPECT_EQ(l.column_width, 256);  // 394 - 38 - 104 is below the least width
  // With five flags a line, flag 6 is the second box of the second line. Five stack rows end at 30
  // x 5 + 12 = 162.
  EXPECT_EQ(l.flag[6].x, 12 + 48);
  EXPECT_EQ(l.flag[6].y, 162 + 28 + 22);
  EXPECT_EQ(l.list.h, 300 - 48);
  report_signature_t small = {1, 0, 0, false, false, false};
  user_registers_layout(small, false, -1, 300, 200, &l);
  EXPECT_EQ(l.min_height, 42 + 50);
  EXPECT_EQ(l.min_width, 256 + 24);
  report_signature_t listed = {1, 0, 0, false, false, true};
  user_registers_layout(listed, false, -1, 300, 200, &l);
  // One stack row alone needs 92, but a register list raises the least height to 208.
  EXPECT_EQ(l.min_height, 208);
}

}  // namespace
