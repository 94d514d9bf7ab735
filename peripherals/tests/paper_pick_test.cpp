// Reading lines of the PICK printer: 20 fixed cells whose glyphs come from
// the definition's "pick" character table.
#include <gtest/gtest.h>

#include <string>

#include "core/printer/printed_line.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_lines.h"
#include "peripherals/printer/printer_charsets.h"
#include "peripherals/printer/printer_kind.h"
#include "peripherals/tests/printer_fixture.h"

namespace {

// Rows of five dots, row 0 first, the leftmost dot first.
std::string pick_char(int id, const char* rows) {
  return "<char id=\"" + std::to_string(id) + "\">" + rows + "</char>";
}

const char* const LEFT_BAR = "*....*....*....*....*....*....*....";   // column 0 set
const char* const RIGHT_BAR = "....*....*....*....*....*....*....*";  // column 4 set

struct pick_calc_t {
  woodstock_fixture_t fx;
  paper_t paper{};
  std::string model = "97";
  printer_view_t view{};
  const printer_view_t* printer = nullptr;  // none when the machine did not open

  pick_calc_t() {
    woodstock_options_t options;
    options.model = "97";
    options.pick = true;
    // Entries 5 ("R") and 48 ("0") look alike; entry 10 is "A".
    options.pick_chargen = "<chargen type=\"bitmap\" count=\"35\">" + pick_char(5, LEFT_BAR) +
                           pick_char(48, LEFT_BAR) + pick_char(10, RIGHT_BAR) + "</chargen>";
    if (!woodstock_open(&fx, "nop", options)) return;
    paper_alloc(&paper);
    view.sim = fx.sim;
    view.printer_chip = printer_test_bind(fx.sim, &paper);
    view.model = model.c_str();
    view.paper = &paper;
    printer = &view;
  }
  ~pick_calc_t() {
    woodstock_close(&fx);
    paper_free(&paper);
  }
  // A line with the given dot columns set to 0x7F.
  void append(std::initializer_list<int> columns) {
    printed_line_t* line = printed_line_new(PAPER_COLUMNS);
    for (int c : columns) printed_line_dots(line)[c] = 0x7F;
    paper_append_line_cb(view.sim, view.printer_chip, &paper, line);
  }
  std::string text(int index) {
    char buffer[128];
    int n = paper_line_text(printer, index, buffer, sizeof buffer);
    return n < 0 ? "<-1>" : std::string(buffer, (size_t)n);
  }
};

TEST(PaperPick, CellsReadAgainstTheDefinitionsTable) {
  pick_calc_t p;
  ASSERT_NE(p.printer, nullptr);
  ASSERT_EQ(printer_kind(p.printer), PRINTER_KIND_PICK);
  printer_glyph_table_t table;
  EXPECT_EQ(printer_glyphs_for_kind(p.printer, PRINTER_KIND_PICK, &table), 64);
  EXPECT_EQ(table.cells, 20);
  EXPECT_EQ(table.first_column, 2);
  EXPECT_EQ(table.glyphs[10][4], 0x7F);
  // Cell 0 holds the shared glyph, cell 1 "A" (its column 4 is dot column 13).
  p.append({2, 13});
  paper_char_t chars[24];
  ASSERT_EQ(paper_line_chars(p.printer, 0, chars, 24), 20);
  EXPECT_EQ(chars[0].glyph, 5);  // the lower index
  EXPECT_EQ(chars[0].code, 'R');
  EXPECT_EQ(chars[0].x, 2);
  EXPECT_EQ(chars[1].glyph, 10);
  EXPECT_EQ(chars[1].code, 'A');
  EXPECT_EQ(chars[2].code, 32);
  EXPECT_EQ(p.text(0), "0A");  // the text tries the digits first
  // A dot in column 0, left of cell 0's glyph columns.
  p.append({0, 13});
  EXPECT_EQ(paper_line_chars(p.printer, 1, chars, 24), -1);
  EXPECT_EQ(p.text(1), "\xe2\x96\x91" "A");
  EXPECT_STREQ(printer_code_name(p.printer, 10), "A");
  EXPECT_STREQ(printer_char_text(p.printer, 63), " ");
}

}  // namespace
