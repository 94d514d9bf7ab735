// Tokens, statements and what they store in the skin record.
#include <gtest/gtest.h>

#include <string>

#include "skins/tests/kml_test_util.h"

namespace {

// Parses skin texts in memory and checks what they leave in the skin record, or which report they
// cause. kml_parse_text returns the skin together with a diag: accepted texts give a skin whose
// fields are compared, and rejected ones give a null skin and a first message and line. One large
// fixture runs through the sections and their storage. The tests after it use small texts, often
// in tables, for number forms, ranges, grammar, key names, limits and line counting.
const char fixture[] =
    "# a skin with every kind of section\n"
    "global\n"
    "  title \"HP-15C\" author \"A. Author\" label \"Voyager\" model \"15c\"\n"
    "  hardware \"Voyager\" rom \"15c.rom\" listing \"ignored\"\n"
    "  image \"face.png\" image credit \"photo\" bitmap \"base.png\" dmstyle\n"
    "  face \"one.face\" face \"two.face\" overlay default bitmap \"over.png\"\n"
    "  transparency 3 color 1 10 20 30 debug 2 terminal 80 24 orientation \"vertical\"\n"
    "end\n"
    "background offset 0 0 size 400 300 end\n"
    "paper offset 10 20 size 30 40 end\n"
    "paperbutton offset 50 60 size 7 8 end\n"
    "card offset 1 2 size 100 50 cardclip 1 2 3 4\n"
    "#@cardscale 75\n"
    "end\n"
    "lcd\n"
    "  zoom 2 transparent size 200 40 offset 5 6 color 15 1 2 3\n"
    "  digits 11 offset 3 4 size 12 20 end\n"
    "  segments bitmap \"seg.png\" offset 1 1 size 12 20 alpha sign 'q'\n"
    "    segment 'a' color 1 2 3 color 4 5 6 end\n"
    "  end\n"
    "  annunciators image \"ann.png\" annunciator 15 size 1 2 offset 3 4 down 5 6 end end\n"
    "  annunciator 0 offset 7 8 end\n"
    "  segment 'b' rect offset 1 2 size 3 4 color 9 9 9 end\n"
    "  character 'A' segment 'a' 'b' 'q' end\n"
    "  character 48 segment end\n"
    "  character default segment 'c' end\n"
    "  matrix 22 2 size 100 20\n"
    "end\n"
    "switch 3 size 10 20 offset 30 40 default 2\n"
    "  position 1 offset 5 6 flag 7 image \"p1.png\" image \"p1b.png\"\n"
    "#@switchlabel\t1 2 3 4\n"
    "  end\n"
    "end\n"
    "button 12 type 3 bitmap \"b.png\" size 10 11 offset 12 13 down 14 15 keycode 42 virtual nohold\n"
    "  onup press 9 end onup map 1 2 end ondown release 3 end\n"
    "end\n"
    "button -5 size 1 1 end\n"
    "scancode \"F3\" map 10 20 ifpressed 3 map 1 2 else map \"Return\" 5 end end\n"
    "scancode 7 ifflag 1 setflag 2 resetflag 3 menuitem 4 end end\n";

// The checks follow the order of the fixture. Pointers to optional records are asserted before
// their fields are read, so a missing record ends the test instead of crashing it.
TEST(KmlLanguage, FixtureFillsTheRecord) {
  kml_parsed r = kml_parse_text(fixture);
  ASSERT_NE(r.skin, nullptr) << r.diag.first_line << ": " << r.diag.first_message;
  const kml_skin_t& s = *r.skin;
  EXPECT_STREQ(s.title, "HP-15C");
  EXPECT_STREQ(s.author, "A. Author");
  EXPECT_STREQ(s.label, "Voyager");
  EXPECT_STREQ(s.model, "15c");
  EXPECT_STREQ(s.hardware, "Voyager");
  EXPECT_STREQ(s.rom, "15c.rom");
  EXPECT_STREQ(s.image, "base.png");  // the later image statement replaces the first
  EXPECT_STREQ(s.image_credit, "photo");
  EXPECT_TRUE(s.dm_style);
  EXPECT_STREQ(s.face, "one.face");
  // Two face statements fill two fields in turn, unlike image, where the later statement replaces
  // the earlier.
  EXPECT_STREQ(s.second_face, "two.face");
  EXPECT_STREQ(s.overlay_default_image, "over.png");
  EXPECT_EQ(s.transparency_set, 1);
  EXPECT_EQ(s.transparency, 3);
  // The first number of a color statement is the index and the next three are red, green and blue:
  // "color 1 10 20 30" fills entry 1 with green 20 and leaves entry 0 null.
  ASSERT_NE(s.colors[1], nullptr);
  EXPECT_EQ(s.colors[0], nullptr);
  EXPECT_EQ(s.colors[1]->green, 20);
  EXPECT_EQ(s.debug_level, 2);
  EXPECT_EQ(s.terminal_cols, 80);
  EXPECT_EQ(s.terminal_rows, 24);
  EXPECT_EQ(s.orientation, 2u);

  EXPECT_EQ(s.background_offset.given, 1);
  EXPECT_EQ(s.background_size.given, 1);
  EXPECT_EQ(s.background_size.w, 400);
  EXPECT_EQ(s.paper.given, 1);
  EXPECT_EQ(s.paper.x, 10);
  EXPECT_EQ(s.paper.h, 40);
  EXPECT_EQ(s.paper_button.given, 1);
  EXPECT_EQ(s.paper_button.w, 7);
  EXPECT_EQ(s.card.given, 1);
  EXPECT_EQ(s.card.w, 100);
  // "#@cardscale 75" looks like a comment but is read as a statement. The same holds for
  // "#@switchlabel" inside a position.
  EXPECT_EQ(s.card_scale, 75);
  EXPECT_EQ(s.card_clip[0], 1);
  EXPECT_EQ(s.card_clip[3], 4);

  EXPECT_EQ(s.zoom, 2);
  EXPECT_TRUE(s.display_transparent);
  EXPECT_EQ(s.display_size.w, 200);
  EXPECT_EQ(s.display_offset.y, 6);
  ASSERT_NE(s.display_colors[15], nullptr);
  EXPECT_EQ(s.display_colors[15]->blue, 3);
  EXPECT_EQ(s.digit_count, 11);
  EXPECT_EQ(s.digit_offset.x, 3);
  EXPECT_EQ(s.digit_size.h, 20);
  EXPECT_STREQ(s.segments_image, "seg.png");
  EXPECT_EQ(s.segments_offset.given, 1);
  EXPECT_EQ(s.segments_size.w, 12);
  EXPECT_TRUE(s.segments_alpha);
  // The sign letter counts from 1, so 'q' gives 17, while the segments array and the character
  // masks count from 0, where 'q' is bit 16. Mixing the two shifts the sign by one segment.
  EXPECT_EQ(s.sign_segment, 17);
  ASSERT_NE(s.segments[0], nullptr);
  EXPECT_EQ(s.segments[0]->red, 4);  // the second colour replaces the first
  ASSERT_NE(s.segments[1], nullptr);
  EXPECT_EQ(s.segments[1]->kind, KML_SEGMENT_RECT);
  EXPECT_EQ(s.segments[1]->x, 1);
  EXPECT_EQ(s.segments[1]->h, 4);
  EXPECT_EQ(s.segments[1]->red, 0);  // a rect segment ignores its colour
  EXPECT_FALSE(s.scaled_segments);
  EXPECT_TRUE(s.char_set['A']);
  // Each listed letter sets the bit of its distance from 'a': 'a' is bit 0, 'b' bit 1 and 'q' bit
  // 16.
  EXPECT_EQ(s.char_masks['A'], (1u << 0) | (1u << 1) | (1u << 16));
  // Character 48 is '0'. Its empty segment list is a valid definition with mask 0, so char_set is
  // what tells a blank character from an undefined one such as 'B'.
  EXPECT_TRUE(s.char_set['0']);
  EXPECT_EQ(s.char_masks['0'], 0u);
  EXPECT_FALSE(s.char_set['B']);
  EXPECT_TRUE(s.char_default_set);
  EXPECT_EQ(s.char_default_mask, 1u << 2);
  EXPECT_EQ(s.matrix_cols, 22);
  EXPECT_EQ(s.matrix_rows, 2);
  EXPECT_EQ(s.matrix_width, 100);
  EXPECT_EQ(s.matrix_height, 20);
  EXPECT_STREQ(s.annunciator_image, "ann.png");
  // Annunciator 15 comes from the annunciators block and annunciator 0 stands directly in the lcd
  // section; both land in the same array, indexed by their number.
  ASSERT_NE(s.annunciators[15], nullptr);
  EXPECT_EQ(s.annunciators[15]->down.y, 6);
  ASSERT_NE(s.annunciators[0], nullptr);
  EXPECT_EQ(s.annunciators[0]->offset.x, 7);

  const kml_switch_t* sw = s.switches[3];
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(sw->size.h, 20);
  EXPECT_EQ(sw->offset.x, 30);
  EXPECT_EQ(sw->default_position, 2);
  ASSERT_NE(sw->positions[1], nullptr);
  EXPECT_EQ(sw->positions[0], nullptr);
  EXPECT_EQ(sw->positions[1]->offset_given, 1);
  EXPECT_EQ(sw->positions[1]->flag_given, 1);
  EXPECT_EQ(sw->positions[1]->flag, 7);
  EXPECT_STREQ(sw->positions[1]->image, "p1b.png");
  // The label is written inside position 1 but stored in the switch record, in arrays indexed by
  // the position number.
  EXPECT_EQ(sw->label_given[1], 1);
  EXPECT_EQ(sw->label_offset[1].y, 2);
  EXPECT_EQ(sw->label_size[1].h, 4);

  ASSERT_EQ(s.button_count, 2);
  const kml_button_t* b = s.buttons[0];
  EXPECT_EQ(b->scancode, 12);
  EXPECT_EQ(b->type, 3);
  EXPECT_STREQ(b->image, "b.png");
  EXPECT_EQ(b->size.w, 10);
  EXPECT_EQ(b->offset.y, 13);
  EXPECT_EQ(b->down.x, 14);
  EXPECT_EQ(b->keycode_given, 1);
  EXPECT_EQ(b->keycode, 42);
  EXPECT_TRUE(b->is_virtual);
  EXPECT_TRUE(b->nohold);
  ASSERT_NE(b->onup, nullptr);
  EXPECT_EQ(b->onup->kind, KML_CMD_MAP);  // a repeated hook replaces the earlier list
  EXPECT_EQ(b->ondown->kind, KML_CMD_RELEASE);
  EXPECT_EQ(s.buttons[1]->scancode, -5);
  // The lookup goes by scancode and returns the place in the buttons array: -5 is the second
  // button, so 1. The result -1 means not found and is never a scancode.
  EXPECT_EQ(kml_button_index(&s, -5), 1);
  EXPECT_EQ(kml_button_index(&s, 99), -1);

  const kml_scancode_t* sc = s.scancodes_head;
  ASSERT_NE(sc, nullptr);
  // Scancodes form a linked list in the order of the text. F3 is stored as 4096 + 3.
  EXPECT_EQ(sc->key, 4099);
  const kml_command_t* c = sc->commands;
  EXPECT_EQ(c->kind, KML_CMD_MAP);
  EXPECT_EQ(c->value, 10);
  EXPECT_EQ(c->map_target, 20);
  c = c->next;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, KML_CMD_IFPRESSED);
  EXPECT_EQ(c->value, 3);
  // The branches hang off the condition as separate lists, while next links the commands of one
  // level. The then branch is "map 1 2"; the else branch is map "Return" 5, with the key name
  // turned into 13.
  EXPECT_EQ(c->then_list->value, 1);
  EXPECT_EQ(c->else_list->value, 13);
  EXPECT_EQ(c->else_list->map_target, 5);
  EXPECT_EQ(c->next, nullptr);
  sc = sc->next;
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(s.scancodes_tail, sc);
  c = sc->commands;
  EXPECT_EQ(c->kind, KML_CMD_IFFLAG);
  // Without an else the list is null, so code that walks the commands has to accept a missing
  // branch.
  EXPECT_EQ(c->else_list, nullptr);
  const int kinds[] = {KML_CMD_SETFLAG, KML_CMD_RESETFLAG, KML_CMD_MENUITEM};
  const kml_command_t* t = c->then_list;
  // The three commands must come in the order written, with nothing after them.
  for (int kind : kinds) {
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, kind);
    t = t->next;
  }
  EXPECT_EQ(t, nullptr);
}

