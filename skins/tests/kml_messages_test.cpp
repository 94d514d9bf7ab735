// Every report of the KML scanner and parser, with the line it names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/util/file_read.h"
#include "skins/kml_parser.h"
#include "skins/tests/kml_test_util.h"

namespace {

// Feeds faulty skin texts to the parser and checks which message is reported first and for which
// line. The table below drives one parameterized test, with a row for each report. The tests after
// it check how a parse ends: diag.result is 0 when the grammar was accepted, 1 when the parse
// stopped at an error and 2 when the parse stack ran out, while error_count can be above 0 even
// with result 0. The last tests cover the printed report, the stack limit and the one-line texts
// for a failed load.
struct message_case {
  const char* name;
  std::string text;
  int line;
  const char* message;
};

const message_case message_cases[] = {
    {"syntax_error", "global\n  title \"x\"\n  title 5\nend\n", 3, "syntax error"},
    {"range_offset", "display\n  offset 0 -32769\nend\n", 2, "value -32769 out of range [-32768, 32768]"},
    {"range_size", "display size 1 1\n size 1 4097 end\n", 2, "value 4097 out of range [0, 4096]"},
    {"range_button_scancode", "button 256 size 1 1 end\n", 1, "value 256 out of range [-255, 255]"},
    {"range_switch_number", "switch\n 4 size 1 1 end\n", 2, "value 4 out of range [0, 3]"},
    {"range_switch_default", "switch 0\n default 4 end\n", 2, "value 4 out of range [0, 3]"},
    {"range_position", "switch 0\n position -1 flag 1 end end\n", 2, "value -1 out of range [0, 3]"},
    {"range_annunciator", "annunciators\n annunciator 16 size 1 1 end end\n", 2, "value 16 out of range [0, 15]"},
    {"range_digits", "display\n digits 16 size 1 1 end end\n", 2, "value 16 out of range [1, 15]"},
    {"range_segment_letter", "display\n segment 'z' rect offset 0 0 size 1 1 end end\n", 2,
     "value 122 out of range [97, 113]"},
    {"range_sign_letter", "display segments\n sign 'r' end end\n", 2, "value 114 out of range [97, 113]"},
    {"range_character_code", "display\n character 256 segment 'a' end end\n", 2, "value 256 out of range [0, 255]"},
    {"range_character_signed_char", "display\n character '\xe9' segment 'a' end end\n", 2,
     "value -23 out of range [0, 255]"},
    {"range_character_letter", "display character 'A' segment 'a'\n 'r' end end\n", 2,
     "value 114 out of range [97, 113]"},
    {"range_matrix_checked_in_order", "display\n matrix 0 0 size 0 0 end\n", 2, "value 0 out of range [1, 1024]"},
    {"range_matrix_height", "display matrix 1024 1024 size 4096\n 4097 end\n", 2, "value 4097 out of range [1, 4096]"},
    {"range_rgb", "display segment 'a' scaled\n color 1 256 0 end end\n", 2, "value 256 out of range [0, 255]"},
    {"range_color_index", "display\n color 16 0 0 0 end\n", 2, "value 16 out of range [0, 15]"},
    {"range_switchlabel", "switch 0 position 0\n#@switchlabel 4096 0 1 1\nend end\n", 2,
     "value 4096 out of range [0, 4095]"},
    {"range_cardclip", "card offset 0 0 size 10 10\n cardclip 0 0 0 4096 end\n", 2, "value 4096 out of range [0, 4095]"},
    {"range_cardclip_sum", "card offset 0 0 size 10 20 cardclip 5 5 0 0\nend\n", 2, "value 10 out of range [0, 9]"},
    {"range_cardclip_vertical_sum", "card offset 0 0 size 30 20 cardclip 0 0 10 10\nend\n", 2,
     "value 20 out of range [0, 19]"},
    {"range_cardscale", "card offset 0 0 size 10 10\n#@cardscale 101\nend\n", 2, "value 101 out of range [1, 100]"},
    {"range_paper_width", "paper offset 0 0 size 0 10\nend\n", 2, "value 0 out of range [1, 4096]"},
    {"range_paper_right_edge", "paper offset 100 0 size 4000 10\nend\n", 2, "value 4100 out of range [1, 4096]"},
    {"range_paper_negative_x", "paper offset -1 0 size 10 10 end\n", 1, "value -1 out of range [0, 4095]"},
    {"terminal", "global\n  terminal 19 10\nend\n", 2, "terminal COLS ROWS: 20-132 columns, 2-66 rows"},
    {"terminal_rows", "global terminal 132\n 67 end\n", 2, "terminal COLS ROWS: 20-132 columns, 2-66 rows"},
    {"orientation", "global\n\n  orientation \"Horizontal\"\nend\n", 3, "orientation must be horizontal or vertical"},
    {"duplicate_orientation", "global orientation \"vertical\"\n orientation \"horizontal\" end\n", 2,
     "duplicate orientation"},
    {"more_than_two_faces", "global\n face \"a.face\"\n face \"b.face\"\n face \"c.face\"\nend\n", 4,
     "more than two faces"},
    {"cardclip_needs_card", "paper offset 0 0 size 10 10\n cardclip 1 1 1 1\nend\n", 3,
     "cardclip requires a card rectangle"},
    {"cardscale_needs_card", "paperbutton offset 0 0 size 10 10\n#@cardscale 50\nend\n", 3,
     "cardscale requires a card rectangle"},
    {"duplicate_rectangle", "card offset 0 0 size 10 10 end\ncard offset 1 1 size 5 5\nend\n", 3,
     "duplicate skin rectangle"},
    {"duplicate_global_color", "global color 1 0 0 0\n color 1 9 9 9 end\n", 2, "duplicate KML definition"},
    {"duplicate_display_color", "lcd color 15 0 0 0\n color 15 9 9 9 end\n", 2, "duplicate KML definition"},
    {"duplicate_annunciator", "display annunciator 3 size 1 1 end end\nannunciators\n annunciator 3 size 1 1 end end\n", 3,
     "duplicate KML definition"},
    {"duplicate_switch", "switch 2 size 1 1 end\nswitch 2 size 1 1 end\n", 2, "duplicate KML definition"},
    {"duplicate_position", "switch 0 position 1 flag 0 end\n position 1 flag 1 end end\n", 2,
     "duplicate KML definition"},
    {"duplicate_segment_across_forms", "display segments segment 'c' color 1 1 1 end end\n segment 'c' line offset 0 0 size 1 1 end end\n",
     2, "duplicate KML definition"},
    {"duplicate_segment_in_segments", "display segments segment 'c' color 1 1 1 end\n segment 'c' color 1 1 1 end end end\n", 2,
     "duplicate KML definition"},
    {"scaled_needs_color", "display\n segment 'a' scaled offset 1 2 size 3 4 end\nend\n", 2, "scaled segment needs a color"},
    {"scaled_needs_offset_and_size", "display segment 'b' scaled color 1 2 3\n offset 0 0\n end end\n", 3,
     "scaled segment needs offset and size"},
    {"segment_needs_offset_and_size", "display segment 'c' line size 3 4 end end\n", 1,
     "segment needs offset and size"},
    {"rect_segment_needs_offset_and_size", "display\n segment 'c' rect offset 3 4 color 1 1 1\n end end\n", 3,
     "segment needs offset and size"},
    {"duplicate_switch_label", "switch 0 position 1\n#@switchlabel 0 0 10 10\n#@switchlabel 0 0 5 5\nend end\n", 3,
     "duplicate switch label"},
    {"outin", "button 1\n outin 1 2\nend\n", 2, "OUTIN not supported"},
    {"integer_out_of_range", "global\n debug 2147483648\nend\n", 2, "integer out of range"},
    {"integer_out_of_range_negative", "global\n debug -2147483649\nend\n", 2, "integer out of range"},
    {"integer_out_of_range_hex", "global debug\n 0x100000000 end\n", 2, "integer out of range"},
    {"integer_out_of_range_octal", "global debug\n @40000000000 end\n", 2, "integer out of range"},
    {"nul_in_string", std::string("global\n title \"a\0b\"\nend\n", 22), 2, "NUL byte in KML string"},
    {"unknown_keyword", "global\n buttons\nend\n", 2, "unknown keyword"},
    {"include_is_not_a_keyword", "global title \"x\" end\n\ninclude \"other.kml\"\n", 3, "unknown keyword"},
    {"invalid_character", "global\n title \"x\" ;\nend\n", 2, "invalid character"},
    {"unterminated_string", "global\n title \"x\nend\n", 2, "invalid character"},
    {"lone_carriage_return", "global\r title \"x\" end\n", 1, "invalid character"},
};

class KmlMessage : public testing::TestWithParam<message_case> {};

TEST_P(KmlMessage, ReportsFirstErrorOnItsLine) {
  const message_case& c = GetParam();
  kml_parsed r = kml_parse_text(c.text);
  // Any report leaves no skin, also for OUTIN, where the parse itself runs to its end.
  EXPECT_EQ(r.skin, nullptr);
  EXPECT_EQ(r.diag.first_line, c.line);
  EXPECT_STREQ(r.diag.first_message, c.message);
}

// The row's name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, KmlMessage, testing::ValuesIn(message_cases),
                         [](const testing::TestParamInfo<message_case>& info) { return std::string(info.param.name); });

