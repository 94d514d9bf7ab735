// The label fitting engine with a fake measurer: every byte is 0.5 x size
// wide (a TAB-free text), ascent 0.8 x size, descent 0.2 x size, line height
// 1.2 x size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "render/textfit/text_fit.h"

namespace {

// Passed as the user pointer. Tests change line_height to make the metrics invalid, read calls to
// see whether measuring happened at all, and read last to see the exact text that reached the
// measurer.
struct fake_measure_t {
  double line_height = 1.2;  // times size
  int calls = 0;
  std::string last;
};

bool fake_measure(void* user, const char* text, double size, text_metrics_t* out) {
  fake_measure_t* f = static_cast<fake_measure_t*>(user);
  ++f->calls;
  f->last = text;
  // characters, not bytes: continuation bytes take no room
  int chars = 0;
  // Bytes of the form 10xxxxxx are left out, so the three-byte ellipsis counts as one character, 5
  // wide at size 10. The ellipsis tests depend on this.
  for (const char* p = text; *p; ++p) chars += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
  out->advance = 0.5 * size * chars;
  out->ink_left = 0;
  out->ink_right = out->advance;
  out->ascent = 0.8 * size;
  out->descent = 0.2 * size;
  out->line_height = f->line_height * size;
  return true;
}

// Joins the lines with "|" so one comparison checks both text and breaks; an empty line shows up
// as two bars in a row.
std::string lines_of(const text_fit_t& fit) {
  std::string s;
  for (int i = 0; i < fit.line_count; ++i) s += std::string(i ? "|" : "") + fit.lines[i].text;
  return s;
}

// The part marked "f:" becomes the first line although it comes second in the label. At size 12
// the wider line needs 5 x 6 = 30 of 40 and two lines need 28.8 of 30, so the maximum size is
// kept.
TEST(TextFit, ShiftedPartGoesFirst) {
  fake_measure_t f;
  const raster_box_t box{0, 0, 40, 30};
  text_fit_t fit;
  ASSERT_TRUE(fit_label_text("SOLVE; f:ROOT", &box, 12, 4, 3, 1, fake_measure, &f, &fit));
  EXPECT_EQ(lines_of(fit), "ROOT|SOLVE");
  EXPECT_EQ(fit.lines[0].shifted, 1);
  EXPECT_EQ(fit.lines[1].shifted, 0);
  EXPECT_EQ(fit.size, 12);
  ASSERT_TRUE(fit_label_text("SOLVE\nf:  ROOT", &box, 12, 4, 3, 1, fake_measure, &f, &fit));
  EXPECT_EQ(lines_of(fit), "ROOT|SOLVE");
  ASSERT_TRUE(fit_label_text("SOLVE; f:", &box, 12, 4, 3, 1, fake_measure, &f, &fit));  // an empty part is dropped
  EXPECT_EQ(lines_of(fit), "SOLVE");
  const std::string long_label(200, 'a');
  // The label is 200 + 4 + 54 = 258 bytes, above the 255 that label_normalize accepts, although
  // the two parts joined by a single byte would come to 255.
  EXPECT_FALSE(fit_label_text((long_label + "; f:" + std::string(54, 'b')).c_str(), &box, 12, 4, 3, 1, fake_measure, &f, &fit));
}

TEST(TextFit, LineBreakRules) {
  struct break_case_t {
    const char* text;
    // Byte offsets: start is where the current line begins, pos is where it would end. A break at
    // pos == start is refused, since it would leave an empty line.
    int32_t start, pos;
    bool allowed;
  };
  // A break may fall before the first space of a run, at a newline or at the end, and also after a
  // comma, hyphen, slash or semicolon. It is refused after a full stop, at the space following a
  // colon, and after a comma that opens the line or follows a space. Plain letters before the end
  // are not covered by these rows.
  const break_case_t cases[] = {
      {"AB CD", 0, 2, true},   {"AB  CD", 0, 3, false}, {"AB: CD", 0, 3, false}, {"AB,CD", 0, 3, true},
      {"AB ,CD", 0, 4, false}, {",CD", 0, 1, false},    {"A-B", 0, 2, true},     {"A/B", 0, 2, true},
      {"A;B", 0, 2, true},     {"A.B", 0, 2, false},    {"AB", 0, 2, true},      {"AB\nC", 0, 2, true},
      {"AB CD", 3, 3, false},  {"AB CD", 0, 0, false},
  };
  for (const break_case_t& c : cases) EXPECT_EQ(line_break_allowed(c.text, c.start, c.pos), c.allowed) << c.text << " " << c.pos;
}

TEST(TextFit, CommaAndColonWrapping) {
  fake_measure_t f;
  text_fit_t fit;
  // 8 characters fit a line at size 10 (box 40 wide)
  const raster_box_t box{0, 0, 40, 100};
  // The ten characters need 50, so the text breaks after the comma, which stays on the upper line.
  ASSERT_EQ(wrap_text_into_box("ALPHA,BETA", &box, 10, 4, 0, fake_measure, &f, false, 0, &fit), 1);
  EXPECT_EQ(lines_of(fit), "ALPHA,|BETA");
  // The second line is exactly 8 x 5 = 40 wide, so a line that fills the box still fits.
  ASSERT_EQ(wrap_text_into_box("AB,CDEFGHIJ", &box, 10, 4, 0, fake_measure, &f, false, 0, &fit), 1);
  EXPECT_EQ(lines_of(fit), "AB,|CDEFGHIJ");
  // with a space before the comma there is no break after it
  EXPECT_EQ(wrap_text_into_box("AB ,CDEFGHIJ", &box, 10, 4, 0, fake_measure, &f, false, 0, &fit), 0);
  ASSERT_EQ(wrap_text_into_box("GO: TO X", &box, 10, 4, 0, fake_measure, &f, false, 0, &fit), 1);
  EXPECT_EQ(lines_of(fit), "GO: TO X");
  ASSERT_EQ(wrap_text_into_box("GO: TOXY", &box, 10, 4, 0, fake_measure, &f, false, 0, &fit), 1);
  EXPECT_EQ(lines_of(fit), "GO: TOXY");
  // "GO:" stays with the word after it
  ASSERT_EQ(wrap_text_into_box("GO: TOXYZ", &box, 10, 4, 0, fake_measure, &f, false, 0, &fit), 0);
  ASSERT_EQ(wrap_text_into_box("A\n\nB", &box, 10, 4, 0, fake_measure, &f, false, 0, &fit), 1);
  EXPECT_EQ(lines_of(fit), "A||B");
  // The blank line takes a full line height, so the third line starts at 2 x 12.
  EXPECT_DOUBLE_EQ(fit.lines[2].line_top, 24);
}

// The ink reaches 2 left of the pen and 2 past the advance, so the line needs 12 + 2 = 14 and
// leaves 6 spare. Alignment 0, 1 and 2 put none, half or all of that on the left, and the pen
// moves a further 2 right to keep the ink inside the box. The height is 8 + 2 = 10 because the
// stated 9 is less than ascent plus descent.
TEST(TextFit, PlacingALine) {
  text_metrics_t m;
  m.advance = 10;
  m.ink_left = -2;
  m.ink_right = 12;
  m.ascent = 8;
  m.descent = 2;
  m.line_height = 9;
  struct place_case_t {
    int32_t align;
    double pen_x;
  };
  for (const place_case_t& c : {place_case_t{0, 102}, place_case_t{1, 102 + 3}, place_case_t{2, 102 + 6}}) {
    text_line_t line;
    text_line_place(&line, "x", &m, 100, 20, 50, c.align);
    EXPECT_DOUBLE_EQ(line.pen_x, c.pen_x) << c.align;  // needed width 14 in a box of 20
    EXPECT_DOUBLE_EQ(line.ink_left_x, c.pen_x - 2);
    EXPECT_DOUBLE_EQ(line.line_height, 10);
    EXPECT_DOUBLE_EQ(line.baseline_y, 58);
    EXPECT_DOUBLE_EQ(line.ink_top_y, 50);
    EXPECT_DOUBLE_EQ(line.ink_width, 14);
  }
}

TEST(TextFit, NineLinesInEightEndWithAnEllipsis) {
  fake_measure_t f;
  text_fit_t fit;
  // one word per line at the minimum size 10: 4 characters fit a line, eight lines fit the box
  const raster_box_t box{0, 0, 20, 8 * 12};
  // Maximum and minimum size are both 10, so shrinking cannot make room for the ninth word and the
  // text has to be cut.
  ASSERT_TRUE(fit_label_into_box("AAAA BBBB CCCC DDDD EEEE FFFF GGGG HHHH IIII", &box, 10, 10, 8, 0, fake_measure, &f, 0, &fit));
  EXPECT_EQ(fit.line_count, 8);
  EXPECT_EQ(fit.truncated, 1);
  // The last line was already full at four characters, so one H gives way to the ellipsis.
  EXPECT_STREQ(fit.lines[7].text, "HHH\xE2\x80\xA6");
  // eight words fit without one
  ASSERT_TRUE(fit_label_into_box("AAAA BBBB CCCC DDDD EEEE FFFF GGGG HHHH", &box, 10, 10, 8, 0, fake_measure, &f, 0, &fit));
  EXPECT_EQ(fit.truncated, 0);
  EXPECT_EQ(fit.line_count, 8);
}

TEST(TextFit, SizeSearchTakesTheLargestThatFits) {
  fake_measure_t f;
  text_fit_t fit;
  const raster_box_t box{0, 0, 30, 30};
  // Width decides here: size 21 would need 31.5 of the 30 available, while the height would still
  // fit.
  ASSERT_TRUE(fit_label_into_box("ABC", &box, 40, 4, 1, 1, fake_measure, &f, 0, &fit));
  EXPECT_EQ(fit.size, 20);  // 3 x 0.5 x 20 = 30 wide; 24 high
  EXPECT_EQ(lines_of(fit), "ABC");
}

TEST(TextFit, EllipsisRule) {
  fake_measure_t f;
  text_line_t line;
  const raster_box_t box{0, 0, 20, 20};
  // Four characters of 5 fill the 20 available, and the ellipsis is one of them, which leaves
  // three letters.
  EXPECT_EQ(fit_text_with_ellipsis("ABCDEFGH", &box, 0, 10, 0, fake_measure, &f, &line), 1);
  EXPECT_STREQ(line.text, "ABC\xE2\x80\xA6");
  EXPECT_EQ(fit_text_with_ellipsis("AB   CDEF", &box, 0, 10, 0, fake_measure, &f, &line), 1);
  EXPECT_STREQ(line.text, "AB\xE2\x80\xA6");  // trailing spaces go with the cut
  const raster_box_t tiny{0, 0, 4, 20};
  // The ellipsis alone needs 5 and the box has 4, so not even the shortest cut fits.
  EXPECT_EQ(fit_text_with_ellipsis("ABC", &tiny, 0, 10, 0, fake_measure, &f, &line), 0);
}

TEST(TextFit, NormalisingLabels) {
  struct normal_case_t {
    std::string in;
    bool ok;
    const char* out;
  };
  // Tabs become spaces, CR and CR LF become LF, and trailing blanks and newlines go. Control
  // bytes, overlong forms, surrogates, values above U+10FFFF and cut sequences are refused. A null
  // out means that only the result is checked, not the text.
  const normal_case_t cases[] = {
      {"A\tB", true, "A B"},         {"A\r\nB\rC", true, "A\nB\nC"}, {"AB  \n\n", true, "AB"},
      {"A\x01", false, ""},          {"\xC0\x80", false, ""},        {"\xED\xA0\x80", false, ""},
      {"\xF4\x90\x80\x80", false, ""}, {"\xE2\x89", false, ""},       {"\xE2\x89\xB7", true, "\xE2\x89\xB7"},
      {std::string(255, 'a'), true, nullptr}, {std::string(256, 'a'), false, ""},
  };
  for (const normal_case_t& c : cases) {
    // Room for the longest accepted label, 255 bytes, and its NUL.
    char out[256];
    EXPECT_EQ(label_normalize(c.in.c_str(), out), c.ok) << c.in;
    if (c.ok && c.out) {
      EXPECT_STREQ(out, c.out);
    }
  }
  fake_measure_t f;
  text_fit_t fit;
  // 256 characters at size 12 need 1536, so the width of 2000 rules out lack of room as the reason
  // for the refusal.
  const raster_box_t box{0, 0, 2000, 30};
  EXPECT_FALSE(fit_label_into_box(std::string(256, 'a').c_str(), &box, 12, 4, 2, 0, fake_measure, &f, 0, &fit));
  EXPECT_EQ(f.calls, 0);  // refused before any measuring
  ASSERT_TRUE(fit_label_into_box("A\tB", &box, 12, 4, 2, 0, fake_measure, &f, 0, &fit));
  EXPECT_EQ(f.last, "A B");
}

TEST(TextFit, BadArgumentsAndMeasurers) {
  fake_measure_t f;
  text_fit_t fit;
  const raster_box_t box{0, 0, 100, 100}, flat{0, 0, 0, 100};
  struct arg_case_t {
    const raster_box_t* box;
    int32_t max_size, min_size, lines, align;
    bool ok;
  };
  // The rows sit on both sides of the limits: a box with width, a minimum size above 0 and not
  // above the maximum, a maximum of at most 128, 1 to 8 lines, and alignment 0 to 2.
  const arg_case_t cases[] = {
      {&box, 12, 4, 2, 0, true},  {&flat, 12, 4, 2, 0, false}, {&box, 12, 0, 2, 0, false}, {&box, 3, 4, 2, 0, false},
      {&box, 129, 4, 2, 0, false}, {&box, 128, 4, 2, 0, true}, {&box, 12, 4, 0, 0, false}, {&box, 12, 4, 9, 0, false},
      {&box, 12, 4, 8, 0, true},  {&box, 12, 4, 2, 3, false},  {&box, 12, 4, 2, 2, true},
  };
  for (const arg_case_t& c : cases) {
    EXPECT_EQ(fit_label_into_box("AB", c.box, c.max_size, c.min_size, c.lines, c.align, fake_measure, &f, 0, &fit), c.ok)
        << c.max_size << " " << c.min_size << " " << c.lines << " " << c.align;
  }
  EXPECT_FALSE(fit_label_into_box("AB", &box, 12, 4, 2, 0, nullptr, &f, 0, &fit));
  EXPECT_FALSE(fit_label_into_box("AB", &box, 12, 4, 2, 0, fake_measure, &f, 0, nullptr));
  fake_measure_t zero;
  zero.line_height = 0;
  EXPECT_FALSE(fit_label_into_box("AB", &box, 12, 4, 2, 0, fake_measure, &zero, 0, &fit));
  text_metrics_t m;
  // It returns true and gives a usable line height, so the NaN advance is the only thing
  // text_measure_strict can object to.
  auto nan_measure = [](void*, const char*, double, text_metrics_t* out) {
    *out = text_metrics_t{};
    out->advance = NAN;
    out->line_height = 1;
    return true;
  };
  EXPECT_FALSE(text_measure_strict(nan_measure, nullptr, "x", 10, &m));
}

TEST(TextFit, TagBesideTheLabel) {
  fake_measure_t f;
  text_fit_t fit;
  const raster_box_t box{0, 0, 60, 20};
  // At size 16 the label takes 40 and the tag 16, together 56 of 60, so the maximum size holds.
  // The 19.2 high line is centred in the height of 20.
  ASSERT_TRUE(fit_label_with_tag("LABEL", "12", &box, 16, 6, fake_measure, &f, &fit));
  EXPECT_EQ(fit.size, 16);
  ASSERT_EQ(fit.line_count, 2);
  EXPECT_STREQ(fit.lines[0].text, "LABEL");
  EXPECT_STREQ(fit.lines[1].text, "12");
  EXPECT_DOUBLE_EQ(fit.lines[1].pen_x, 60 - 16);  // right-aligned
  EXPECT_DOUBLE_EQ(fit.lines[1].line_top, (20 - 19.2) / 2);
  EXPECT_FALSE(fit_label_with_tag("LABEL", "", &box, 16, 6, fake_measure, &f, &fit));
  EXPECT_FALSE(fit_label_with_tag("LABEL", "1\n2", &box, 16, 6, fake_measure, &f, &fit));
  const raster_box_t narrow{0, 0, 5, 20};
  // Even at the minimum size 6 the tag alone needs 2 x 3 = 6, more than the width of 5.
  EXPECT_FALSE(fit_label_with_tag("LABEL", "12", &narrow, 16, 6, fake_measure, &f, &fit));
}

}  // namespace