TEST(KmlLanguage, KeywordsIgnoreCaseAndEndBeforeDigits) {
  // In "button10" the keyword ends where the digits begin, so no blank is needed. A further letter
  // is different: "buttons" is read as one longer word and matches no keyword.
  for (const char* text : {"BUTTON 10 SIZE 1 1 END", "Button 10 Size 1 1 End", "button 10 size 1 1 end",
                           "button10 size 1 1 end"}) {
    kml_parsed r = kml_parse_text(text);
    ASSERT_NE(r.skin, nullptr) << text;
    EXPECT_EQ(r.skin->buttons[0]->scancode, 10) << text;
  }
  kml_parsed r = kml_parse_text("buttons 10 size 1 1 end");
  EXPECT_STREQ(r.diag.first_message, "unknown keyword");
}

// Each form is parsed as the argument of "global debug", whose value is stored in debug_level as
// it stands. A null error means that the form is accepted and the value must match; otherwise
// value is not looked at.
TEST(KmlLanguage, NumberForms) {
  struct number_case {
    const char* text;
    int32_t value;
    const char* error;  // first report, or none
  };
  // A leading 0x means hexadecimal, and @ or a leading zero means octal: @17 and 017 are both 1 *
  // 8 + 7 = 15. A minus is taken only before a decimal number that starts with 1 to 9, so even -0
  // is refused. In 08 the octal number ends after the 0, and the 8 becomes a second number that
  // the grammar has no place for.
  const number_case cases[] = {
      {"31", 31, nullptr},          {"0x1F", 31, nullptr},       {"0X1f", 31, nullptr},
      {"@17", 15, nullptr},         {"017", 15, nullptr},        {"0", 0, nullptr},
      {"-5", -5, nullptr},          {"2147483647", 2147483647, nullptr},
      {"-2147483648", INT32_MIN, nullptr},
      {"0x7fffffff", 2147483647, nullptr},
      {"-0", 0, "invalid character"},
      {"-07", 0, "invalid character"},
      {"-0x1", 0, "invalid character"},
      {"@", 0, "invalid character"},
      {"08", 0, "syntax error"},      // two numbers
      {"12a", 0, "unknown keyword"},  // a number and a word
      {"0x", 0, "unknown keyword"},   // zero and the word x
  };
  for (const number_case& c : cases) {
    kml_parsed r = kml_parse_text(std::string("global debug ") + c.text + " end");
    if (c.error == nullptr) {
      ASSERT_NE(r.skin, nullptr) << c.text;
      EXPECT_EQ(r.skin->debug_level, c.value) << c.text;
    } else {
      EXPECT_EQ(r.skin, nullptr) << c.text;
      EXPECT_STREQ(r.diag.first_message, c.error) << c.text;
    }
  }
}