TEST(KmlMessages, SemanticErrorsStopAtOnceButOutinParsesOn) {
  // A failed check ends the parse: nothing after it is reported.
  kml_parsed r = kml_parse_text("global terminal 1 1 end\nglobal title 5 end\n");
  EXPECT_EQ(r.diag.result, 1);
  // The second line has a syntax error of its own; a count of 1 shows that the parser never got
  // there.
  EXPECT_EQ(r.diag.error_count, 1);
  // OUTIN is counted, the parse goes on to the end and succeeds, the load fails.
  r = kml_parse_text("button 1 outin 1 2 end\nbutton 2 outin 3 4 end\n");
  EXPECT_EQ(r.skin, nullptr);
  // Result 0 with two counted errors: whoever reads the diag has to look at error_count too,
  // because result alone would pass this text as good.
  EXPECT_EQ(r.diag.result, 0);
  EXPECT_EQ(r.diag.error_count, 2);
}

TEST(KmlMessages, ScannerErrorEndsTheTokenStream) {
  // Inside a block the early end of input is a syntax error as well.
  kml_parsed r = kml_parse_text("global\n title \"x\" $ title \"y\"\nend\n");
  // The first report is the invalid character, the second the syntax error for a block cut off
  // without its end. The title after the $ is never read.
  EXPECT_EQ(r.diag.error_count, 2);
  EXPECT_EQ(r.diag.result, 1);
  // Between sections the parse accepts the end, but the counted error fails the load.
  r = kml_parse_text("global title \"x\" end\n$\n");
  EXPECT_EQ(r.skin, nullptr);
  EXPECT_EQ(r.diag.result, 0);
  EXPECT_EQ(r.diag.error_count, 1);
}

