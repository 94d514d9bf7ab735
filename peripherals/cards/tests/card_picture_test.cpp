// Reading card pictures from .vector texts, pictures made from card labels,
// and the code notches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "peripherals/cards/card_picture.h"

namespace {

// Feeds short .vector texts to the picture parser and checks the fields it fills, then covers
// pictures made from card labels and the positions of the code notches. picture_t owns one
// card_picture_t and clears it before each parse and at its end, so a test can run several texts
// through one object without fields carrying over. Tests that use a bare card_picture_t must clear
// it themselves once it has been loaded. A line the parser can't use is mostly dropped without
// failing the text; what fails is a section without any usable content.
struct picture_t {
  card_picture_t p{};
  ~picture_t() { card_picture_clear(&p); }
  bool parse(const std::string& text) {
    card_picture_clear(&p);
    return card_picture_parse_text(text.data(), text.size(), &p);
  }
};

TEST(CardPictureParse, FirstSectionOnly) {
  picture_t pic;
  // The id before the first bracket line and the title after the second are both ignored. Blanks
  // and the carriage return at the ends of a value are trimmed, but the two blanks inside the
  // title stay.
  ASSERT_TRUE(pic.parse("id: before\n[x]\nid: SD-01\r\ntitle:  Moon  Landing  \n[y]\ntitle: later\n"));
  EXPECT_STREQ(pic.p.id, "SD-01");
  EXPECT_STREQ(pic.p.title, "Moon  Landing");
  EXPECT_FALSE(pic.parse("id: no section\n"));
  EXPECT_FALSE(pic.parse("[x]\nbadge: right\nstar: yes\n"));  // none of id, title, graphic, legend
  // An id without a value counts as no id, so the section has nothing to show and the parse fails.
  EXPECT_FALSE(pic.parse("[x]\nid:\n"));
  EXPECT_TRUE(pic.parse("[x]\nlegend: ink 100 500 20 text\n"));
}

TEST(CardPictureParse, KeywordLines) {
  picture_t pic;
  // One badge line may set several flags. A number is read up to the first character that doesn't
  // fit, so "-17x" gives -17, and an unknown keyword does no harm.
  ASSERT_TRUE(pic.parse(
      "[card]\ntemplate: hp65\nbadge: right none\nlayout: reversible\ntrack: 2\ntab-1: intact\nrotate: 180\n"
      "band-from: 12\ncol-a: 1500\ncol-pitch:  -17x\nstar: yes\ntitle-color: gold\ntitle-center: 3600\n"
      "id-right: 8800\nid-shift: -5\ntitle-shift: 7\nlabel-shift: 9\nedge: EDGE\nid: 0123456789012345678901234567890123\n"
      "turned: upside\ncode: 5\npac: 3\ncard: 9\nnonsense: 4\nlayout: reversible x\n"));
  const card_picture_t& p = pic.p;
  EXPECT_TRUE(p.template_hp65 && p.badge_right && p.badge_none && p.reversible && p.rotate && p.star && p.title_gold);
  EXPECT_EQ(p.track, 2u);
  EXPECT_TRUE(p.tab1_intact);
  EXPECT_FALSE(p.tab2_intact);
  EXPECT_EQ(p.band_from, 12);
  EXPECT_EQ(p.column_a, 1500);
  EXPECT_EQ(p.column_pitch, -17);
  EXPECT_EQ(p.title_centre, 3600);
  EXPECT_EQ(p.id_right, 8800);
  EXPECT_EQ(p.id_shift, -5);
  EXPECT_EQ(p.title_shift, 7);
  EXPECT_EQ(p.label_shift, 9);
  EXPECT_STREQ(p.edge, "EDGE");
  EXPECT_EQ(strlen(p.id), 31u);  // cut to its room
  EXPECT_STREQ(p.turned, "upside");
  EXPECT_EQ(p.template_code, 5u);
  EXPECT_EQ(p.pac_number, 3u);
  EXPECT_EQ(p.card_number, 9u);
  // Values outside the known ones leave the field at zero: track 3 is not stored, template hp67
  // doesn't set the HP-65 flag, and an empty col-a gives 0. The 1500 from the text before is gone
  // because parse clears first.
  ASSERT_TRUE(pic.parse("[c]\nid: a\ntrack: 3\ntemplate: hp67\ncol-a:\n"));
  EXPECT_EQ(pic.p.track, 0u);
  EXPECT_FALSE(pic.p.template_hp65);
  EXPECT_EQ(pic.p.column_a, 0);
}

TEST(CardPictureParse, KeyRows) {
  picture_t pic;
  // A row is split at the bars and each piece is trimmed; keys without a piece stay empty. No
  // blank is needed after the colon.
  ASSERT_TRUE(pic.parse("[c]\nid: x\nf: a| b |c\nn:1|2|3|4|5|6\n"));
  EXPECT_STREQ(pic.p.f_row[0], "a");
  EXPECT_STREQ(pic.p.f_row[1], "b");
  EXPECT_STREQ(pic.p.f_row[2], "c");
  EXPECT_STREQ(pic.p.f_row[3], "");
  EXPECT_STREQ(pic.p.f_row[4], "");
  EXPECT_STREQ(pic.p.n_row[4], "5");  // the sixth piece is ignored
  // The blank behind the colon takes one of the 95 places, which leaves 94 letters. The rest of
  // the long piece is skipped up to the bar, so B still lands on its own key.
  const std::string long_label(120, 'w');
  ASSERT_TRUE(pic.parse("[c]\nid: x\nn: " + long_label + "|B\n"));
  EXPECT_EQ(strlen(pic.p.n_row[0]), 94u);  // cut to 95 with its leading blank, then trimmed
  EXPECT_STREQ(pic.p.n_row[1], "B");
}

TEST(CardPictureParse, Graphics) {
  picture_t pic;
  ASSERT_TRUE(pic.parse("[c]\ngraphic: f A gold M 0 0 L 100 0 L 100 100 Z\n"
                        "graphic: title gold winding M 1 2 L 3 4 L 5 6 Z\n"
                        "graphic: n Cx ink\n"
                        "graphic: n E\n"
                        "graphic: longertoken B M 1 1\n"));
  // Five lines give four graphics, because "n E" has no colour and is dropped. The line with a
  // colour but no path is kept with an empty path.
  ASSERT_EQ(pic.p.graphic_count, 4);
  const card_picture_graphic_t& f = pic.p.graphics[0];
  // Row f is 0, row n is 1 and title is 2. A title graphic belongs to no key and has -1 there.
  EXPECT_EQ(f.row, 0);
  EXPECT_EQ(f.key, 0);
  EXPECT_TRUE(f.gold);
  EXPECT_FALSE(f.winding);
  EXPECT_STREQ(f.path, "M 0 0 L 100 0 L 100 100 Z");
  const card_picture_graphic_t& t = pic.p.graphics[1];
  EXPECT_EQ(t.row, 2);
  EXPECT_EQ(t.key, -1);
  EXPECT_TRUE(t.gold && t.winding);
  EXPECT_STREQ(t.path, "M 1 2 L 3 4 L 5 6 Z");
  EXPECT_EQ(pic.p.graphics[2].row, 1);
  // Only the first letter of the key word counts, so "Cx" is key C with index 2.
  EXPECT_EQ(pic.p.graphics[2].key, 2);
  EXPECT_FALSE(pic.p.graphics[2].gold);
  EXPECT_STREQ(pic.p.graphics[2].path, "");
  // "longertoken" is cut at 7: "longert", then "oken" is the key and "B" the colour.
  EXPECT_EQ(pic.p.graphics[3].row, 1);
  EXPECT_STREQ(pic.p.graphics[3].path, "M 1 1");
  std::string many = "[c]\n";
  // There is room for 16 graphics; the last two are dropped and the parse still succeeds.
  for (int i = 0; i < 18; i++) many += "graphic: f A ink M 0 0 L 1 1 L 0 1 Z\n";
  ASSERT_TRUE(pic.parse(many));
  EXPECT_EQ(pic.p.graphic_count, 16);
}

TEST(CardPictureParse, Legends) {
  picture_t pic;
  ASSERT_TRUE(pic.parse("[c]\nid: x\n"
                        "legend: graphic ink 1 2 1 no graphic yet\n"
                        "legend: gold 100 500 600 size above baseline\n"
                        "legend: gold 100 500 500  at the limit  \n"
                        "legend: ink 10000 500 5 x too far\n"
                        "legend: ink 9999 2000 1 corner\n"
                        "legend: ink 0 2001 1 y too low\n"
                        "legend: ink 0 0 1 y zero\n"
                        "legend: ink 5 6 7\n"
                        "legend: ink 5 6\n"
                        "graphic: f A ink M 0 0 L 1 1 L 0 1 Z\n"
                        "legend: graphic gold 1 2 1 follows\n"));
  // Three of the eleven legend lines pass. The size may equal y but not exceed it (500 of 500
  // passes, 600 doesn't), x ends at 9999, y runs from 1 to 2000, and the text must not be missing.
  // The word graphic needs a graphic line above it, so the first legend is dropped and the last
  // one kept.
  ASSERT_EQ(pic.p.legend_count, 3);
  EXPECT_TRUE(pic.p.legends[0].gold);
  EXPECT_STREQ(pic.p.legends[0].text, "at the limit");
  EXPECT_EQ(pic.p.legends[0].graphic, 0);
  EXPECT_EQ(pic.p.legends[1].x, 9999);
  EXPECT_EQ(pic.p.legends[1].y, 2000);
  EXPECT_STREQ(pic.p.legends[2].text, "follows");
  EXPECT_EQ(pic.p.legends[2].graphic, 1);
}

TEST(CardPictureParse, OverlongLinesAndBinary) {
  picture_t pic;
  // The remainder of an overlong line must be skipped as part of the same line, or the title after
  // it would be lost.
  std::string text = "[c]\nid: " + std::string(70000, 'a') + "\ntitle: T\n";
  ASSERT_TRUE(pic.parse(text));
  EXPECT_EQ(strlen(pic.p.id), 31u);
  EXPECT_STREQ(pic.p.title, "T");
  // The length of 21 is given because the text holds a zero byte, where a plain C string would
  // end. The id stops at that byte.
  const std::string binary("[c]\nid: a\0b\ntitle: t\n", 21);
  ASSERT_TRUE(pic.parse(binary));
  EXPECT_STREQ(pic.p.id, "a");
}

TEST(CardPictureLoad, MissingFileAndTabsAlwaysClipped) {
  card_picture_t p{};
  EXPECT_FALSE(card_picture_load("/nonexistent/card.xml", &p));
  const std::string dir = ::testing::TempDir();
  // The loader is given the card's path and appends ".vector" itself, so only that second file has
  // to exist.
  const std::string card = dir + "vl_card_picture_load.xml";
  FILE* f = fopen((card + ".vector").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("[c]\nid: X-1\ntab-1: intact\ntab-2: intact\n", f);
  fclose(f);
  ASSERT_TRUE(card_picture_load(card.c_str(), &p));
  EXPECT_STREQ(p.id, "X-1");
  // The parser takes "intact" from the text, as the keyword test shows, but the loader resets both
  // tabs afterwards.
  EXPECT_FALSE(p.tab1_intact);
  EXPECT_FALSE(p.tab2_intact);
  card_picture_clear(&p);
  // With ".vector" the name has 4090 + 7 = 4097 characters, more than the 4096 of PATH_MAX on
  // Linux, and the load has to fail.
  EXPECT_FALSE(card_picture_load(std::string(4090, 'p').c_str(), &p));
}

TEST(CardNotches, Positions) {
  card_picture_t p{};
  double at[CARD_NOTCHES_MAX];
  p.template_hp65 = 1;
  // One start notch is always cut for a valid code, then one for each set bit. The bit's step is 4
  // x digit place + bit + 1, units first, so bits 0 and 2 of the units land on steps 1 and 3.
  p.template_code = 5;  // bits 0 and 2 of the units digit
  ASSERT_EQ(card_notch_positions(&p, at), 3);
  EXPECT_DOUBLE_EQ(at[0], 912);
  EXPECT_DOUBLE_EQ(at[1], 912 + 429.2);
  EXPECT_DOUBLE_EQ(at[2], 912 + 3 * 429.2);
  p.template_code = 799;  // 7: bits 0-2, 9: bits 0 and 3, 9 again
  EXPECT_EQ(card_notch_positions(&p, at), 1 + 2 + 2 + 3);
  // The last notch is bit 2 of the hundreds digit: 4 x 2 + 2 + 1 = 11 steps from the start.
  EXPECT_DOUBLE_EQ(at[7], 912 + 11 * 429.2);
  // The highest HP-65 code is 799. Beyond it, and for code 0, not even the start notch is cut.
  p.template_code = 800;
  EXPECT_EQ(card_notch_positions(&p, at), 0);
  p.template_code = 0;
  EXPECT_EQ(card_notch_positions(&p, at), 0);
  p.template_hp65 = 0;
  // Without the HP-65 template the code is 40 x pac + card: 40 x 24 + 39 = 999. Each digit 9 has
  // two bits set, which makes six notches after the start.
  p.pac_number = 24;
  p.card_number = 39;  // code 999
  EXPECT_EQ(card_notch_positions(&p, at), 1 + 6);
  EXPECT_DOUBLE_EQ(at[0], 897);
  EXPECT_DOUBLE_EQ(at[1], 897 + 427.2);
  p.pac_number = 0;
  p.card_number = 1;
  ASSERT_EQ(card_notch_positions(&p, at), 2);
  EXPECT_DOUBLE_EQ(at[1], 897 + 427.2);
  p.pac_number = 25;
  EXPECT_EQ(card_notch_positions(&p, at), 0);
  p.pac_number = 0;
  // Pac 0 with card 40 would give the same code as pac 1 with card 0, so card numbers end at 39.
  p.card_number = 40;
  EXPECT_EQ(card_notch_positions(&p, at), 0);
  p.card_number = 0;
  EXPECT_EQ(card_notch_positions(&p, at), 0);
}

TEST(CardPictureFromLabel, SplitRules) {
  card_info_t info{};
  strcpy(info.title, "Title");
  strcpy(info.name, "Name");
  // A line marked "f:" goes to the f row without its mark, wherever it stands. Without a mark the
  // first of several lines goes to f and the others to n, and a single line goes to n.
  strcpy(info.labels[0], "SIN\nf: COS");
  strcpy(info.labels[1], "COS\nSIN");
  strcpy(info.labels[2], "ONE");
  strcpy(info.labels[3], "a\nb\nc");
  // The 2 stands for the second tab alone, not for a count: tab 1 stays intact.
  info.clipped = 2;
  card_picture_t p{};
  card_label_source_t src{&info, false, 50};
  card_picture_from_label(&src, &p, false);
  EXPECT_TRUE(p.label);
  EXPECT_FALSE(p.template_hp65);
  EXPECT_STREQ(p.n_row[0], "SIN");
  EXPECT_STREQ(p.f_row[0], "COS");
  EXPECT_STREQ(p.f_row[1], "COS");
  EXPECT_STREQ(p.n_row[1], "SIN");
  EXPECT_STREQ(p.n_row[2], "ONE");
  EXPECT_STREQ(p.f_row[2], "");
  EXPECT_STREQ(p.f_row[3], "a");
  EXPECT_STREQ(p.n_row[3], "b\nc");
  EXPECT_STREQ(p.title, "Title");
  EXPECT_STREQ(p.id, "Name");
  EXPECT_TRUE(p.tab1_intact);
  EXPECT_FALSE(p.tab2_intact);
  EXPECT_EQ(p.scale, 50);
  // On an HP-65 (or a card from one) a label goes whole to the n row.
  src.hp65 = true;
  // The picture isn't cleared before this second call, so the empty f row also shows that the call
  // removes the text of the first one.
  card_picture_from_label(&src, &p, false);
  EXPECT_TRUE(p.template_hp65 && p.badge_right);
  EXPECT_STREQ(p.n_row[3], "a\nb\nc");
  EXPECT_STREQ(p.f_row[3], "");
  // A loaded picture keeps everything but its face fields.
  card_picture_clear(&p);
  // With true as the last argument the picture counts as loaded, so the id stays although the card
  // has a name. Only fields such as translated and scale are taken from the source.
  strcpy(p.id, "kept");
  info.from_hp65 = 1;
  src.scale = 80;
  card_picture_from_label(&src, &p, true);
  EXPECT_STREQ(p.id, "kept");
  EXPECT_TRUE(p.translated);
  EXPECT_EQ(p.scale, 80);
  EXPECT_FALSE(p.label);
}

}  // namespace
