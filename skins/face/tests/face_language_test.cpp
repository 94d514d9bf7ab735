#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "skins/face/face.h"
#include "skins/face/tests/face_test_util.h"

namespace {

// One row of the message table. The message is written without its line number, which the loop
// adds.
struct statement_case {
  const char* statement;
  const char* message;  // "" when the statement is accepted
};

// Every test gets a fresh fixture, so the files of one test do not reach the next.
class face_language : public ::testing::Test {
 protected:
  face_test_files t;
  // The expected line numbers in this file count on the base being six lines long; a line added to
  // it would shift them all.
  std::string base_then(const char* statement) { return t.error_of(std::string(face_test_base()) + statement + "\n"); }
};

// The rules for the first two statements. These texts are whole faces without the base, so the
// line numbers count from the first line of each string.
TEST_F(face_language, header_rules) {
  EXPECT_EQ(t.error_of(""), "0: missing face 1 / size");
  EXPECT_EQ(t.error_of("size 400 300\n"), "1: first statement must be: face 1");
  EXPECT_EQ(t.error_of("face 1\nrect 0 0 1 1 fill #000000\n"), "2: size must follow face 1");
  EXPECT_EQ(t.error_of("face 1\nsize 400 300\nsize 400 300\n"), "3: bad or duplicate size");
  // A side of 15 is just under the lower limit and 4097 just over the upper one. The case with
  // 4096 4096 below shows that the upper limit itself is allowed.
  EXPECT_EQ(t.error_of("face 1\nsize 15 100\n"), "2: bad or duplicate size");
  EXPECT_EQ(t.error_of("face 1\nsize 16 4097\n"), "2: bad or duplicate size");
  EXPECT_EQ(t.error_of("face 1\n\n# note\n#\nsize 4096 4096\n"), "5: a face needs display, digits and at least one key");
  // A quoted word is text and never a keyword, even when it spells one.
  EXPECT_EQ(t.error_of("\"face\" 1\n"), "1: statement keyword expected");
  // The fields are well formed here; it is the order that fails, since matrix needs the display
  // before it.
  EXPECT_EQ(t.error_of("face 1\nsize 400 300\nmatrix 4 4\n"), "3: matrix COLS ROWS (once, after display)");
  EXPECT_EQ(t.error_of("face 1\nsize 400 300\nbogus 1\n"), "3: unknown statement or wrong number of fields");
}

// How a line is cut into fields, seen through the statements that receive them.
TEST_F(face_language, fields_and_quotes) {
  // #123456 is a colour field, "a b"x two fields, a missing quote an error.
  EXPECT_EQ(base_then("rect 0 0 10 10 fill #123456 # a comment"), "");
  EXPECT_EQ(base_then("text 5 5 10 #000000 left \"a b\"x"), "7: unknown statement or wrong number of fields");
  // The quote never closes, so the line fails while it is being split and the text statement is
  // never looked at.
  EXPECT_EQ(base_then("text 5 5 10 #000000 left \"a b"), "7: unterminated string or too many fields");
  std::string many = "segment a";
  // Two words and 127 numbers make 129 fields. The splitter must refuse the line before the
  // segment statement can judge its points.
  for (int i = 0; i < 127; i++) many += " 1";
  EXPECT_EQ(base_then(many.c_str()), "7: unterminated string or too many fields");
  // A zero byte ends the text.
  std::string zero = std::string(face_test_base()) + std::string("\0bogus\n", 7);
  // The length 7 keeps the leading zero byte, which a plain literal would lose. Were the text
  // after it read, bogus would be reported as an unknown statement.
  EXPECT_EQ(t.error_of(zero), "");
}

// One statement per row, each loaded in its own face, so no row depends on another. The rows do
// depend on the base: it already holds key 1, a regular font, a display and digits, which is why
// declaring these again is refused.
TEST_F(face_language, statement_messages) {
  // Many rows sit one step beyond a limit: strength 33 against 32, grain scale 3 against 4,
  // density 13 against 12, and seed 4294967296 next to the accepted 4294967295. Positions are
  // tested at the right edge of a face 400 wide: a switch at 398 with width 5 ends at 403, and a
  // compact region at 300 with width 101 ends at 401. A 2 x 2 light-grid takes 8 digits, so 0011
  // is too short, while 001122zz has the length and fails on its digits.
  const statement_case cases[] = {
      {"key 12 10 10 0.5 5", "key CODE X Y W H [cover X Y W H [travel [DX] DY]]"},
      {"key 300 10 10 5 5", "key CODE X Y W H [cover X Y W H [travel [DX] DY]]"},
      {"key 1 200 200 5 5", "duplicate key code"},
      {"key 3.0 200 200 5 5", ""},
      {"key -255 200 200 1 1 cover 190 190 20 20 travel 1 -2", ""},
      {"rect 0 0 10 10", "shape needs fill, gradient or stroke"},
      {"rect 0 0 10 10 fill #00000000", "shape needs fill, gradient or stroke"},
      {"rect 0 0 10 10 texture grain 1 4 7", "texture needs a fill or gradient"},
      {"ellipse 0 0 10 10 radius 2 fill #fff000", "unknown clause"},
      {"rect 0 0 10 10 fill", "unknown clause"},
      {"rect 0 0 10 10 fill nocolour", "unknown fill colour"},
      {"rect 0 0 -1 10 fill #000000", "bad rectangle"},
      {"rect 0 0 10 10 radius -1 fill #000000", "bad radius"},
      {"rect 0 0 10 10 stroke #000000 x", "bad stroke"},
      {"rect 0 0 10 10 gradient #000000 #ffffff horizontal stroke #ff0000 1", ""},
      {"rect 0 0 10 10 fill #000000 uniform 1 1 uniform 2 2", "unknown clause"},
      {"rect 0 0 10 10 fill #000000 texture brushed 180 1 1 0", "brushed texture angle must be an integer from 0 to 179"},
      {"rect 0 0 10 10 fill #000000 texture grain 1 3 0", "bad texture strength, scale or seed"},
      {"rect 0 0 10 10 fill #000000 texture grain 1 4 0 13", "bad grain texture density"},
      {"rect 0 0 10 10 fill #000000 texture sheen 33 8 1", "bad texture strength, scale or seed"},
      {"rect 0 0 10 10 fill #000000 texture sheen 4 8 4294967296", "bad texture strength, scale or seed"},
      {"rect 0 0 10 10 fill #000000 texture sheen 4 8 4294967295", ""},
      {"rect 0 0 10 10 fill #000000 texture sheen 4 8 1 signed 10 fade-height 0", "invalid signed sheen fade-height"},
      {"rect 0 0 10 10 fill #000000 texture sheen 4 8 1 signed 257", "signed sheen density must be 0..256"},
      {"rect 0 0 10 10 fill #000000 texture sheen 4 8 1 signed 2 light-grid 2 1 00", "light-grid dimensions must be 2..256"},
      {"rect 0 0 10 10 fill #000000 texture sheen 4 8 1 signed 2 light-grid 2 2 0011", "light-grid needs one hexadecimal byte per sample"},
      {"rect 0 0 10 10 fill #000000 texture sheen 4 8 1 signed 2 light-grid 2 2 001122zz", "invalid light-grid sample"},
      {"rect 0 0 10 10 fill #000000 texture sheen 4 8 1 signed 2 light-grid 2 2 001122ff phase item", ""},
      {"rect 0 0 10 10 fill #000000 texture sheen 4 8 1 phase odd", "texture phase must be item or shared"},
      {"rect 0 0 10 10 fill #000000 texture mottled 4 8 1", "unknown texture kind"},
      {"rect 0 0 10 10 fill #000000 texture", "expected one texture modifier"},
      {"rect 0 0 10 10 fill #000000 texture grain 1 4 0 texture grain 1 4 0", "expected one texture modifier"},
      {"path #000000 L 1 1", "a path starts with M"},
      {"path #000 M 0 0", "unknown path colour"},
      {"path #000000 M 0 0 Z", "path takes M X Y, L X Y, Q CX CY X Y and C C1X C1Y C2X C2Y X Y"},
      {"path #000000 M 0 0 L 1", "path takes M X Y, L X Y, Q CX CY X Y and C C1X C1Y C2X C2Y X Y"},
      {"path #000000 M 0 4097", "bad path coordinate"},
      {"path #000000 anchor - - M 0 0", "expected anchor AX AY COMMANDS on a per-axis path"},
      {"path #000000 uniform 1 1 anchor 5 - M 0 0", "expected anchor AX AY COMMANDS on a per-axis path"},
      {"path+ M 0 0", "path+ continues a path"},
      {"line 0 0 10 10 0 #000000", "line X1 Y1 X2 Y2 WIDTH COLOUR [uniform AX AY]"},
      {"line 0 0 10 10 1 #000000 anchors 1 - - 2", ""},
      {"line 0 0 10 10 1 #000000 anchor 1 - - 2", "expected line X1 Y1 X2 Y2 WIDTH COLOUR anchors AX1 AY1 AX2 AY2"},
      {"text 0 0 10 #000000 left regular \"A\"", "expected optional weight, yscale, and uniform clauses in that order"},
      {"text 0 0 10 #000000 middle \"A\"", "align must be left, center or right"},
      {"text 0 0 10 #000000 left bold yscale 5 \"A\"", "bad text yscale (expected 0.25 to 4)"},
      {"text 0 0 10 #000000 left yscale \"A\"", "bad text yscale (expected 0.25 to 4)"},
      {"text 0 0 10 #000000 left uniform 1 x \"A\"", "bad uniform anchor"},
      {"text 0 0 0.5 #000000 left \"A\"", "text X Y SIZE COLOUR ALIGN [bold|medium] [yscale FACTOR] [uniform AX AY] \"TEXT\""},
      {"text 0 0 10 #000000 left \"\"", "text must be 1-256 bytes"},
      {"text 0 0 10 #000000 right book yscale 0.25 uniform 1 1 \"A\"", ""},
      {"annunciator 3 0 0 10 10 8 USER", "annunciator N X Y W H SIZE [bold|medium|book] [yscale FACTOR] \"TEXT\""},
      {"annunciator 3 0 0 10 10 8 regular \"USER\"", ""},
      {"annunciator 3 0 0 10 10 8 yscale 9 \"USER\"", "bad annunciator yscale (expected 0.25 to 4)"},
      {"annunciator 3 0 0 10 10 8 \"123456789012345678901234567890123\"", "annunciator text must be 1-32 bytes"},
      {"color c1 #zz0000", "colour must be #RRGGBB or #RRGGBBAA"},
      {"color #c1 #000000", "bad colour name or too many colours"},
      {"color c23456789012345678901234567890123 #000000", "bad colour name or too many colours"},
      {"background nocolour", "unknown colour"},
      {"font bold \"../x.ttf\"", "font must be a plain file name beside the face"},
      {"font bold \"a:b\"", "font must be a plain file name beside the face"},
      {"font regular \"g.ttf\"", "duplicate font"},
      {"font heavy \"g.ttf\"", "font must be regular, bold, medium or book"},
      {"font bold g.ttf", "unknown statement or wrong number of fields"},
      {"tag knob", "unknown face tag"},
      {"aspect 2 3", "aspect must be MIN <= 1 <= MAX"},
      {"aspect 0.05 3", "aspect must be MIN <= 1 <= MAX"},
      {"aspect 0.5", "aspect MIN MAX or aspect free"},
      {"overlay-scale 11", "bad or duplicate overlay scale"},
      {"stretch-rounding round", "stretch-rounding natural or exact"},
      {"stretch-anchor 10 20 compact 30", "expected stretch-anchor X Y [compact X Y or compact-x X]"},
      {"stretch-anchor 10 20 compact-x y", "expected a compact coordinate after stretch-anchor X Y"},
      {"stretch-anchor 10 20 compact 30 y", "expected stretch-anchor X Y [compact X Y or compact-x X]"},
      {"stretch-anchor 10 20 compact y 30", "expected a compact coordinate after stretch-anchor X Y"},
      {"stretch-anchor 10", "expected stretch-anchor X Y or stretch-anchor none"},
      {"display 0 0 50 50 #000000 #ffffff", "display X Y W H BG FG (once)"},
      {"digits 2 20 20 20 30", "digits COUNT X Y CELLW CELLH (once)"},
      {"matrix 7 5", "matrix COLS ROWS must divide the display into whole pixels"},
      {"matrix 40 10", "a face has a dot matrix or digits, not both"},
      {"segment r 0 0 1 1 2 2", "segment letter a-q"},
      {"segment a 0 0 1 1 2 600", "bad segment point"},
      {"hole a 0 0 1 1 2 2", "hole needs its segment first, at most VL_FACE_MAX_HOLES holes, and too many points"},
      {"sign a", "sign LETTER (once, a segment other than g, after its segment line)"},
      {"paper 0 0 7 10", "paper X Y W H [after-print] (once)"},
      {"paper 0 0 8 10 before-print", "paper X Y W H [after-print] (once)"},
      {"paperbutton 0 0 1 1", "paperbutton X Y W H or paperbutton key CODE"},
      {"paperbutton key 9", "paperbutton key CODE requires a declared key outside compact groups"},
      {"switch 4 0 0 5 5 2 0", "switch N X Y W H POSITIONS DEFAULT [area X Y W H]"},
      {"switch 0 0 0 5 5 2 2", "switch N X Y W H POSITIONS DEFAULT [area X Y W H]"},
      {"switch 0 398 0 5 5 2 0", "switch outside the face"},
      {"switch 0 10 200 5 5 2 0 area 11 200 5 5", "a switch's area must hold its box"},
      {"switchlabel 0 4 0 0 5 5", "switchlabel N P X Y W H"},
      {"switchlabel 0 0 396 0 5 5", "switchlabel outside the face"},
      {"when 0 0 rect 0 0 1 1 fill #000000", "when N P: switch N must be declared first"},
      {"when key 9 0 rect 0 0 1 1 fill #000000", "when key CODE STATE: key CODE must be declared first"},
      {"when key 1 2 rect 0 0 1 1 fill #000000", "when key CODE STATE: STATE is 0 (up) or 1 (down)"},
      {"when key 1 1 key 2 0 0 1 1", "when key takes a rect, ellipse, line, text or path"},
      {"when key 1 1 rect 10 100 5 5", "shape needs fill, gradient or stroke"},
      {"when key 1 1 path #000000 anchor 1 - M 10 100", "point anchors require unconditional artwork"},
      {"compact-group \"x\"", "compact directive fields must be unquoted"},
      {"compact-group bad.name", "bad compact group name"},
      {"compact-hide g", "unknown compact group 'g'"},
      {"compact-collapse z 1 1", "compact-collapse x|y START LENGTH (once per axis)"},
      {"compact-spread g", "unknown compact directive or wrong number of fields"},
      {"compact 0 0 15 100", "compact X Y W H (once)"},
      {"compact 300 0 101 100", "compact outside the face"},
      {"printhead 1 1 0 0 10 10 0 5", "printhead AX AY X Y W H TRAVEL INK_BOTTOM ... printhead end (once)"},
      {"printhead end", "printhead AX AY X Y W H TRAVEL INK_BOTTOM ... printhead end (once)"},
  };
  for (const statement_case& c : cases) {
    // An accepted statement must give an empty string, so the line number is added only where a
    // message is expected.
    std::string want = *c.message ? std::string("7: ") + c.message : "";
    // EXPECT lets the remaining rows run after a mismatch, and the printed statement tells which
    // row it was.
    EXPECT_EQ(base_then(c.statement), want) << c.statement;
  }
}

// Here the statements span several lines, so the number in front of each message also shows which
// of them was refused: 7 is the first, 8 the second and 9 the third.
TEST_F(face_language, compact_group_rules) {
  // Letters, digits, underscore and hyphen may form a group name. The word none is accepted too,
  // and the group stays usable without any action.
  EXPECT_EQ(base_then("compact-group my_Group-2\ncompact-group none\ncompact 0 0 400 300"), "");
  // A group takes one action, so a move after a hide is refused at the move.
  EXPECT_EQ(base_then("compact-group g\ncompact-hide g\ncompact-move g 1 1"), "9: duplicate compact action for 'g'");
  EXPECT_EQ(base_then("compact-group g\npaper 0 0 10 10"), "8: this statement cannot belong to a compact group");
  // Switch 0 is not declared either, yet the group message is expected: the group rule is tested
  // before the switch is looked up.
  EXPECT_EQ(base_then("compact-group g\nwhen 0 0 rect 0 0 1 1"), "8: this statement cannot belong to a compact group");
  // The key itself may belong to a group. What fails is the face as a whole, which uses a group
  // but has no compact region.
  EXPECT_EQ(base_then("compact-group g\nkey 2 100 100 5 5"), "8: compact directives require compact X Y W H");
  // The path began outside the group, so a continuation inside g would split one item between two
  // groups.
  EXPECT_EQ(base_then("path #000000\ncompact-group g\npath+ M 0 0"), "9: path+ must use the path's compact group");
}

// Loads one face that uses many clauses and checks the stored values, which the message tests
// cannot see. The indices of the items follow the order of the statements in the text.
TEST_F(face_language, values_read_back) {
  std::string message;
  // Besides the clauses, the text tries two number forms: +10 as a text size and 1e0 as a line
  // width.
  std::string text = std::string(face_test_base()) +
                     "color Body #102030\n"
                     "rect 0 0 10 10 fill Body texture brushed 90 1 1 0\n"
                     "rect 0 0 10 10 fill #11223344 texture brushed 0 1 1 0\n"
                     "rect 0 0 10 10 fill #000000 texture brushed 30 1 1 0\n"
                     "path #000000\npath+ M 0 0 L 5 5\n"
                     "path #000000 anchor 5 - M 0 0 L 9 9\n"
                     "stretch-anchor 10 20 compact-x 30\nrect 1 1 1 1 fill #000000\n"
                     "stretch-anchor 10 20 compact 30 40\nrect 1 1 1 1 fill #000000\n"
                     "tag key-legend\ntext 1 2 +10 #000000 center \"x\"\n"
                     "line 5 6 1 2 1e0 #000000\n";
  face_t* face = t.load(text, &message);
  // The checks below read through the pointer, so the test has to stop here when the load fails,
  // and it then shows the loader's message.
  ASSERT_NE(face, nullptr) << message;
  // Three rectangles, two paths, two more rectangles, a text and a line. The path+ statement adds
  // to the path before it and makes no item of its own.
  ASSERT_EQ(face->item_count, 9u);
  const face_item_t* it = face->items;
  // The named colour was given without alpha and comes back opaque, with 0xFF in the top byte.
  EXPECT_EQ(it[0].fill, 0xFF102030u);
  // Angle 90: the sine is 8100 x 16384 / 32400 = 4096 and dx is its negative, while the cosine is
  // 0.
  EXPECT_EQ(it[0].texture.dx, -4096);
  EXPECT_EQ(it[0].texture.dy, 0);
  // The last two digits of the eight are the alpha and move to the top byte.
  EXPECT_EQ(it[1].fill, 0x44112233u);
  EXPECT_EQ(it[1].texture.dx, 0);
  EXPECT_EQ(it[1].texture.dy, 4096);
  // Angle 30: 4500 x 16384 / 36000 = 2048, again with the sign turned.
  EXPECT_EQ(it[2].texture.dx, -2048);
  // The path statement brought only its colour; both commands came from path+.
  EXPECT_EQ(it[3].cmd_count, 2);
  // A fatal check, because the next lines read the first element.
  ASSERT_EQ(it[4].path_anchor_count, 1);
  EXPECT_EQ(it[4].path_anchors[0].first, 0);
  // The end is exclusive: the anchor covers commands 0 and 1, the M and the L.
  EXPECT_EQ(it[4].path_anchors[0].end, 2);
  EXPECT_TRUE(it[4].path_anchors[0].x_set);
  // A "-" in place of a coordinate leaves that axis without an anchor.
  EXPECT_FALSE(it[4].path_anchors[0].y_set);
  EXPECT_TRUE(it[5].anchor.compact_x);
  EXPECT_EQ(it[5].anchor.compact_ax, 30);
  // compact-x replaces only the x, so the compact y is taken from the plain anchor's 20. The next
  // item gives both and gets 30 and 40.
  EXPECT_EQ(it[5].anchor.compact_ay, 20);
  EXPECT_EQ(it[6].anchor.compact_ax, 30);
  EXPECT_EQ(it[6].anchor.compact_ay, 40);
  // The tag key-legend ties the text to the key declared last, which is key 1 of the base.
  EXPECT_EQ(it[7].key_code, 1);
  EXPECT_EQ(it[7].text_size, 10);
  // A line keeps its second end as a difference from the first: 1 - 5 and 2 - 6 are both -4. For
  // lines w and h may therefore be negative.
  EXPECT_EQ(it[8].w, -4);
  EXPECT_EQ(it[8].h, -4);
  uint32_t c = 0;
  EXPECT_TRUE(face_color_named(face, "Body", &c));
  EXPECT_EQ(c, 0xFF102030u);
  // The lookup is case-sensitive. c still holds the colour found before, but the result alone is
  // checked.
  EXPECT_FALSE(face_color_named(face, "body", &c));
  // This and the next value come from the key in face_test_base, not from the text above.
  EXPECT_EQ(face->key_codes[0], 1);
  EXPECT_EQ(face->key_travel_y[0], -5);
  face_destroy(face);
}

// Face files must read the same whatever locale the host program has set, so a point is the
// decimal sign even where the C library would expect a comma.
TEST_F(face_language, numbers_ignore_the_c_locale) {
  const char* old = setlocale(LC_NUMERIC, nullptr);
  // The name is copied at once, because the string setlocale returns may be overwritten by the
  // next call.
  std::string saved = old != nullptr ? old : "C";
  // Either locale uses a decimal comma. Where neither is installed, the checks run under the
  // current locale and the same results are expected.
  bool switched = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
  EXPECT_EQ(base_then("rect 0.5 0.25 10.75 10 fill #000000"), "");
  // The comma is refused even under a locale in which it is the decimal sign.
  EXPECT_EQ(base_then("rect 0,5 0 10 10 fill #000000"), "7: bad rectangle");
  // The locale belongs to the whole process, so it is put back for the tests that follow. The
  // checks above are not fatal, so this line is reached even when they fail.
  setlocale(LC_NUMERIC, saved.c_str());
  (void)switched;
}

}  // namespace