TEST(KmlMessages, ThreeLineReportOnStandardError) {
  // kml_load_memory prints its reports while it parses, so the capture must begin before the call.
  testing::internal::CaptureStderr();
  std::string text = "global\n\n  title 7   \t\nend\n";
  kml_skin_t* skin = kml_load_memory(text.data(), text.size());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(skin, nullptr);
  // A report is the line number with the message, then the text of that line, then a caret in the
  // first column. Leading blanks of the text are kept; the blanks and the tab at its end are
  // dropped.
  EXPECT_EQ(err, "3: syntax error\n  title 7\n^\n");
  // The first line's text is not kept.
  testing::internal::CaptureStderr();
  text = "global title 7 end\n";
  skin = kml_load_memory(text.data(), text.size());
  err = testing::internal::GetCapturedStderr();
  // The middle line is still printed when there is no text for it, so a report keeps its three
  // lines.
  EXPECT_EQ(err, "1: syntax error\n\n^\n");
}

TEST(KmlMessages, LongLineTextIsCutAt499Bytes) {
  std::string text = "global\n title \"" + std::string(600, 'x') + "\" $\nend\n";
  testing::internal::CaptureStderr();
  kml_skin_t* skin = kml_load_memory(text.data(), text.size());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(skin, nullptr);
  // The start of the line up to the opening quote takes 8 bytes, and 8 + 491 = 499. The $ lies
  // beyond the cut, so the printed text does not show the character that is reported.
  std::string kept = " title \"" + std::string(491, 'x');
  EXPECT_EQ(err, "2: invalid character\n" + kept + "\n^\n2: syntax error\n" + kept + "\n^\n");
}