TEST(KmlLanguage, SharedFormLimits) {
  struct limit_case {
    const char* text;
    const char* error;
  };
  // Both ends of a range are allowed. For rectangles the far edge is checked too: 4095 + 1 = 4096
  // passes, while 100 + 4000 = 4100 is reported as the value out of range. The card clip pairs
  // must leave at least one pixel: with a 10 by 20 card, 9 + 0 and 19 + 0 are the largest sums
  // accepted. A repeated terminal statement is no error.
  const limit_case cases[] = {
      {"display offset -32768 32768 end", nullptr},
      {"display offset -32769 0 end", "value -32769 out of range [-32768, 32768]"},
      {"display size 4096 0 end", nullptr},
      {"button 1 down 32768 -32768 end", nullptr},
      {"button 1 down 0 32769 end", "value 32769 out of range [-32768, 32768]"},
      {"global color 2 0 0 0 end", "value 2 out of range [0, 1]"},
      {"display color 15 1 2 3 end", nullptr},
      {"button 255 size 1 1 end button -255 size 1 1 end", nullptr},
      {"paper offset 4095 4095 size 1 1 end", nullptr},
      {"paper offset 100 0 size 4000 10 end", "value 4100 out of range [1, 4096]"},
      {"card offset 0 0 size 10 20 cardclip 9 0 19 0 end", nullptr},
      {"display digits 15 offset 0 0 end end", nullptr},
      {"display matrix 1024 1024 size 4096 4096 end", nullptr},
      {"global terminal 20 2 end global terminal 132 66 end", nullptr},
  };
  for (const limit_case& c : cases) {
    kml_parsed r = kml_parse_text(c.text);
    if (c.error == nullptr) {
      EXPECT_NE(r.skin, nullptr) << c.text << ": " << r.diag.first_message;
    } else {
      EXPECT_EQ(r.skin, nullptr) << c.text;
      EXPECT_STREQ(r.diag.first_message, c.error) << c.text;
    }
  }
}

