// Reading printed lines back: the HP-41 printer's lines end to end from a Nut
// program, exact and tolerant dot-line reading, the HP-10 cells, the PICK
// sets, and joining cells into text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/printer/helios_glyphs.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_lines.h"
#include "peripherals/printer/printer_charsets.h"
#include "peripherals/printer/printer_kind.h"
#include "peripherals/tests/printer_fixture.h"

namespace {

// One byte per dot column, bit 0 being the top dot row. Full lines here hold 168 columns, which is
// 24 cells of 7.
typedef std::vector<uint8_t> dots_t;

// A glyph at column `at` (its blank column first), single or double width.
void put_glyph(dots_t* line, int at, int code, bool twice = false) {
  // A single-width glyph fills columns at + 1 to at + 5 of its 7-column cell. A double-width one
  // repeats each column, so with `at` 28 it covers columns 30 to 39 of the 14-column slot 28 to
  // 41. Nothing checks the range, so the whole slot has to lie inside the line.
  for (int c = 0; c < HELIOS_GLYPH_COLUMNS; c++) {
    int x = at + (twice ? 2 + 2 * c : 1 + c);
    (*line)[(size_t)x] = helios_glyphs[code][c];
    if (twice) (*line)[(size_t)x + 1] = helios_glyphs[code][c];
  }
}

TEST(PaperLines, HelloFromANutProgramReadsBack) {
  printer_fixture_t f("41cx");
  ASSERT_EQ(printer_kind(&f.view), PRINTER_KIND_DOTLINE);
  // The \xE0 byte ends the line, and that puts a row on the paper.
  f.print("HELLO\xE0");
  ASSERT_EQ(f.paper.row_count, 1);
  EXPECT_EQ(f.text(0), "HELLO");
  paper_char_t chars[24];
  // The count is 5 and not 24, because the blank rest of the line adds no characters. The HP-10
  // reading differs: it reports blank cells too.
  ASSERT_EQ(paper_line_chars(&f.view, 0, chars, 24), 5);
  // x is the first glyph column, not the start of the cell: cell k gives 7k + 1, so the "O" in
  // cell 4 is at 29.
  EXPECT_EQ(chars[0].x, 1);
  EXPECT_EQ(chars[0].glyph, 'H');
  EXPECT_EQ(chars[0].code, 'H');
  EXPECT_EQ(chars[4].x, 29);
}

TEST(PaperLines, DotLineTexts) {
  struct {
    const char* name;
    // A literal is split where a hex digit follows an escape, since "\xA2c" would be read as a
    // single escape. \xD1 switches to lower case, \xD2 to graphics columns and \xD4 to double
    // width, while \xA2 stands for two blanks.
    std::string bytes;
    // Text positions are 7-column cells. Double-width "AB" starts at columns 0 and 14, cells 0 and
    // 2, hence the blank between. Eight graphics columns reach from cell 0 into cell 1 and so give
    // two marks.
    std::string text;
  } cases[] = {
      {"lower case and blanks", "\xD1" "Ab\xA2" "c", "ab  c"},
      {"symbols", std::string("\x01\x7e\x5e\x7f", 4), "\xc3\x97\xce\xa3\xe2\x86\x91\xe2\x94\x9c"},
      {"right-justified", "XY\xE8", "                      XY"},
      {"double width: one slot each, next slot two on", "\xD4" "AB", "A B"},
      {"graphics: one mark per cell touched", std::string("\xD2\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F", 9),
       "\xe2\x96\x91\xe2\x96\x91"},
      {"trailing blanks dropped", "A\xA5", "A"},
  };
  for (const auto& c : cases) {
    printer_fixture_t f("41cx");
    std::string bytes = c.bytes;
    // \xE8 ends the line by itself, right-justified, so "XY" follows 22 blank cells. Every other
    // case needs \xE0 to get its one row.
    if (bytes.back() != '\xE8') bytes += '\xE0';
    f.print(bytes);
    ASSERT_EQ(f.paper.row_count, 1) << c.name;
    EXPECT_EQ(f.text(0), c.text) << c.name;
  }
}

TEST(PaperLines, ExactReadingRefusesWhatIsNotWholeGlyphs) {
  printer_fixture_t f("41cx");
  f.print("\xD4" "A\xE0");  // double width
  f.print("\xD2\x7F\xE0");  // one graphics column
  dots_t blank(168, 0);
  f.append(blank.data(), 168);
  paper_char_t chars[24];
  // Exact reading answers -1 for a line it cannot read as single-width glyphs, but 0 for a blank
  // line, so callers must keep the two apart.
  EXPECT_EQ(paper_line_chars(&f.view, 0, chars, 24), -1);
  EXPECT_EQ(paper_line_chars(&f.view, 1, chars, 24), -1);
  EXPECT_EQ(paper_line_chars(&f.view, 2, chars, 24), 0);
  EXPECT_EQ(f.text(2), "");
  // Past the lines held, and a full array.
  EXPECT_EQ(paper_line_chars(&f.view, 3, chars, 24), -1);
  EXPECT_EQ(f.text(3), "<-1>");
  dots_t line(168, 0);
  put_glyph(&line, 0, 'A');
  put_glyph(&line, 7, 'B');
  // Two glyphs do not fit an array of one, and the call fails instead of returning a shortened
  // list.
  EXPECT_EQ(dotline_parse_line(line.data(), chars, 1), -1);
  EXPECT_EQ(dotline_parse_line(line.data(), chars, 2), 2);
}

TEST(PaperLines, GlyphIndexTakesTheFirstEqualGlyph) {
  const uint8_t diamond[5] = {0x08, 0x1c, 0x3e, 0x1c, 0x08};  // codes 0 and 10
  const uint8_t none[5] = {0x7f, 0x7f, 0x7f, 0x7f, 0x7e};
  const uint8_t blank[5] = {};
  EXPECT_EQ(dotline_glyph_index(diamond), 0);
  EXPECT_EQ(dotline_glyph_index(none), -1);
  // A blank pattern gets -1 just like an unknown one, so this lookup alone cannot tell an empty
  // cell from a damaged one.
  EXPECT_EQ(dotline_glyph_index(blank), -1);
  EXPECT_EQ(dotline_glyph_index(helios_glyphs['Q']), 'Q');
}

TEST(PaperLines, TolerantReadingOfMixedLines) {
  printer_fixture_t f("41cx");
  // A glyph, a stray dot two cells on, and a double-width glyph after it.
  dots_t line(168, 0);
  put_glyph(&line, 0, 'A');
  // Column 20 is the last column of cell 2 (14 to 20), so the mark lands at text position 2. "Z"
  // takes cells 4 and 5 but only one character, which leaves a blank before "K" in cell 6.
  line[20] = 1;
  put_glyph(&line, 28, 'Z', true);
  put_glyph(&line, 42, 'K');
  f.append(line.data(), 168);
  EXPECT_EQ(f.text(0), "A \xe2\x96\x91 Z K");
}

TEST(PaperLines, TextNeedsRoomForItsTerminator) {
  printer_fixture_t f("41cx");
  f.print("HELLO\xE0");
  char buffer[8];
  // Five characters need six bytes. A buffer that is too small is refused, not filled with cut
  // text, and the returned length leaves out the terminator.
  EXPECT_EQ(paper_line_text(&f.view, 0, buffer, 5), -1);
  EXPECT_EQ(paper_line_text(&f.view, 0, buffer, 6), 5);
  EXPECT_STREQ(buffer, "HELLO");
  EXPECT_EQ(paper_line_text(&f.view, 0, nullptr, 6), -1);
  EXPECT_EQ(paper_line_text(&f.view, 0, buffer, 0), -1);
}

// HP-10 cells: 20 of 7 columns, the glyph from column 1 of its cell.
TEST(PaperLines, Hp10Cells) {
  printer_fixture_t f("10");
  ASSERT_EQ(printer_kind(&f.view), PRINTER_KIND_HP10);
  dots_t line(168, 0);
  put_glyph(&line, 0, '#');
  put_glyph(&line, 7, '0');
  put_glyph(&line, 14, 'Q');  // not in the HP-10 set
  // The vector is longer than needed; only the 140 columns of the 20 cells are appended.
  f.append(line.data(), 140);
  paper_char_t chars[24];
  // All 20 cells are reported, blank ones with code 32, so an array of 19 is too small even though
  // just three cells have ink.
  ASSERT_EQ(paper_line_chars(&f.view, 0, chars, 24), 20);
  EXPECT_EQ(chars[0].glyph, '#');
  EXPECT_EQ(chars[0].code, 0);  // drawn from the dots
  EXPECT_EQ(chars[1].code, '0');
  EXPECT_EQ(chars[1].x, 8);
  // An unknown pattern that stays within the glyph columns does not fail the line. The cell gets
  // glyph -1, and the text shows the replacement character U+FFFD.
  EXPECT_EQ(chars[2].glyph, -1);
  EXPECT_EQ(chars[2].code, 0);
  EXPECT_EQ(chars[3].code, 32);
  EXPECT_EQ(paper_line_chars(&f.view, 0, chars, 19), -1);
  EXPECT_EQ(f.text(0), "#0\xef\xbf\xbd");
  // A dot in the blank column of a cell: the cell is damaged.
  line.assign(168, 0);
  put_glyph(&line, 7, '1');
  // One dot in column 0 makes the exact reading refuse the whole line, while the text marks only
  // cell 0 and still reads the "1" in cell 1.
  line[0] = 1;
  f.append(line.data(), 168);
  EXPECT_EQ(paper_line_chars(&f.view, 1, chars, 24), -1);
  EXPECT_EQ(f.text(1), "\xe2\x96\x91" "1");
  // Dots beyond the 20 cells mark those positions too.
  line.assign(168, 0);
  // 150 / 7 is 21, so the mark follows 21 blanks although the printer has only cells 0 to 19.
  line[150] = 1;
  f.append(line.data(), 168);
  EXPECT_EQ(f.text(2), std::string(21, ' ') + "\xe2\x96\x91");
}

TEST(PrinterCharsets, PickSetsByModel) {
  struct {
    const char* model;
    int code;
    const char* name;
    int32_t font;
  } cases[] = {
      {"97", 0, "N", 'N'},        {"97", 34, ">", '>'},     {"97", 42, "!", 0},
      {"97", 63, "carriage return", 0},                      {"19c", 18, "^-1", 109},
      {"91", 7, "!", 33},         {"91", 1, "x-bar", 103},  {"91", 40, "UNKNOWN", 0},
      {"92", 13, "n", 0},         {"92", 48, "0", '0'},     {"95c", 22, "J", 'J'},
      {"95c", 26, "pi", 0},       {"95c", 29, "left arrow", 0},
  };
  for (const auto& c : cases) {
    // No printer is attached: the set is found from the model name in the view.
    printer_fixture_t f(c.model, false);
    const char* const* names = nullptr;
    // The returned font codes and the names share one index. A font code of 0 means there is no
    // font character, which can differ by model: "!" has 0 on the 97 but 33 on the 91.
    const int32_t* codes = printer_charset_for_model(&f.view, &names);
    ASSERT_NE(codes, nullptr) << c.model;
    EXPECT_STREQ(names[c.code], c.name) << c.model << " " << c.code;
    EXPECT_EQ(codes[c.code], c.font) << c.model << " " << c.code;
  }
  EXPECT_EQ(printer_charset_for_model(nullptr, nullptr), nullptr);
}

TEST(PrinterCharsets, DotLineFontCodesAndTexts) {
  struct {
    int glyph;
    int32_t code;
    const char* text;
  } cases[] = {
      {' ', 32, " "},           {'A', 'A', "A"},      {'e', 'e', "e"},        {'f', 0, "f"},
      {'i', 'i', "i"},          {'?', '?', "?"},      {'#', 0, "#"},          {7, 102, "\xe2\x86\x93"},
      {29, 110, "\xe2\x89\xa0"}, {2, 103, "x\xcc\x84"}, {94, 117, "\xe2\x86\x91"}, {125, 114, "\xe2\x86\x92"},
      {126, 122, "\xce\xa3"},   {96, 0, "\xe1\xb5\x80"}, {123, 0, "\xcf\x80"}, {31, 0, "\xe2\x96\x92"},
  };
  for (const auto& c : cases) {
    // Font code and text are independent: glyph 123 has a text but font code 0. Glyph 7 shows that
    // the font code need not equal the glyph index.
    EXPECT_EQ(dotline_font_code(c.glyph), c.code) << c.glyph;
    EXPECT_STREQ(dotline_char_text(c.glyph), c.text) << c.glyph;
  }
  EXPECT_EQ(dotline_char_text(128), nullptr);
  EXPECT_EQ(hp10_font_code('#'), 0);
  EXPECT_EQ(hp10_font_code('x'), 'x');
}

TEST(PrinterCharsets, CodeNamesOfTheHp10) {
  printer_fixture_t f("10");
  EXPECT_STREQ(printer_code_name(&f.view, 'Y'), "Y");
  EXPECT_STREQ(printer_code_name(&f.view, 5), "0x05");
  EXPECT_STREQ(printer_code_name(&f.view, 127), "0x7f");
  // Codes above 127 get "?", as does any code asked of the HP-41 printer below. The text lookup
  // returns null for 128 instead, so its callers need a check.
  EXPECT_STREQ(printer_code_name(&f.view, 128), "?");
  printer_fixture_t g("41cx");
  EXPECT_STREQ(printer_code_name(&g.view, 'Y'), "?");
  EXPECT_EQ(printer_char_text(&g.view, 128), nullptr);
}

}  // namespace
