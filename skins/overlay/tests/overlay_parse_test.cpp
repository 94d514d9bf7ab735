// The overlay reader: its records, every report with the line it names, and
// the key codes of the HP-41 and Voyager keyboards.
#include <gtest/gtest.h>

#include <string>

#include "skins/overlay/overlay.h"

namespace {

const std::string head = "overlay 1\nname \"Test\"\nfamily 41\n";

// Owns the parsed overlay, so it must not be copied: two copies would free the same one. msg
// starts as "x", so an empty message afterwards shows that the parser cleared it. After a refusal
// o is null and goes to overlay_free like that.
struct parsed_t {
  overlay_t* o = nullptr;
  char msg[400] = "x";
  explicit parsed_t(const std::string& text) { o = overlay_parse(text.data(), text.size(), msg, sizeof msg); }
  ~parsed_t() { overlay_free(o); }
};

TEST(OverlayParse, ReadsKeyOverlay) {
  // The first line has a UTF-8 byte order mark, the version written as 1.0 and a CRLF end, none of
  // which may disturb the header. A hex escape takes every hex digit after it, so the literal
  // works because "o" is not one.
  parsed_t p("\xEF\xBB\xBFoverlay 1.0\r\n"
             "# a comment\n"
             "name \"Math\"\ndescription \"Math pac\"\nfamily 41\n"
             "relabel 11\nrelabel 12 front\nkeep legends\nunlabel 13\nunlabel wordmark\n"
             "color gold #C0A060 face frame\ncolor dark #10203040\n"
             "plate dark edge gold\nring 3 gold bold \"M\xC3\xA9!\"\n"
             "layer fallback\n"
             "text 11 0.5 -0.3 5 gold center bold xscale 0.8 \"SIN\"\n"
             "text 12 0.5 front-1.5 4 #FFFFFF left \"F\"\n"
             "text wordmark 0 0 4 #FFFFFF right \"W\"\n"
             "layer keys\n"
             "rect 21 0 0 to 22 1 legend radius 2 stroke gold 0.5\n"
             "line 31 0 1.5 32 1 1.5 0.4 dark\n"
             "path #FF0000 M 11 0 0 L 11 1 0 Q 11 1 1 11 0 1\n"
             "path+ C 11 0 0 11 1 1 11 0.5 0.5 Z\n");
  // Stops the test on a refusal, since the next line dereferences the pointer.
  ASSERT_NE(p.o, nullptr) << p.msg;
  EXPECT_STREQ(p.msg, "");
  const overlay_t& o = *p.o;
  EXPECT_EQ(o.name, "Math");
  EXPECT_EQ(o.description, "Math pac");
  EXPECT_STREQ(o.family, "41");
  EXPECT_TRUE(o.source_text.empty());
  // "relabel 12 front" goes into a list of its own and does not count here.
  EXPECT_EQ(o.relabel.count, 1u);
  EXPECT_EQ(o.relabel_front.codes[0], 12u);
  EXPECT_EQ(o.unlabel.codes[0], 13u);
  EXPECT_TRUE(o.keep_legends && o.unlabel_wordmark && o.names_face_color);
  // The file writes alpha last and the value holds it first: #10203040 becomes 0x40102030. Six
  // digits, as in gold, get alpha FF.
  EXPECT_EQ(o.plate_color, 0x40102030u);
  EXPECT_EQ(o.edge_color, 0xFFC0A060u);
  // gold was defined with a face colour and has reference 1; dark has none and gets 0.
  EXPECT_EQ(o.edge_face_ref, 1u);
  EXPECT_EQ(o.plate_face_ref, 0u);
  // The ring text is four bytes but three characters, so the two bytes of the accented letter must
  // stay together.
  ASSERT_EQ(o.ring_chars.size(), 3u);
  EXPECT_EQ(o.ring_chars[1], "\xC3\xA9");
  EXPECT_EQ(o.ring_weight, uint32_t(OVERLAY_BOLD));
  // Three texts, a rect, a line and one path: the path+ line extends the path and adds no item.
  ASSERT_EQ(o.items.size(), 6u);
  const overlay_item_t& sin = o.items[0];
  EXPECT_EQ(sin.kind, OVERLAY_ITEM_TEXT);
  // The layer statement above the text marks it, and holds until "layer keys" changes it for the
  // rect.
  EXPECT_TRUE(sin.layer_fallback);
  EXPECT_DOUBLE_EQ(sin.xscale, 0.8);
  EXPECT_EQ(sin.fill_face_ref, 1u);
  EXPECT_EQ(sin.align, uint32_t(OVERLAY_ALIGN_CENTER));
  EXPECT_TRUE(o.items[1].a.front);
  // The sign belongs to the offset alone; the height of a front text stays 0.8.
  EXPECT_DOUBLE_EQ(o.items[1].a.front_offset, -1.5);
  EXPECT_DOUBLE_EQ(o.items[1].a.y, 0.8);
  // Without xscale the scale must be 1, not the zero of a fresh item.
  EXPECT_DOUBLE_EQ(o.items[1].xscale, 1);
  EXPECT_TRUE(o.items[2].a.wordmark);
  EXPECT_TRUE(o.items[3].layer_keys);
  EXPECT_TRUE(o.items[3].b.legend);
  // The word legend in place of DY gives -0.5 and sets the flag.
  EXPECT_DOUBLE_EQ(o.items[3].b.y, -0.5);
  // M, L and Q come from the first line, C and Z from its continuation.
  ASSERT_EQ(o.items[5].segments.size(), 5u);
  EXPECT_EQ(o.items[5].segments[4].command, 'Z');
}

TEST(OverlayParse, ReadsBoard) {
  // The first button gives key before radius, the reverse of the usage text, because the options
  // may come in either order.
  parsed_t p(head + "board 100 50\nplate #000000\n"
                    "button 11 board 0 0 50 50 key \"a\" radius 3\n"
                    "text board 25 25 6 #FFFFFF center \"A\"\n"
                    "button 12 board 50 0 50 50\n"
                    "rect board 50 0 50 50 fill #808080\n");
  ASSERT_NE(p.o, nullptr) << p.msg;
  EXPECT_EQ(p.o->button_count, 2u);
  EXPECT_EQ(p.o->buttons[0].host_key, uint32_t('a'));
  EXPECT_DOUBLE_EQ(p.o->buttons[0].radius, 3);
  // Items name their button counting from 1, so button 1 is buttons[0]. The text follows the first
  // button and the rect the second.
  EXPECT_EQ(p.o->items[0].button, 1u);
  EXPECT_EQ(p.o->items[1].button, 2u);
  EXPECT_EQ(overlay_char_key(p.o, 'a'), 11u);
  // A character that no button has gives 0, which is not a key code on either keyboard tested
  // below.
  EXPECT_EQ(overlay_char_key(p.o, 'b'), 0u);
  EXPECT_TRUE(overlay_has_board(p.o));
}

// msg is the whole message with its line prefix, compared exactly. The name ends up in the test's
// name and has to be unique, made of letters, digits and underscores.
struct error_case {
  const char* name;
  std::string text;
  const char* msg;
};

const std::string board = head + "board 100 100\n";

const error_case error_cases[] = {
    {"empty", "", "line 0: an overlay file starts with \"overlay 1\""},
    {"only_comments", "# one\n\n  # two\n", "line 3: an overlay file starts with \"overlay 1\""},
    {"version_2", "overlay 2\n", "line 1: an overlay file starts with \"overlay 1\""},
    {"header_three_tokens", "overlay 1 x\n", "line 1: an overlay file starts with \"overlay 1\""},
    {"hash_token", "overlay 1\n#comment\n", "line 2: unknown statement"},
    {"quoted_keyword", "overlay 1\n\"name\" \"x\"\n", "line 2: statement keyword expected"},
    {"unterminated", "overlay 1\nname \"x\n", "line 2: unterminated string or more than 64 tokens on a line"},
    {"tokens_65", "overlay 1\npath #000000" + [] { std::string s; for (int i = 0; i < 63; i++) s += " Z"; return s; }() + "\n",
     "line 2: unterminated string or more than 64 tokens on a line"},
    {"unquoted_name", "overlay 1\nname x\n", "line 2: unknown statement"},
    {"second_overlay", head + "overlay 1\n", "line 4: unknown statement"},
    {"no_name", "overlay 1\nfamily 41\n", "line 2: the overlay needs a name"},
    {"no_family", "overlay 1\nname \"x\"\n", "line 2: the overlay needs its keyboard: family 41, voyager or hp75"},
    {"family_twice", head + "family 41\n", "line 4: family 41, voyager or hp75, once"},
    {"family_bad", "overlay 1\nfamily 42\n", "line 2: family 41, voyager or hp75, once"},
    {"layer_bad", head + "layer top\n", "line 4: layer plate, layer keys, layer fallback or layer replaced"},
    {"layer_after_board", board + "layer keys\n",
     "line 5: a board hides the keys: it has no keys, fallback or replaced layer"},
    {"board_twice", board + "board 1 1\n", "line 5: board W H (1 to 10000 units each), once, and not after layer keys"},
    {"board_small", head + "board 0.5 10\n",
     "line 4: board W H (1 to 10000 units each), once, and not after layer keys"},
    {"board_after_keys", head + "layer keys\nboard 10 10\n",
     "line 5: board W H (1 to 10000 units each), once, and not after layer keys"},
    {"keep_bad", head + "keep all\n", "line 4: keep legends"},
    {"unlabel_bad", head + "unlabel 256\n", "line 4: unlabel KEY"},
    {"relabel_zero", head + "relabel 0\n", "line 4: relabel KEY [front]"},
    {"relabel_back", head + "relabel 11 back\n", "line 4: relabel KEY [front]"},
    {"relabel_65th",
     head + [] { std::string s; for (int i = 1; i <= 65; i++) s += "relabel " + std::to_string(i) + "\n"; return s; }(),
     "line 68: relabel KEY [front]"},
    {"color_long_name", head + "color abcdefghijabcdefghijabcdefghijab #000000\n",
     "line 4: color NAME #RRGGBB [face FACECOLOR]"},
    {"color_hash_name", head + "color #a #000000\n", "line 4: color NAME #RRGGBB [face FACECOLOR]"},
    {"color_short_value", head + "color a #00000\n", "line 4: color NAME #RRGGBB [face FACECOLOR]"},
    {"color_named_value", head + "color a #000000\ncolor b a\n", "line 5: color NAME #RRGGBB [face FACECOLOR]"},
    {"color_quoted_face", head + "color a #000000 face \"frame\"\n", "line 4: color NAME #RRGGBB [face FACECOLOR]"},
    {"color_33rd",
     head + [] { std::string s; for (int i = 0; i < 33; i++) s += "color c #000000\n"; return s; }(),
     "line 36: color NAME #RRGGBB [face FACECOLOR]"},
    {"ring_bad_size", head + "ring 300 #000000 \"X\"\n",
     "line 4: ring wordmark \"TEXT\" or ring SIZE COLOR [bold|medium] \"TEXT\""},
    {"ring_twice", head + "ring wordmark \"A\"\nring wordmark \"B\"\n", "line 5: one ring name"},
    {"ring_empty", head + "ring wordmark \"\"\n", "line 4: ring text must be 1-64 bytes"},
    {"plate_bad", head + "plate #000000 frame #000000\n", "line 4: plate COLOUR [edge COLOUR]"},
    {"plate_unknown_colour", head + "plate gold\n", "line 4: plate COLOUR [edge COLOUR]"},
    {"text_front_offset", head + "relabel 11 front\ntext 11 0.5 front+2.5 4 #000000 left \"A\"\n",
     "line 5: text KEY DX DY SIZE COLOUR ALIGN [bold|medium] [xscale F] \"TEXT\""},
    {"text_front_unrelabelled", head + "text 11 0.5 front 4 #000000 left \"A\"\n",
     "line 4: a text at DY front needs \"relabel KEY front\" for its key"},
    {"text_wordmark_kept", head + "keep legends\ntext wordmark 0 0 4 #000000 left \"A\"\n",
     "line 5: a text at the wordmark needs \"unlabel wordmark\" (with keep legends)"},
    {"text_align", head + "text 11 0 0 4 #000000 middle \"A\"\n", "line 4: align must be left, center or right"},
    {"text_weight", head + "text 11 0 0 4 #000000 left italic \"A\"\n", "line 4: only bold or medium may precede the text"},
    {"text_xscale", head + "text 11 0 0 4 #000000 left xscale 5 \"A\"\n", "line 4: text xscale F: 0.25 to 4"},
    {"text_extra", head + "text 11 0 0 4 #000000 left xscale 1 bold \"A\"\n",
     "line 4: text KEY DX DY SIZE COLOUR ALIGN [bold|medium] [xscale F] \"TEXT\""},
    {"text_size", head + "text 11 0 0 0.4 #000000 left \"A\"\n",
     "line 4: text KEY DX DY SIZE COLOUR ALIGN [bold|medium] [xscale F] \"TEXT\""},
    {"text_long", head + "text 11 0 0 4 #000000 left \"" + std::string(65, 'a') + "\"\n",
     "line 4: text must be 1-64 bytes"},
    {"rect_transparent", head + "rect 11 0 0 1 1 fill #00000000\n", "line 4: a rect needs fill or stroke"},
    {"rect_option", head + "rect 11 0 0 1 1 fill #000000 shadow\n",
     "line 4: rect KEY DX DY (W H | to KEY DX DY) [radius R] [fill COLOUR] [stroke COLOUR WIDTH]"},
    {"rect_key_width", head + "rect 11 0 0 65 1 fill #000000\n",
     "line 4: rect KEY DX DY (W H | to KEY DX DY) [radius R] [fill COLOUR] [stroke COLOUR WIDTH]"},
    {"rect_to_board", board + "rect board 0 0 to 11 0 0 fill #000000\n",
     "line 5: rect KEY DX DY (W H | to KEY DX DY) [radius R] [fill COLOUR] [stroke COLOUR WIDTH]"},
    {"line_width", head + "line 11 0 0 12 0 0 0 #000000\n", "line 4: line KEY DX DY KEY DX DY WIDTH COLOUR"},
    {"path_colour", head + "path nothing M 11 0 0\n", "line 4: path COLOUR M p L p ... Z"},
    {"path_starts_l", head + "path #000000 L 11 0 0\n", "line 4: a path starts with M"},
    {"path_command", head + "path #000000 M 11 0 0 X\n",
     "line 4: path takes M p, L p, Q c p, C c c p and Z, a point being KEY DX DY"},
    {"path_short", head + "path #000000 M 11 0\n",
     "line 4: path takes M p, L p, Q c p, C c c p and Z, a point being KEY DX DY"},
    {"path_point", head + "path #000000 M 11 0 front\n", "line 4: bad path point"},
    {"path_plus_alone", head + "path+ Z\n", "line 4: path+ continues a path"},
    {"button_no_board", head + "button 11 board 0 0 1 1\n", "line 4: a button needs a board: board W H before it"},
    {"button_bad_key", board + "button 11 board 0 0 1 1 key \"ab\"\n",
     "line 5: button CODE board X Y W H [radius R] [key \"C\"]"},
    {"button_space_key", board + "button 11 board 0 0 1 1 key \" \"\n",
     "line 5: button CODE board X Y W H [radius R] [key \"C\"]"},
    {"button_two_keys", board + "button 11 board 0 0 1 1 key \"a\" key \"b\"\n",
     "line 5: button CODE board X Y W H [radius R] [key \"C\"]"},
    {"button_off_board", board + "button 11 board 50 0 50.001 1\n",
     "line 5: a button's box must have a size and lie on the board"},
    {"button_no_width", board + "button 11 board 0 0 0 1\n",
     "line 5: a button's box must have a size and lie on the board"},
    {"button_same_key", board + "button 11 board 0 0 1 1\nbutton 11 board 5 5 1 1\n",
     "line 6: key 11 has a button already"},
    {"button_same_host", board + "button 11 board 0 0 1 1 key \"q\"\nbutton 12 board 5 5 1 1 key \"q\"\n",
     "line 6: the host key \"q\" presses another button already"},
    {"button_overlap", board + "button 12 board 0 0 10 10\nbutton 11 board 9.5 9.5 1 1\n",
     "line 6: the buttons of keys 12 and 11 overlap"},
    {"button_65th",
     board + [] {
       std::string s;
       for (int i = 0; i < 65; i++) s += "button " + std::to_string(i + 1) + " board " + std::to_string(i) + " 0 1 1\n";
       return s;
     }(),
     "line 69: at most 64 buttons"},
    {"board_ring", board + "ring wordmark \"A\"\nbutton 11 board 0 0 1 1\n", "line 6: a board has no ring name"},
    {"board_keep", board + "keep legends\nbutton 11 board 0 0 1 1\n",
     "line 6: a board hides the keys and the face's legends: no keep legends, unlabel or relabel"},
    {"board_no_button", board, "line 4: a board needs a button for each key it presses"},
    {"board_key_not_41", board + "button 20 board 0 0 1 1\n", "line 5: the HP-41 keyboard has no key 20"},
    {"board_key_not_voyager", "overlay 1\nname \"v\"\nfamily voyager\nboard 9 9\nbutton 46 board 0 0 1 1\n",
     "line 5: the Voyager keyboard has no key 46"},
    {"board_fallback_item", head + "layer fallback\ntext 11 0 0 4 #000000 left \"A\"\nboard 9 9\nbutton 11 board 0 0 1 1\n",
     "line 7: a board hides the keys: it has no keys, fallback or replaced layer"},
    {"board_point_without_board", head + "text board 1 1 4 #000000 left \"A\"\n",
     "line 4: a point on the board (board X Y) needs a board W H statement"},
    {"board_point_in_path", head + "path #000000 M 11 0 0 L board 1 1\n",
     "line 4: a point on the board (board X Y) needs a board W H statement"},
};

class OverlayErrors : public testing::TestWithParam<error_case> {};

TEST_P(OverlayErrors, Reports) {
  parsed_t p(GetParam().text);
  // Both halves matter: a refusal must return no overlay and also name the right line and reason.
  EXPECT_EQ(p.o, nullptr);
  EXPECT_STREQ(p.msg, GetParam().msg);
}

// Uses the name of each case in place of its index, so a failing test shows which text it was.
INSTANTIATE_TEST_SUITE_P(All, OverlayErrors, testing::ValuesIn(error_cases),
                         [](const testing::TestParamInfo<error_case>& i) { return std::string(i.param.name); });

TEST(OverlayParse, AcceptsTheBoundaries) {
  // These stand right at the limits that the error table oversteps: a box that fills the board,
  // where 0.001 more is refused, edges that meet, and the first and last characters allowed as
  // host keys.
  const char* ok[] = {
      "button 11 board 0 0 100 100\n",                              // exactly the board
      "button 11 board 0 0 50 100\nbutton 12 board 50 0 50 100\n",  // touching edges
      "button 11 board 0 0 1 1 key \"~\"\nbutton 12 board 2 0 1 1 key \"!\"\n",
  };
  for (const char* buttons : ok) {
    // Each string gets a parse of its own, and EXPECT lets the loop go on, so one refusal does not
    // hide the others.
    parsed_t p(board + buttons);
    EXPECT_NE(p.o, nullptr) << buttons << p.msg;
  }
  // The ends of the text ranges: a front offset of 2 and of minus zero, offsets of 64, sizes 256
  // and 0.5, xscale 4 and 0.25. The front texts need their relabel line, or the final checks would
  // refuse them for another reason.
  const char* texts[] = {
      "relabel 11 front\ntext 11 0.5 front+2 4 #000000 left \"A\"\n",
      "relabel 11 front\ntext 11 0.5 front-0 4 #000000 left \"A\"\n",
      "text 11 -64 64 256 #000000 left xscale 4 \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"\n",
      "text 11 0 0 0.5 #000000 left xscale 0.25 \"a\"\n",
  };
  for (const char* text : texts) {
    parsed_t p(head + text);
    EXPECT_NE(p.o, nullptr) << text << p.msg;
  }
  parsed_t two_tokens(head + "source \"abc\"def\n");
  EXPECT_STREQ(two_tokens.msg, "line 4: unknown statement");  // "abc" and def: three tokens
}

TEST(OverlayParse, RefusesTextsItCannotHold) {
  char msg[100] = "x";
  EXPECT_EQ(overlay_parse(nullptr, 0, msg, sizeof msg), nullptr);
  EXPECT_STREQ(msg, "line 0: missing overlay text, embedded NUL, or more than 8 MB");
  // The length is given because the string would otherwise end at the NUL: nine characters and the
  // NUL make 10.
  const std::string nul("overlay 1\0", 10);
  EXPECT_EQ(overlay_parse(nul.data(), nul.size(), msg, sizeof msg), nullptr);
  EXPECT_STREQ(msg, "line 0: missing overlay text, embedded NUL, or more than 8 MB");
  // One byte over the limit, and nothing but newlines: if it were read at all, the complaint would
  // be about the missing header instead.
  std::string big(OVERLAY_MAX_TEXT + 1, '\n');
  EXPECT_EQ(overlay_parse(big.data(), big.size(), msg, sizeof msg), nullptr);
  EXPECT_STREQ(msg, "line 0: missing overlay text, embedded NUL, or more than 8 MB");
  // No buffer: no text, and no crash.
  EXPECT_EQ(overlay_parse("x", 1, nullptr, 0), nullptr);
}

TEST(OverlayParse, NamesTheLastOfManyItems) {
  std::string many = head;
  // Fills the overlay exactly to its limit, which must still be accepted, before one more line is
  // tried.
  for (int i = 0; i < OVERLAY_MAX_ITEMS; i++) many += "line 11 0 0 12 0 0 1 #000000\n";
  parsed_t full(many);
  ASSERT_NE(full.o, nullptr) << full.msg;
  EXPECT_EQ(full.o->items.size(), size_t(OVERLAY_MAX_ITEMS));
  parsed_t over(many + "line 11 0 0 12 0 0 1 #000000\n");
  EXPECT_STREQ(over.msg, "line 2052: too many elements");
}

TEST(OverlayKeyCodes, FollowTheKeyboards) {
  // Goes through all codes of up to two digits, so wrongly accepted ones show up as well as
  // wrongly refused ones.
  for (uint32_t code = 0; code <= 99; code++) {
    const uint32_t row = code / 10, col = code % 10;
    // The tens are the row and the units the column. Rows 1 to 3 have five columns and rows 4 to 8
    // have four, so 35 is a key and 45 is not. Column 0 does not exist here.
    const bool hp41 = row >= 1 && row <= 8 && col >= 1 && col <= (row <= 3 ? 5u : 4u) && code <= 84;
    EXPECT_EQ(overlay_key_code_valid("41", code), hp41) << code;
    // This keyboard does use column 0: 10 and 40 are keys. The only gap between 10 and 49 is 46.
    EXPECT_EQ(overlay_key_code_valid("voyager", code), code >= 10 && code <= 49 && code != 46) << code;
  }
  // An unknown or null family has no keys at all, even for a code that both known keyboards have.
  EXPECT_FALSE(overlay_key_code_valid("hp97", 11));
  EXPECT_FALSE(overlay_key_code_valid(nullptr, 11));
}

TEST(OverlayParse, ReadsHexColoursInEitherCase) {
  parsed_t p(head + "plate #aBcDeF edge #11223380\n");
  ASSERT_NE(p.o, nullptr) << p.msg;
  // Upper and lower case digits may be mixed in one value, and six digits get full alpha.
  EXPECT_EQ(p.o->plate_color, 0xFFABCDEFu);
  // The last two digits, 80, are the alpha and move to the top byte.
  EXPECT_EQ(p.o->edge_color, 0x80112233u);
}

}  // namespace