TEST(KmlLanguage, GrammarShape) {
  struct shape_case {
    const char* text;
    bool valid;
  };
  // Only acceptance is compared here, not the message. Order matters in a card: cardclip has to
  // come before the cardscale line, as in the fixture. A "#@" line counts as a statement only if
  // its word is spelled exactly and ends there, so a digit straight after the word makes it a
  // plain comment.
  const shape_case cases[] = {
      {"", false},
      {"# only a comment\n", false},
      {"global end", false},                                       // a block needs a statement
      {"switch 0 position 0 end end", false},                      // so does a position
      {"scancode 1 end", false},                                   // and a command list
      {"scancode 1 ifflag 1 else press 1 end end", false},         // an empty then list
      {"scancode 1 ifflag 1 press 1 else end end", false},         // an empty else list
      {"scancode 1 ifflag 1 press 1 else press 2 else press 3 end end", false},
      {"scancode 'a' press 1 end", false},                         // a key is a number or a string
      {"paper size 1 1 offset 0 0 end", false},                    // the rectangle's order is fixed
      {"card offset 0 0 size 9 9\n#@cardscale 5\n cardclip 0 0 0 0 end", false},
      {"global image credit \"c\" end", true},
      {"global bitmap credit \"c\" end", false},
      {"global overlay default image \"o.png\" end", true},
      {"global overlay image \"o.png\" end", false},
      {"display character default segment end end", true},
      {"global title \"a\"\r\nend\r\n", true},                     // CRLF lines
      {"global #@switchlabel 1 2 3 4\n title \"a\" end", false},    // a label outside a position
      {"switch 0 position 0\n#@switchlabel0 0 10 10\n flag 1 end end", true},  // a plain comment
      {"switch 0 position 0\n# @switchlabel 0 0 10 10\n flag 1 end end", true},
      {"card offset 0 0 size 9 9\n#@cardscale5\nend", true},        // a plain comment
  };
  for (const shape_case& c : cases) {
    kml_parsed r = kml_parse_text(c.text);
    EXPECT_EQ(r.skin != nullptr, c.valid) << c.text << " -> " << r.diag.first_message;
  }
  // Acceptance alone would not show whether the line was skipped or stored as a label, so the
  // label flag is checked as well.
  kml_parsed r = kml_parse_text("switch 0 position 2\n#@switchlabel0 0 10 10\n flag 1 end end");
  ASSERT_NE(r.skin, nullptr);
  EXPECT_EQ(r.skin->switches[0]->label_given[2], 0);
}

