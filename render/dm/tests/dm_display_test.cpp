// The computed dot-matrix display: mnemonic tables, glyph conversion, the
// reading of the LCD words, the two lines and the painting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/dm/dm_display.h"
#include "render/dm/dm_glyphs.h"
#include "render/dm/dm_lcd.h"
#include "render/dm/dm_mnemonics.h"
#include "render/dm/dm_picture.h"

namespace {

// Both bits together make a comma; the tests also set them singly to check that a lone tail is no
// punctuation.
const uint32_t P = 1u << 7, C = 1u << 8;  // point and comma tail
const uint32_t D0 = 0x3F, D1 = 0x06, D2 = 0x5B, D4 = 0x66, DASH = 0x40;
const uint32_t ERR[5] = {0x79, 0x50, 0x50, 0x5C, 0x50};

// The words start as zero, so a test sets just the positions it needs and the rest of the LCD is
// blank.
struct words_t {
  uint32_t w[DM_LCD_WORDS] = {};
};

// The pattern takes five words, so start + 5 plus the words after it must stay within eleven: six
// may follow at start 0, none at start 6.
words_t error_at(int start, std::vector<uint32_t> after = {}) {
  words_t r;
  for (int k = 0; k < 5; k++) r.w[start + k] = ERR[k];
  for (size_t k = 0; k < after.size(); k++) r.w[start + 5 + k] = after[k];
  return r;
}

// A program step: step digits in positions 1..3, the separator in 4, then
// the key-code words from position 5.
words_t step(uint32_t a, uint32_t b, uint32_t c, std::vector<uint32_t> keys) {
  words_t r;
  r.w[1] = a;
  r.w[2] = b;
  r.w[3] = c;
  r.w[4] = DASH;
  // At most six key-code words fit, in positions 5..10.
  for (size_t k = 0; k < keys.size(); k++) r.w[5 + k] = keys[k];
  return r;
}

// The lookup is a binary search, so rows out of byte order would be missed. The strict comparison
// also rules out two rows with the same keys.
TEST(DmMnemonics, TablesHoldTheirRowsInByteOrder) {
  // In model order 10c, 11c, 12c, 15c, 16c; adding or removing a mnemonic means changing its count
  // here.
  const int counts[DM_MODELS] = {232, 255, 256, 688, 243};
  for (int m = 0; m < DM_MODELS; m++) {
    EXPECT_EQ(dm_mnemonic_tables[m].count, counts[m]) << m;
    for (int i = 1; i < dm_mnemonic_tables[m].count; i++)
      EXPECT_LT(strcmp(dm_mnemonic_tables[m].rows[i - 1].keys, dm_mnemonic_tables[m].rows[i].keys), 0) << m << " " << i;
  }
}

TEST(DmMnemonics, Lookup) {
  // Several rows sit at the edge of a range: "22 79" is a step of the 10c and "22 80" is not, "42
  // 8 7" exists on the 11c and "42 8 8" does not. Models 0 and 6 lie just outside 1..5.
  struct {
    int model;
    const char* keys;
    const char* mnemonic;  // none: nullptr
  } rows[] = {
      {1, "22 00", "GTO 00"},       {1, "22 79", "GTO 79"},        {1, "22 80", nullptr},
      {1, "42 1", "x\xcc\x82,r"},   {2, "44 .9", "STO .9"},        {2, "42 8 7", "SCI 7"},
      {2, "42 8 8", nullptr},       {3, "43 33 99", "GTO 99"},     {3, "44 48 0", "STO .0"},
      {3, "44 10 5", nullptr},      {4, "42 21 11", "LBL A"},      {4, "42 20 .3", "\xe2\x88\xab\xca\xb8\xe2\x82\x93 .3"},
      {4, "45 43 24", "RCL g (i)"}, {5, "44 .F", "STO .F"},        {5, "43 A", "L J"},
      {5, "42 45 48", "FLOAT ."},   {5, "43 4 6", nullptr},        {1, "", "Program Top"},
      {0, "1", nullptr},            {6, "1", nullptr},             {4, "99", nullptr},
  };
  for (const auto& r : rows) {
    const char* got = dm_mnemonic_lookup(r.model, r.keys);
    // Unknown keys must give a null pointer, since dm_program_line takes any other result for a
    // known step.
    if (!r.mnemonic)
      EXPECT_EQ(got, nullptr) << r.model << " " << r.keys;
    else
      EXPECT_STREQ(got, r.mnemonic) << r.model << " " << r.keys;
  }
}

TEST(DmGlyphs, CodePoints) {
  // Letters run without gaps, A..Z as 13..38 and a..z as 39..64. The characters that give 256 have
  // no glyph, and 0x10FFFF checks a search that runs off the upper end.
  struct {
    uint32_t cp;
    int32_t glyph;
  } rows[] = {{'0', 0},       {'9', 9},       {'A', 13},       {'Z', 38},      {'a', 39},     {'z', 64},
              {'!', 76},      {0x2212, 10},   {0xE000, 88},    {0x21, 76},     {0x20, 256},   {'@', 256},
              {0x10FFFF, 256}, {0x3A3, 80},   {0x25B6, 104},   {0x22, 256}};
  for (const auto& r : rows) EXPECT_EQ(dm_glyph_for_code_point(r.cp), r.glyph) << std::hex << r.cp;
}

TEST(DmGlyphs, TextToGlyphs) {
  struct {
    const char* text;
    bool literal;
    int count;
    std::vector<int32_t> codes;
    std::vector<uint8_t> points;
  } rows[] = {
      {"x\xcc\x84", false, 1, {89}, {0}},              // x and a macron
      {"x\xcc\x82", false, 1, {90}, {0}},
      {"y\xcc\x82", false, 1, {91}, {0}},
      {"y\xcc\x84", false, 1, {63}, {0}},              // only a circumflex joins y
      {"\xcc\x82" "1", false, 1, {1}, {0}},            // an accent without a glyph is dropped
      {"1.5", false, 2, {1, 5}, {1, 0}},
      {"1.5", true, 3, {1, 11, 5}, {0, 0, 0}},
      {".5", false, 2, {11, 5}, {0, 0}},               // no glyph to carry the point
      {"\xca\xb8\xe2\x82\x93", false, 1, {88}, {0}},  // the subscript x after the small x over y
      {"\xe2\x82\x93", false, 1, {256}, {0}},
      {"a b", false, 3, {39, 256, 40}, {0, 0, 0}},
      {"", false, 0, {}, {}},
  };
  for (const auto& r : rows) {
    int32_t codes[14];
    uint8_t points[14];
    // A wrong count stops the test here, because the vectors below are built from that many array
    // entries.
    ASSERT_EQ(dm_text_glyphs(r.text, codes, points, 14, r.literal), r.count) << r.text;
    EXPECT_EQ(std::vector<int32_t>(codes, codes + r.count), r.codes) << r.text;
    EXPECT_EQ(std::vector<uint8_t>(points, points + r.count), r.points) << r.text;
  }
  int32_t codes[14];
  uint8_t points[14];
  // There is room for 14 of the 16 letters. The last one stored is N, 13 places after A, hence
  // code 13 + 13 = 26 below.
  EXPECT_EQ(dm_text_glyphs("ABCDEFGHIJKLMNOP", codes, points, 14, false), 16) << "counts beyond what it stores";
  EXPECT_EQ(codes[13], 26);
  // The point follows the fourteenth glyph, which is still stored, so it becomes a flag and does
  // not add to the count.
  EXPECT_EQ(dm_text_glyphs("ABCDEFGHIJKLMN.", codes, points, 14, false), 14);
  EXPECT_EQ(points[13], 1);
  // Here the fifteenth glyph was not stored and has no flag to set, so the point is counted as the
  // sixteenth.
  EXPECT_EQ(dm_text_glyphs("ABCDEFGHIJKLMNO.", codes, points, 14, false), 16)
      << "past the stored glyphs a point is a glyph of its own";
}

TEST(DmLcd, ErrorNumbers) {
  // The E at 4 puts the P at 1 and the r at 2, with a blank at 3.
  words_t pr = error_at(4);
  pr.w[1] = 0x73;
  pr.w[2] = 0x50;
  words_t pr_too_early = error_at(2);
  pr_too_early.w[0] = 0x73;  // start 2 is too early for "Pr"
  // Bit 17 on the first word must not hide the pattern.
  words_t shown_annunciator = error_at(0, {D2});
  shown_annunciator.w[0] |= 1u << 17;
  struct {
    const char* label;
    words_t words;
    // The number expected from dm_error_number. A pattern at start 6 fills the words to the end,
    // which leaves no place for a number and gives DM_ERROR_PLAIN.
    int number;
  } rows[] = {
      {"Error 2", error_at(0, {0, D2}), 2},
      {"Error 11", error_at(0, {D1, D1}), 11},
      {"digits stop at a letter", error_at(0, {D1, 0x79, D1}), 1},
      {"at the last start", error_at(6), DM_ERROR_PLAIN},
      {"Pr Error", pr, DM_ERROR_PR},
      {"Pr too early", pr_too_early, DM_ERROR_PLAIN},
      {"annunciator ignored", shown_annunciator, 2},
      {"none", words_t{}, DM_ERROR_NONE},
  };
  for (const auto& r : rows) EXPECT_EQ(dm_error_number(r.words.w), r.number) << r.label;
}

TEST(DmLcd, ErrorLines) {
  dm_line_t a;
  // Error 2 on the 10c; the expected bytes are a capital sigma in UTF-8.
  ASSERT_TRUE(dm_error_line(error_at(0, {D2}).w, 1, &a));
  EXPECT_STREQ(a.message, "\xce\xa3 Error");
  EXPECT_EQ(a.message_row, 0);
  words_t pr = error_at(4);
  pr.w[1] = 0x73;
  pr.w[2] = 0x50;
  ASSERT_TRUE(dm_error_line(pr.w, 4, &a));
  EXPECT_STREQ(a.message, "Memory Clear");
  // The call returns true although there is no text: the old "Memory Clear" must be gone from the
  // line.
  ASSERT_TRUE(dm_error_line(error_at(0).w, 4, &a));
  EXPECT_STREQ(a.message, "") << "no text for a plain Error";
  ASSERT_TRUE(dm_error_line(error_at(0, {D1, D1}).w, 4, &a));
  EXPECT_STREQ(a.message, "Incompat Matr");
  // The same words as for the 15c just above: the number is read alike, but the text depends on
  // the model's table.
  ASSERT_TRUE(dm_error_line(error_at(0, {D1, D1}).w, 1, &a));
  EXPECT_STREQ(a.message, "") << "the 10c has no error 11";
  EXPECT_FALSE(dm_error_line(words_t{}.w, 1, &a));

  dm_facts_t facts{1, false, false, -1};
  dm_line_t b;
  // The lower line repeats what the LCD shows, at row 9, whatever text the model has for the
  // number.
  dm_lcd_line(error_at(0, {D2}).w, &facts, &b);
  EXPECT_STREQ(b.message, "Error 2");
  EXPECT_EQ(b.message_row, 9);
  dm_lcd_line(pr.w, &facts, &b);
  EXPECT_STREQ(b.message, "Pr Error");
  dm_lcd_line(error_at(0).w, &facts, &b);
  EXPECT_STREQ(b.message, "Error");
}

TEST(DmLcd, Cells) {
  words_t running;
  const uint32_t run[7] = {0x21, 0x62, 0x23, 0x23, 0x02, 0x23, 0x6F};
  // Start 4 is the last at which the seven words fit, so this also checks the end of the search.
  for (int k = 0; k < 7; k++) running.w[4 + k] = run[k];
  dm_facts_t facts{4, false, false, -1};
  dm_line_t b;
  dm_lcd_line(running.w, &facts, &b);
  EXPECT_STREQ(b.message, "Running");
  EXPECT_EQ(b.message_row, 4);
  // The flag alone switches from the message to the cells; the words stay the same.
  facts.status = true;
  dm_lcd_line(running.w, &facts, &b);
  EXPECT_STREQ(b.message, "") << "with the status flag the pattern is read as cells";
  // Position 5 holds the second word of the pattern, 0x62, which as a cell is glyph 59.
  EXPECT_EQ(b.cells[5].code, 59);

  words_t w;
  // One word for each kind of cell: minus sign, digit with point, hex digit, letter, raw segment,
  // digit with comma, digit with a lone comma tail, blank, and patterns shared by digits and
  // letters.
  const uint32_t cells[11] = {DASH, D0 | P, 0x77, 0x73, 0x01, D2 | P | C, D4 | C, 0, 0x5C, 0x6F, 0x5E};
  memcpy(w.w, cells, sizeof cells);
  // Position 4 has a single segment that no table knows, so its code is 257 and the pattern is
  // kept in segments. Position 6 has the comma tail without the point and gets no punctuation.
  struct {
    int index;
    int32_t code, segments, punct;
  } expect[] = {{0, 10, 0, 0}, {1, 0, 0, 1},  {2, 13, 0, 0}, {3, 28, 0, 0}, {4, 257, 1, 0}, {5, 2, 0, 2},
                {6, 4, 0, 0},  {7, 256, 0, 0}, {8, 53, 0, 0}, {9, 9, 0, 0},  {10, 16, 0, 0}};
  facts = {5, false, false, -1};
  dm_lcd_line(w.w, &facts, &b);
  for (const auto& e : expect) {
    EXPECT_EQ(b.cells[e.index].code, e.code) << e.index;
    EXPECT_EQ(b.cells[e.index].segments, e.segments) << e.index;
    EXPECT_EQ(b.cells[e.index].punct, e.punct) << e.index;
  }
  // The word at position 10 is still 0x5E, which was read as hex D, code 16, before the flag was
  // set.
  facts.integer_display = true;
  dm_lcd_line(w.w, &facts, &b);
  EXPECT_EQ(b.cells[10].code, 42) << "the base letter d of the integer display";
  EXPECT_EQ(b.cells[8].code, 53) << "only position 10 reads a base letter";
}

TEST(DmLcd, ProgramKeycodes) {
  // In "42 1" three blank words give one blank in the text. In "44 .2" the word with nothing but a
  // point starts the second code, while with the comma tail added it just parts "44" and "2".
  struct {
    const char* label;
    words_t words;
    bool ok;
    const char* keys;
  } rows[] = {
      {"commas part the codes", step(D0, D0, D1, {D4, D2 | P | C, D2, D1 | P | C, D1, D1}), true, "42 21 11"},
      {"blanks part the codes", step(D0, D1, D2, {D4, D2, 0, 0, 0, D1}), true, "42 1"},
      {"a point alone", step(D0, D1, D2, {D4, D4, 0, P, D2}), true, "44 .2"},
      {"a comma alone", step(D0, D1, D2, {D4, D4, P | C, D2}), true, "44 2"},
      {"hex digits", step(D0, D1, D2, {D4, 0x66, 0, 0x77}), true, "44 A"},
      {"nothing after the step", step(D0, D0, D0, {}), true, ""},
      {"a letter is no key code", step(D0, D1, D2, {0x73}), false, ""},
      {"a point on a step digit", step(D0 | P, D1, D2, {D4}), false, ""},
  };
  for (const auto& r : rows) {
    char text[128];
    EXPECT_EQ(dm_program_keycodes(r.words.w, text, sizeof text), r.ok) << r.label;
    // The text is compared on success alone, because a failed call may leave part of it behind.
    if (r.ok) {
      EXPECT_STREQ(text, r.keys) << r.label;
    }
  }
  // The separator must be at position 3 or 4.
  words_t at2;
  // One step digit before the separator is too few.
  at2.w[1] = D0;
  at2.w[2] = DASH;
  at2.w[3] = D4;
  char text[128];
  EXPECT_FALSE(dm_program_keycodes(at2.w, text, sizeof text));
  words_t at3;
  at3.w[1] = D0;
  at3.w[2] = D1;
  // The pattern 0x62 separates as well as the dash does, here after a step of two digits.
  at3.w[3] = 0x62;
  at3.w[4] = D4;
  at3.w[5] = D4;
  ASSERT_TRUE(dm_program_keycodes(at3.w, text, sizeof text));
  EXPECT_STREQ(text, "44");
  // "44" needs three bytes with its terminator, but the function also keeps room for a blank after
  // a digit, so 3 fails and 4 is the smallest size that works.
  EXPECT_FALSE(dm_program_keycodes(step(D0, D1, D2, {D4, D4}).w, text, 3)) << "too little room";
  EXPECT_TRUE(dm_program_keycodes(step(D0, D1, D2, {D4, D4}).w, text, 4));
}

TEST(DmLcd, ProgramLines) {
  dm_line_t a;
  // The key codes read "42 21 11", which is LBL A on the 15c.
  ASSERT_TRUE(dm_program_line(step(D0, D0, D1, {D4, D2 | P | C, D2, D1 | P | C, D1, D1}).w, 4, &a));
  EXPECT_STREQ(a.message, "LBL A");
  EXPECT_EQ(a.right_aligned, 1);
  EXPECT_EQ(a.literal, 1);
  ASSERT_TRUE(dm_program_line(step(D0, D0, D0, {}).w, 4, &a));
  EXPECT_STREQ(a.message, "Program Top");
  // The same empty key codes as for step 000, but the step number 1 replaces "Program Top" with an
  // empty line.
  ASSERT_TRUE(dm_program_line(step(D0, D0, D1, {}).w, 4, &a));
  EXPECT_STREQ(a.message, "") << "an empty step other than 000 shows nothing";
  // Without a blank or comma the three digits make one code.
  EXPECT_FALSE(dm_program_line(step(D0, D0, D1, {D4, D4, D4}).w, 4, &a)) << "444 is no 15c step";
}

// Counting the lit dots shows that nothing was drawn besides the dots a test names.
int lit_dots(const dm_picture_t& p) {
  int n = 0;
  for (int y = 0; y < DM_ROWS; y++)
    for (int x = 0; x < DM_COLUMNS; x++) n += dm_dot(&p, x, y);
  return n;
}

TEST(DmPicture, LinesAndPlaces) {
  dm_picture_t p;
  dm_facts_t facts{1, false, false, -1};
  dm_line_t a;
  dm_line_clear(&a);
  // With blank words the picture is cleared without looking at the lines.
  dm_picture_from_lcd(words_t{}.w, &facts, &a, &p);
  EXPECT_EQ(lit_dots(p), 0);

  // 10c error 2: "Σ Error" on the upper line, "Error 2" on the lower one.
  dm_line_clear(&a);
  dm_picture_from_lcd(error_at(0, {D2}).w, &facts, &a, &p);
  // Both messages start at column 6, and the top rows of the sigma and the E are five dots wide.
  for (int x = 6; x <= 10; x++) {
    EXPECT_TRUE(dm_dot(&p, x, 0)) << "top of the sigma " << x;
    EXPECT_TRUE(dm_dot(&p, x, 9)) << "top of the E " << x;
  }
  // Column 5 must stay dark, which fixes the left edge of both lines.
  EXPECT_FALSE(dm_dot(&p, 5, 0));
  EXPECT_FALSE(dm_dot(&p, 5, 9));

  // Running alone, centred at row 4: nothing above it.
  dm_line_t b;
  dm_line_clear(&a);
  dm_line_set_message(&b, "Running", false, 4);
  // The picture still holds the two lines drawn before, so this also shows that rendering clears
  // it.
  dm_render_lines(&a, &b, &p);
  for (int x = 0; x < DM_COLUMNS; x++) EXPECT_FALSE(dm_dot(&p, x, 3)) << x;
  EXPECT_TRUE(dm_dot(&p, 6, 4)) << "the top of the R";

  // A comma on position 10 at column 83, on position 9 at column 76.
  dm_line_clear(&b);
  b.cells[10].punct = 2;
  b.cells[9].punct = 2;
  // The upper line has no message, so the lower cells start at row 8 and the commas lie in rows 14
  // and 15.
  dm_render_lines(&a, &b, &p);
  EXPECT_TRUE(dm_dot(&p, 83, 8 + 6));
  EXPECT_TRUE(dm_dot(&p, 82, 8 + 7));
  EXPECT_FALSE(dm_dot(&p, 84, 8 + 6));
  EXPECT_TRUE(dm_dot(&p, 76, 8 + 6));
  // Two dots for each of the two commas; the blank cells add none.
  EXPECT_EQ(lit_dots(p), 4);

  // A right-aligned message ends at column 84; a raw segment cell draws its boxes.
  dm_line_set_message(&a, "1", true, 0);
  dm_line_clear(&b);
  b.cells[0].code = DM_CODE_SEGMENTS;
  b.cells[0].segments = 1 << 6;  // g
  // Now the upper line has a message and the lower cells start at row 9. One glyph right-aligned
  // starts at 84 - 6 = 78.
  dm_render_lines(&a, &b, &p);
  EXPECT_TRUE(dm_dot(&p, 80, 6)) << "the foot of the 1 at columns 78..82";
  EXPECT_FALSE(dm_dot(&p, 83, 6));
  // Segment g is three dots wide from column 1, in the fourth row of the cell.
  EXPECT_TRUE(dm_dot(&p, 1, 9 + 3) && dm_dot(&p, 3, 9 + 3));
  EXPECT_FALSE(dm_dot(&p, 4, 9 + 3));

  // Column 85 would still fit the 128 bits of a row and row 17 would lie past the array; the
  // bounds check must refuse both.
  dm_set_dot(&p, 85, 0);
  dm_set_dot(&p, -1, 0);
  dm_set_dot(&p, 0, 17);
  EXPECT_FALSE(dm_dot(&p, 85, 0));
}

TEST(DmPaint, Scales) {
  dm_cache_t* dm = dm_cache_new();
  ASSERT_NE(dm, nullptr);
  // The first and the last dot of the picture, so that both ends of the scaling are checked.
  dm_set_dot(&dm->picture, 0, 0);
  dm_set_dot(&dm->picture, 84, 16);
  const uint32_t mark = 0x12345678, bg = 0xFF000000, fg = 0xFFFFFFFF;
  // The mark is neither of the two colours, so a pixel that keeps it was not written.
  std::vector<uint32_t> frame(100 * 30, mark);
  // At 84 x 16 a dot is exactly one pixel and no colours are mixed.
  ASSERT_TRUE(dm_paint(dm, frame.data(), 100, 30, 0, 0, 84, 16, bg, fg));
  EXPECT_EQ(frame[0], fg);
  EXPECT_EQ(frame[16 * 100 + 84], fg) << "column 84 and row 16 lie one dot beyond";
  EXPECT_EQ(frame[16 * 100 + 85], mark);
  EXPECT_EQ(frame[17 * 100 + 84], mark);
  // Dot 1 is dark, and a dark dot leaves the frame as it was instead of painting the background.
  EXPECT_EQ(frame[1], mark);

  // At half width a pixel covers two dots: one lit gives half the foreground.
  std::fill(frame.begin(), frame.end(), mark);
  ASSERT_TRUE(dm_paint(dm, frame.data(), 100, 30, 0, 0, 42, 16, bg, fg));
  // Half of 255 is 127.5, which rounds up to 0x80 in each channel.
  EXPECT_EQ(frame[0], 0xFF808080u);
  // Pixel 42 covers dot columns 84 and 85. Column 85 is outside the picture, so the lit column 84
  // again gives half.
  EXPECT_EQ(frame[16 * 100 + 42], 0xFF808080u);
  EXPECT_EQ(frame[16 * 100 + 43], mark);

  // Twice the size: a dot is 2 x 2 pixels; clipped at the frame's edge.
  std::fill(frame.begin(), frame.end(), mark);
  // The first dot would cover pixel columns -1 and 0. The left one is clipped, so column 0 is lit
  // in the first two rows and column 1 is free.
  ASSERT_TRUE(dm_paint(dm, frame.data(), 100, 30, -1, 0, 168, 32, bg, fg));
  EXPECT_EQ(frame[0], fg);
  EXPECT_EQ(frame[100], fg);
  EXPECT_EQ(frame[1], mark);

  // A width of zero, no frame and no cache are each refused.
  EXPECT_FALSE(dm_paint(dm, frame.data(), 100, 30, 0, 0, 0, 16, bg, fg));
  EXPECT_FALSE(dm_paint(dm, nullptr, 100, 30, 0, 0, 84, 16, bg, fg));
  EXPECT_FALSE(dm_paint(nullptr, frame.data(), 100, 30, 0, 0, 84, 16, bg, fg));
  // The reset zeroes the picture but keeps the cache allocated, so it is still freed below.
  dm_cache_reset(dm);
  EXPECT_EQ(lit_dots(dm->picture), 0);
  dm_cache_reset(nullptr);
  dm_cache_free(dm);
}

}  // namespace