TEST(KmlMessages, ParseStackLimit) {
  // Statements of a block stay on the parse stack until its end.
  auto block = [](int statements) {
    std::string text = "global\n";
    for (int i = 0; i < statements; i++) text += "dmstyle\n";
    return text + "end\n";
  };
  kml_parsed r = kml_parse_text(block(4000));
  EXPECT_NE(r.skin, nullptr);
  r = kml_parse_text(block(4100));
  EXPECT_EQ(r.skin, nullptr);
  // Running out of stack has its own result, 2, which keeps it apart from a faulty text with
  // result 1.
  EXPECT_EQ(r.diag.result, 2);
  EXPECT_STREQ(r.diag.first_message, "memory exhausted");
  EXPECT_EQ(r.diag.first_line, 4095);

  // Nested command lists share the limit; deep nesting fails cleanly.
  auto nested = [](int depth) {
    std::string text = "scancode 1\n";
    for (int i = 0; i < depth; i++) text += "ifflag 1 ";
    text += "press 1";
    for (int i = 0; i < depth; i++) text += " end";
    return text + "\nend\n";
  };
  r = kml_parse_text(nested(1000));
  EXPECT_NE(r.skin, nullptr);
  r = kml_parse_text(nested(20000));
  EXPECT_EQ(r.diag.result, 2);
  EXPECT_STREQ(r.diag.first_message, "memory exhausted");
}

// The one-line explanation a shell shows for a skin that did not load.
TEST(KmlMessages, LoadFailureTexts) {
  struct row_t {
    int file_status, result, error_count;
    const char* text;
  };
  // The order of the checks shows in the rows: a file that could not be read is reported whatever
  // the rest says, and a counted error comes before the result. The last two rows differ only in
  // error_count, and with 1 the first message and its line replace the text about memory. A good
  // load gives an empty string.
  const row_t rows[] = {
      {FILE_READ_CANNOT_OPEN, 0, 0, "a.kml: the skin file is missing or cannot be opened."},
      {FILE_READ_TOO_LARGE, 0, 0, "a.kml: the skin file is larger than 1048576 bytes."},
      {FILE_READ_OK, KML_PARSE_OK, 0, ""},
      {FILE_READ_OK, KML_PARSE_INVALID, 0, "a.kml: the file is not a KML skin."},
      {FILE_READ_OK, KML_PARSE_EXHAUSTED, 0, "a.kml: the skin nests too deeply to be read."},
      {FILE_READ_OK, KML_PARSE_NO_MEMORY, 0, "a.kml: there is not enough memory to read the skin."},
      {FILE_READ_OK, KML_PARSE_NO_MEMORY, 1, "a.kml, line 3: bad."},
  };
  for (const row_t& row : rows) {
    kml_diag_t diag = {};
    diag.file_status = row.file_status;
    diag.result = row.result;
    diag.error_count = row.error_count;
    // Line and message are filled in for all rows, so the rows without errors also prove that
    // these fields are ignored when error_count is 0. The full stop after "bad" is added by the
    // function.
    diag.first_line = 3;
    snprintf(diag.first_message, sizeof diag.first_message, "bad");
    char out[160];
    kml_load_failure_text("a.kml", &diag, out, sizeof out);
    EXPECT_STREQ(out, row.text) << row.file_status << " " << row.result;
  }
}

}  // namespace