TEST(KmlLanguage, CharTokens) {
  // Any character but a newline between single quotes, as a signed byte.
  kml_parsed r = kml_parse_text("display character ''' segment end character ' ' segment 'a' end end");
  ASSERT_NE(r.skin, nullptr);
  EXPECT_TRUE(r.skin->char_set['\'']);
  EXPECT_EQ(r.skin->char_masks[' '], 1u);
  // The C++ escape puts a real newline between the quotes, so the token cannot match.
  r = kml_parse_text("display character '\n' segment end end");
  EXPECT_STREQ(r.diag.first_message, "invalid character");
}

TEST(KmlLanguage, ScaledSegmentsSetTheDisplayRegion) {
  kml_parsed r = kml_parse_text(
      "global image \"face.png\" end\n"
      "display segment 'a' scaled color 1 2 3 offset 5 6 size 7 8 end\n"
      "        segment 'g' scaled size 9 10 offset 11 12 color 4 5 6 end end\n");
  ASSERT_NE(r.skin, nullptr) << r.diag.first_message;
  const kml_skin_t& s = *r.skin;
  EXPECT_TRUE(s.scaled_segments);
  EXPECT_EQ(s.segments[6]->kind, KML_SEGMENT_SCALED);
  EXPECT_EQ(s.segments[6]->green, 5);
  // The rectangle goes to the display's segment region instead of the segment, so w stays 0
  // although the text gives 9.
  EXPECT_EQ(s.segments[6]->w, 0);  // no own rectangle
  // The last scaled segment's offset and size win.
  EXPECT_EQ(s.segments_offset.given, 1);
  EXPECT_EQ(s.segments_offset.x, 11);
  EXPECT_EQ(s.segments_size.h, 10);
  // Without a segment picture the base picture serves.
  EXPECT_STREQ(s.segments_image, "face.png");
  // Scaled segments do not count as segments with their own offsets; the line segment parsed next
  // does.
  EXPECT_FALSE(kml_has_segment_offsets(&s));
  r = kml_parse_text("display segment 'a' line offset 0 0 size 1 1 end end");
  ASSERT_NE(r.skin, nullptr);
  EXPECT_TRUE(kml_has_segment_offsets(r.skin.get()));
  // This text names no picture at all, so there is no base picture to fall back on.
  EXPECT_EQ(r.skin->segments_image, nullptr);
}

TEST(KmlLanguage, ScancodeKeyNames) {
  struct key_case {
    const char* key;
    int32_t code;
  };
  // F1 to F12 map to 4096 plus their number, and a single character maps to its own code. Names
  // are case sensitive, unlike keywords, so "return" is unknown. An unknown name is no error: the
  // skin still loads, with key 0.
  const key_case cases[] = {
      {"\"Return\"", 13}, {"\"F3\"", 4099}, {"\"Foo\"", 0}, {"\"a\"", 'a'}, {"\"F1\"", 4097},
      {"\"F12\"", 4108},  {"\"F13\"", 0},   {"\"F0\"", 0},  {"\"KP_7\"", '7'}, {"\"KP_Enter\"", 13},
      {"\"Page_Down\"", 4352}, {"\"return\"", 0}, {"\"\"", 0}, {"\"KP_Separator\"", 46}, {"0x41", 65},
  };
  for (const key_case& c : cases) {
    kml_parsed r = kml_parse_text(std::string("scancode ") + c.key + " press 1 end");
    ASSERT_NE(r.skin, nullptr) << c.key;
    EXPECT_EQ(r.skin->scancodes_head->key, c.code) << c.key;
  }
}

TEST(KmlLanguage, ButtonLimit) {
  auto buttons = [](int n) {
    std::string text;
    // The remainder keeps scancodes within the allowed -255 to 255. They repeat from the 201st
    // button on, so this also shows that buttons may share a scancode.
    for (int i = 0; i < n; i++) text += "button " + std::to_string(i % 200) + " size 1 1 end\n";
    return text;
  };
  kml_parsed r = kml_parse_text(buttons(256));
  ASSERT_NE(r.skin, nullptr);
  EXPECT_EQ(r.skin->button_count, 256);
  r = kml_parse_text(buttons(257));
  EXPECT_EQ(r.skin, nullptr);
  // Each button has its own line, so the report names the one that did not fit. Its index would be
  // 256, one past the last of the 256 places.
  EXPECT_EQ(r.diag.first_line, 257);
  EXPECT_STREQ(r.diag.first_message, "value 256 out of range [0, 255]");
}

TEST(KmlLanguage, LineNumbersCountBlankLines) {
  kml_parsed r = kml_parse_text("global\n\n title \"a\"\n title \"b\"\n title 5\nend\n");
  EXPECT_EQ(r.diag.first_line, 5);
  EXPECT_STREQ(r.diag.first_message, "syntax error");
  // Comments and statement comments count as well.
  r = kml_parse_text("# one\n#@cardscale 1\n\nglobal title 5 end\n");
  // The comment on the first line is skipped but counted. The cardscale line is a real statement
  // outside a card, so the parse fails there. In the next text the digit makes it a plain comment,
  // and the first fault is the number after title.
  EXPECT_EQ(r.diag.first_line, 2);
  r = kml_parse_text("# one\n#@cardscale0\n\nglobal title 5 end\n");
  EXPECT_EQ(r.diag.first_line, 4);
}

}  // namespace

namespace {

TEST(KmlLanguage, PrintWritesToStandardOutputAndStoresNothing) {
  // The text is printed during the parse, so the capture has to enclose the call. The newline at
  // the end is added by the print statement.
  testing::internal::CaptureStdout();
  kml_parsed r = kml_parse_text("global print \"hello skin\" listing \"l\" end");
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_NE(r.skin, nullptr);
  EXPECT_EQ(out, "hello skin\n");
  EXPECT_EQ(r.skin->title, nullptr);
}

}  // namespace
